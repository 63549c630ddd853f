#!/usr/bin/env bash
# Installs what is missing, builds, and starts the simulated model S board on a pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/boardsim/vornsim --model S --link /tmp/vornsim-S
