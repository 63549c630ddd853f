#!/usr/bin/env bash
# Formats every tracked C++ file (*.cpp, *.h) with the tree's .clang-format.
#   bash scripts/format.sh           rewrites the files in place
#   bash scripts/format.sh --check   changes nothing; lists the files that differ and fails if any
# FORMAT=clang-format-14 (say) picks another binary; the style was measured with clang-format 14.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${FORMAT:-clang-format}
command -v "$format" >/dev/null 2>&1 || { echo "format: $format is not installed" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --check ]]; then
  differ=0
  for f in "${files[@]}"; do
    if ! "$format" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      differ=1
    fi
  done
  ((differ == 0)) || { echo "format: the files above differ from .clang-format (bash scripts/format.sh fixes them)" >&2; exit 1; }
  exit 0
fi
[[ $# -eq 0 ]] || { echo "usage: bash scripts/format.sh [--check]" >&2; exit 2; }
printf '%s\0' "${files[@]}" | xargs -0 -n 100 "$format" --style=file -i
