#!/usr/bin/env bash
# Builds both architectures: x86_64 with tests, i686 programs only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset x86_64 >/dev/null
cmake --build --preset x86_64 -j "$jobs"
cmake --preset i686 -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset i686 -j "$jobs"
