#!/usr/bin/env bash
# Takes the user guide's screenshots from the real windows, run by hand after a build:
#   bash guide/shoot.sh [BUILD_DIR]          (default build/; writes guide/shots/*.png)
# Runs in a virtual display (xvfb-run) with a window manager (openbox): a simulated model S board
# (vornsim, paced at 9600 baud, its memory card holding the example data file), VornTerm on its
# pseudo-terminal, driven with xdotool, and VornData on the example file; each window is captured
# with import and reduced to 64 colours so the pictures stay small. Needs xvfb, openbox, xdotool
# and imagemagick (apt-get install xvfb openbox xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
if [[ -z ${VORN_SHOOT_DISPLAY:-} ]]; then
  for tool in xvfb-run openbox xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "shoot: $tool is missing" >&2; exit 1; }
  done
  exec xvfb-run -a -s '-screen 0 1280x1024x24' env VORN_SHOOT_DISPLAY=1 bash "$0" "$build"
fi

shots=$root/guide/shots
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn_shoot.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/card" "$work/run"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The window of a process, once it shows.
window_of() {
  local pid=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "shoot: no window of process $pid" >&2
  return 1
}
# Capture one window into shots/NAME.png.
shoot() {
  local window=$1 name=$2
  import -window "$window" "$work/$name.png"
  convert "$work/$name.png" -strip -colors 64 "PNG8:$shots/$name.png"
  echo "shoot: $shots/$name.png"
}
# Click at x,y inside a window (window coordinates).
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "${4:-1}"
}

# The board: model S, paced like a real line, with the example data file on its card.
cp viewer/examples/vornlog.adc "$work/card/vornlog.adc"
"$build/bin/vornsim" --model S --baud 9600 --card "$work/card" --link "$work/sim" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -e $work/sim ]] && break; sleep 0.1; done

# VornTerm in English, in a folder of its own, on the simulated board.
printf 'language=e\nWindowWidth=900\nWindowHeight=640\n' >"$work/run/VornTerm.ini"
(cd "$work/run" && exec "$build/bin/VornTerm" --port "$work/sim" --baud 9600) >/dev/null 2>&1 &
term=$!
pids+=($term)
win=$(window_of "$term")
xdotool windowmove "$win" 0 0
sleep 3
shoot "$win" vornterm-start

# The board's listing, typed in the terminal, fills the configuration grid.
xdotool windowactivate --sync "$win" 2>/dev/null || true
click "$win" 450 300
xdotool type --delay 50 "conf"
xdotool key Return
sleep 8
click "$win" "${VORN_SHOOT_TAB_CONF:-110}" "${VORN_SHOOT_TABS_Y:-62}" 2
shoot "$win" vornterm-config

# The Upload tab, an upload of the card's file under way.
# (the line stays at 9600 baud, so the upload takes a while: its 115200 box is cleared first).
click "$win" "${VORN_SHOOT_TAB_UPLOAD:-323}" "${VORN_SHOOT_TABS_Y:-62}" 2
click "$win" 553 185
click "$win" 500 157 4
shoot "$win" vornterm-upload

# VornData on the example file.
(cd "$work/run" && exec "$build/bin/VornData" "$root/viewer/examples/vornlog.adc") >/dev/null 2>&1 &
data=$!
pids+=($data)
dwin=$(window_of "$data")
xdotool windowmove "$dwin" 0 0
xdotool windowsize "$dwin" 900 600
sleep 3
shoot "$dwin" vorndata
