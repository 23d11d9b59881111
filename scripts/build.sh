#!/usr/bin/env bash
# Builds both architectures: x86_64 with tests, i686 programs only.
# FEN_WERROR=ON (as CI sets it) turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
jobs=$(nproc)
werror=-DFEN_WERROR=${FEN_WERROR:-OFF}
cmake --preset x86_64 "$werror" >/dev/null
cmake --build --preset x86_64 -j "$jobs"
cmake --preset i686 -DBUILD_TESTING=OFF "$werror" >/dev/null
cmake --build --preset i686 -j "$jobs"
