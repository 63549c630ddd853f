#!/usr/bin/env bash
# Builds the suite for 64-bit Windows from this Linux machine (mingw-w64) into build-win/, and
# tests what it built under wine.
#   bash scripts/windows.sh            install what is missing, configure and build build-win/
#   bash scripts/windows.sh --test     ... then run the Windows tests under wine, the serial ones
#                                      against vornsim (built natively into build/) through a COM
#                                      port of wine's dosdevices folder
#   bash scripts/windows.sh --gui      ... with the Qt programs, against a Qt built for Windows from
#                                      Debian's qtbase source once into VORN_QT_CACHE and reused;
#                                      then a smoke test of VornTerm and VornData under wine
#   bash scripts/windows.sh --package  ... (with --gui) the zip and the installer in build-win/
# Environment: VORN_WIN_BUILD (default build-win), WINEPREFIX (default build-win/wine), VORN_WIN_COM
# (the COM port the tests use, default COM7), VORN_QT_CACHE (default /var/cache/vornlog-qt-mingw).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VORN_WIN_BUILD:-build-win}
test=0 gui=0 package=0
for arg in "$@"; do
  case $arg in
    --test) test=1 ;;
    --gui) gui=1 ;;
    --package) package=1 gui=1 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "windows.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

say() { printf '== %s\n' "$*"; }
started=$(date +%s)
elapsed() { echo "$(( $(date +%s) - started ))s"; }

# 1. The cross compiler and wine, with apt-get when missing (about 3 minutes on a fresh machine).
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine64)   # Debian's wine64 package puts its launcher at /usr/bin/wine
[[ -f /usr/src/googletest/CMakeLists.txt ]] || need+=(googletest)
command -v ninja >/dev/null || need+=(ninja-build)
if ((gui)); then
  # Qt's host tools (moc, rcc, uic) of the same version, and dpkg-source for its source package.
  [[ -x /usr/lib/qt6/libexec/moc ]] || need+=(qt6-base-dev qt6-base-dev-tools)
  command -v dpkg-source >/dev/null || need+=(dpkg-dev)
fi
if ((package)); then
  command -v makensis >/dev/null || need+=(nsis)
  command -v zip >/dev/null || need+=(zip)
fi
sudo=""; ((EUID == 0)) || sudo=sudo
if ((${#need[@]})); then
  say "installing ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
  say "installed after $(elapsed)"
fi

# 2. Configure and build. ccache is the compiler launcher when installed (the cross compiler's
# results are cached apart from the native ones).
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
qt=()
if ((gui)); then
  # shellcheck source=scripts/windows_qt.sh
  source scripts/windows_qt.sh
  qt=(-DVORN_QT_PREFIX="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake")
fi
mkdir -p "$build"
say "configuring $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}" "${qt[@]}" >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2; exit 1; }
grep -h "Qt 6 for Windows" "$build/configure.log" || true
say "building"
cmake --build "$build" -j"$(nproc)"
say "built after $(elapsed)"
((test || gui)) || exit 0

# 3. Tests under wine, in a wine prefix of the build's own.
export WINEPREFIX=${WINEPREFIX:-$root/$build/wine} WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  say "making the wine prefix $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# One wine server and its helper programs for every test program (faster start). They are started
# here with their output away: a helper started by a test would hold the test's output pipe open,
# and CTest would wait for it to the time-out.
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

# vornsim, built natively, on a pseudo-terminal that wine maps to a COM port, with a folder of its
# own as the memory card (vornctl's upload test puts its file there).
if [[ ! -x build/bin/vornsim ]]; then
  say "building vornsim natively into build/"
  if [[ ! -f build/build.ninja ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$build/vornsim-configure.log" 2>&1 || {
      cat "$build/vornsim-configure.log" >&2; exit 1; }
  fi
  cmake --build build --target vornsim >/dev/null
fi
com=${VORN_WIN_COM:-COM7}
lower=$(tr '[:upper:]' '[:lower:]' <<<"$com")
link=$(mktemp -u "${TMPDIR:-/tmp}/vorn_win_sim.XXXXXX")
card=$root/$build/wine-card
rm -rf "$card" && mkdir -p "$card"
build/bin/vornsim --model S --link "$link" --card "$card" >"$build/vornsim.log" 2>&1 &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  rm -f "$link" "$WINEPREFIX/dosdevices/$lower"
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -e $link ]] && break; sleep 0.1; done
[[ -e $link ]] || { echo "windows.sh: vornsim did not start (see $build/vornsim.log)" >&2; exit 1; }
ln -sfn "$(readlink -f "$link")" "$WINEPREFIX/dosdevices/$lower"
say "vornsim on $(readlink -f "$link") as $com"

export VORN_TEST_COM=$com VORN_TEST_CARD=$card
if ((test)); then
  say "testing under wine"
  # Left out under wine: the glyphgen tests that run Linux tools on its output (gcc, avr-gcc,
  # avr-as, avra) and the one that writes to /dev/full.
  skip='GlyphgenTest\.(AsmOutputIsAcceptedByAvra|GasOutputIsAcceptedByAvrAs|GeneratedSourceCompilesWith|WriteErrorOnTheOutput)'
  # The tests that open the COM port (or probe every port) run one at a time, after the others: two
  # at once would find the port in use.
  serial='SerialPortWin\.|ComPorts\.|SerialNames\.|VornctlOverCom\.'
  failed=0
  (cd "$build" && ctest --output-on-failure -j2 --timeout 300 -E "$skip|$serial") || failed=1
  (cd "$build" && ctest --output-on-failure -j1 --timeout 300 -R "$serial") || failed=1
  ((failed == 0)) || { echo "windows.sh: tests failed under wine (above)" >&2; exit 1; }
  say "tested after $(elapsed)"
fi

# 4. The programs as installed, with the Qt and runtime DLLs beside them, a smoke test of the Qt
# programs under wine, and the packages.
if ((gui)); then
  # shellcheck source=packaging/windows/stage.sh
  source packaging/windows/stage.sh
fi
