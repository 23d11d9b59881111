#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests under Wine and Xvfb with a mapped P:.
# Extra arguments go to ctest (for example -R fenbase).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh build run
bash scripts/build.sh
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
wine_env_prepare build/x86_64
# The preload library of the P: that keeps no set time (faults_ptimes_off_tests).
wine_env_ptimes_build >/dev/null
export WINE_KEEPER="$root/build/x86_64/tests/support/keeper.exe"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
  'source scripts/wine-env.sh; wine_env_run ctest --test-dir build/x86_64 --output-on-failure --no-tests=error "$@"' \
  ctest "$@"
