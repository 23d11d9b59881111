#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine; they print figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh build run
bash scripts/build.sh
source scripts/wine-env.sh
wine_env_prepare build/x86_64
export WINE_KEEPER="$root/build/x86_64/tests/support/keeper.exe"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source scripts/wine-env.sh
  run_all() {
    local b rc=0
    for b in build/x86_64/bench/*.exe; do
      echo "== $(basename "$b")"
      wine "$b" || rc=1
    done
    return $rc
  }
  wine_env_run run_all'
