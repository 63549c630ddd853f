#!/usr/bin/env bash
# Regenerates the example data files with our own generator:
#   viewer/examples/make_examples.sh [path/to/vorn_datagen]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
gen="${1:-$here/../../build/viewer/vorn_datagen}"
# A day of minute readings, four named columns, "yyyy:mm:dd hh:mm:ss;name=;value;..." lines.
"$gen" --lines 1440 --step 60000 "$here/vornlog.adc"
# Slashed day-first dates with milliseconds and continuation lines, tab separated, unnamed values.
"$gen" --lines 600 --form dmy --ms --continuation 4 --step 2000 --no-names --sep tab --columns 3 "$here/slashed-ms.adc"
