#!/usr/bin/env bash
# Runs one fuzz target for real: bash scripts/fuzz.sh TARGET [SECONDS] [LIBFUZZER OPTIONS...]
#   TARGET   a name from fuzz/ (bmp_reader, viewer_loader, ...; "list" shows them)
#   SECONDS  how long to search (default 60)
# Builds build-fuzz/ with clang, libFuzzer, AddressSanitizer and UBSan. New inputs collect in
# build-fuzz/corpus/TARGET; an input that makes the target fail is written to
# build-fuzz/crashes/TARGET/ (copy it into fuzz/seeds/TARGET/ once the fault is mended).
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 1)); then
  echo "usage: bash scripts/fuzz.sh TARGET [SECONDS] [LIBFUZZER OPTIONS...]" >&2
  exit 2
fi
target=${1%_fuzz}
seconds=${2:-60}
(($# > 2)) && shift 2 || set --
if [ "$target" = list ]; then
  ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||'
  exit 0
fi
if [ ! -f "fuzz/${target}_fuzz.cpp" ]; then
  echo "fuzz: no target $target (bash scripts/fuzz.sh list)" >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVORN_FUZZ=ON -DVORN_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${target}_fuzz"

corpus=build-fuzz/corpus/$target
crashes=build-fuzz/crashes/$target
mkdir -p "$corpus" "$crashes"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$crashes/" -print_final_stats=1 "$@" "$corpus" "fuzz/seeds/$target"
