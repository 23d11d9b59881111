#!/usr/bin/env bash
# Refreshes the README's pictures from a scripted demo run:
# docs/wizard-master.png (the wizard at the end of a master run) and
# docs/vorolog.png (the viewer beside a program that writes to the log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
DEMO_SCRIPTED=1 bash scripts/demo.sh >/dev/null
# The demo shoots the whole screen; the pictures keep the windows only.
# imagemagick's own convert: an earlier one on the PATH may be a stand-in.
for shot in 2-master-done:wizard-master 5-vorolog:vorolog; do
  /usr/bin/convert "demo-out/shots/${shot%%:*}.png" -trim +repage -strip "PNG24:docs/${shot#*:}.png"
  echo "docs/${shot#*:}.png"
done
