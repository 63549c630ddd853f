#!/usr/bin/env bash
# Configures and builds the whole tree (Ninja, RelWithDebInfo).
#   bash scripts/build.sh                      into build/
#   bash scripts/build.sh DIR [CMAKE ARGS...]  into DIR with extra configure arguments
# VORN_TARGETS="A B ..." builds only those targets (and what they need) instead of everything.
# ccache is the compiler launcher when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
(($# > 0)) && shift
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the tree, so another clone of it (a CI checkout) finds the same cache entries.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${VORN_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
