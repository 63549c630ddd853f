#!/usr/bin/env bash
# Installs the columnar engine the load benchmark compares with (@duckdb/node-api from the npm
# registry) into a folder outside the source tree; the tests never need it.
#   bash bench/viewer/setup_duckdb.sh [FOLDER]     default: build/bench-tools/duckdb
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build/bench-tools/duckdb}
mkdir -p "$dir"
cd "$dir"
[ -f package.json ] || npm init -y >/dev/null
npm install --no-audit --no-fund @duckdb/node-api
echo "installed in $PWD"
