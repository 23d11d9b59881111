#!/usr/bin/env bash
# Runs a test executable under Wine with drive P: keeping no set time, as the
# cloud drive may (see wine_env_ptimes_off in wine-env.sh).
#   ptimes-off.sh TEST_EXE [ARGUMENTS...]
set -euo pipefail
# shellcheck source=wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_env_ptimes_off
exec wine "$@"
