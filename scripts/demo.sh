#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (VornTerm, vornsim, their data files and the
# user guide; bash scripts/test.sh builds everything), starts a simulated model S board on a
# pseudo-terminal and VornTerm connected to it (the port box holds the board's device, the port is open).
# Type "conf" and Enter in the terminal to see the board answer. Closing VornTerm ends the board.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
VORN_TARGETS="VornTerm vornsim vorn_guide" bash scripts/build.sh

sim=build/bin/vornsim
term=build/bin/VornTerm
demo_dir=build/demo
mkdir -p "$demo_dir"

# VornTerm keeps its settings and log in the folder it starts in; the demo uses its own folder
# and gives it a window wide enough for the whole toolbar on its first run.
if [ ! -e "$demo_dir/VornTerm.ini" ]; then
  printf 'WindowWidth=800\nWindowHeight=620\n' >"$demo_dir/VornTerm.ini"
fi

sim_out=$(mktemp)
"$sim" --model S --link /tmp/vornsim-S >"$sim_out" &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$sim_out"
}
trap cleanup EXIT INT TERM

# The simulator prints its device path as its first line.
device=""
for _ in $(seq 1 100); do
  device=$(head -n 1 "$sim_out" 2>/dev/null || true)
  [ -n "$device" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "demo: the board simulator did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$device" ]; then
  echo "demo: the board simulator did not report its device" >&2
  exit 1
fi
echo "demo: simulated VornLog S board on $device (also /tmp/vornsim-S)"

term_abs=$(cd "$(dirname "$term")" && pwd)/$(basename "$term")
cd "$demo_dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: VornTerm is a windowed program and needs a display; this session has none (DISPLAY is not set)."
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "demo: installing a virtual display (xvfb) to run it on"
    if [ "$(id -u)" -eq 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null || true
    fi
  fi
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "demo: running it under xvfb-run instead: it works, but nothing can be seen. Stop it with Ctrl+C."
    xvfb-run -a "$term_abs" --port "$device"
  else
    echo "demo: start it from a desktop session: $term_abs --port $device"
    exit 1
  fi
else
  "$term_abs" --port "$device"
fi
