#!/usr/bin/env bash
# Formats the C++ sources by .clang-format.
#   format.sh           rewrites the files in place
#   format.sh --check   changes nothing; names each file that is not formatted
#                       (its first difference) and fails
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh format
# One version for everybody: another one formats some lines differently.
clang_format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
case ${1:-} in
  --check)
    if ! "$clang_format" --dry-run -Werror --ferror-limit=1 "${files[@]}"; then
      echo "format.sh: files above are not formatted; run: bash scripts/format.sh" >&2
      exit 1
    fi
    echo "format: ${#files[@]} files formatted" ;;
  "") "$clang_format" -i "${files[@]}" ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
