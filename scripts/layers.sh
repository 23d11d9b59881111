#!/usr/bin/env bash
# Checks the layers: every include of the project's own headers names its path
# from the repository root, and no layer includes one above it.
#   layers.sh [ROOT]   ROOT defaults to this repository; fails with each
#                      offending line
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Each layer (a folder) and the layers it may include, lowest first. A folder
# not listed (tests, benchmarks, demo) may include any.
layers=(
  "fenbase/:fenbase/"
  "winui/:fenbase/ winui/"
  "fenmessage/:fenbase/ winui/ fenmessage/"
  "shiftra/engine/:fenbase/ shiftra/engine/"
  "shiftra/command/:fenbase/ winui/ shiftra/engine/ shiftra/command/"
  "shiftra/window/:fenbase/ winui/ fenmessage/ shiftra/engine/ shiftra/command/ shiftra/window/"
  "shiftra/app/:fenbase/ winui/ fenmessage/ shiftra/ resources/"
  "vorolog/log/:fenbase/ vorolog/log/"
  "vorolog/window/:fenbase/ winui/ vorolog/log/ vorolog/window/"
  "vorolog/app/:fenbase/ winui/ vorolog/ resources/"
)
# Headers made by the build, not in the repository.
generated=" version.h "

layer_of() {
  local row
  for row in "${layers[@]}"; do
    if [[ $1 == "${row%%:*}"* ]]; then
      echo "$row"
      return
    fi
  done
}

bad=0
while IFS= read -r file; do
  row=$(layer_of "$file")
  while IFS=: read -r line included; do
    if [[ $generated == *" $included "* ]]; then continue; fi
    if [ ! -f "$included" ]; then
      echo "$file:$line: \"$included\" is no path from the repository root"
      bad=1
      continue
    fi
    if [ -z "$row" ]; then continue; fi
    ok=0
    for allowed in ${row#*:}; do
      if [[ $included == "$allowed"* ]]; then ok=1; fi
    done
    if [ $ok = 0 ]; then
      echo "$file:$line: layer ${row%%:*} includes \"$included\" from a layer above it"
      bad=1
    fi
  done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
                  s = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", s); sub(/"$/, "", s)
                  print FNR ":" s }' "$file")
done < <(git ls-files -- '*.cpp' '*.h' '*.c' '*.rc')
if [ $bad = 1 ]; then
  echo "layers.sh: includes above break the layers; see README, Layout" >&2
  exit 1
fi
echo "layers: every include names its path from the root, no layer includes one above it"
