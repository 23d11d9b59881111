#!/usr/bin/env bash
# Makes the committed images: the START picture and the window icons.
# imagemagick's own convert: an earlier one on the PATH may be a stand-in.
set -euo pipefail
cd "$(dirname "$0")/../resources"
convert=/usr/bin/convert

# 100 x 33 orange pill with START in dark capitals, transparent around it.
$convert -size 100x33 xc:none \
  -fill '#c2570c' -draw 'roundrectangle 1,1 98,31 15,15' \
  -fill '#f7941d' -draw 'roundrectangle 2,2 97,30 14,14' \
  -fill '#fbb45c' -draw 'roundrectangle 8,4 91,13 5,5' \
  -font DejaVu-Sans-Bold -pointsize 15 -fill '#2b1a0a' -gravity center -annotate +0+1 'START' \
  -define png:color-type=6 PNG32:start.png

# Program icon: a blue disc with a white arrow to the right (moving to the cloud).
icon_shiftra() {
  local s=$1
  $convert -size "${s}x${s}" xc:none \
    -fill '#1f5fa8' -draw "circle $((s/2)),$((s/2)) $((s/2)),1" \
    -fill white -draw "polygon $((s*22/100)),$((s*40/100)) $((s*55/100)),$((s*40/100)) $((s*55/100)),$((s*24/100)) $((s*82/100)),$((s/2)) $((s*55/100)),$((s*76/100)) $((s*55/100)),$((s*60/100)) $((s*22/100)),$((s*60/100))" \
    "PNG32:/tmp/shiftra-$s.png"
}
# Message icon: a speech bubble with an exclamation mark.
icon_message() {
  local s=$1
  $convert -size "${s}x${s}" xc:none \
    -fill '#f2c12e' -stroke '#7a5b00' -strokewidth "$(( s >= 32 ? 2 : 1 ))" \
    -draw "roundrectangle 1,1 $((s-2)),$((s*72/100)) $((s/6)),$((s/6))" \
    -draw "polygon $((s*25/100)),$((s*70/100)) $((s*45/100)),$((s*70/100)) $((s*22/100)),$((s-2))" \
    -stroke none -fill '#3a2a00' \
    -draw "rectangle $((s*45/100)),$((s*14/100)) $((s*55/100)),$((s*46/100))" \
    -draw "rectangle $((s*45/100)),$((s*54/100)) $((s*55/100)),$((s*63/100))" \
    "PNG32:/tmp/message-$s.png"
}
# Log viewer icon: a white sheet with text lines and a blue magnifier lens.
icon_vorolog() {
  local s=$1 i y
  local args=(-fill white -stroke '#44525e' -strokewidth 1
              -draw "rectangle $((s*12/100)),1 $((s*78/100)),$((s-2))" -stroke '#6b7a88')
  for i in 1 2 3 4 5; do
    y=$((s*(10+i*13)/100))
    args+=(-draw "line $((s*20/100)),$y $((s*(70-(i%2)*15)/100)),$y")
  done
  $convert -size "${s}x${s}" xc:none "${args[@]}" \
    -fill 'rgba(120,180,255,0.45)' -stroke '#1f5fa8' -strokewidth "$(( s >= 32 ? 3 : 2 ))" \
    -draw "circle $((s*62/100)),$((s*60/100)) $((s*62/100)),$((s*38/100))" \
    -draw "line $((s*76/100)),$((s*76/100)) $((s*95/100)),$((s*95/100))" \
    "PNG32:/tmp/vorolog-$s.png"
}
for s in 48 32 16; do icon_shiftra $s; icon_message $s; icon_vorolog $s; done
$convert /tmp/shiftra-48.png /tmp/shiftra-32.png /tmp/shiftra-16.png shiftra.ico
$convert /tmp/message-48.png /tmp/message-32.png /tmp/message-16.png message.ico
$convert /tmp/vorolog-48.png /tmp/vorolog-32.png /tmp/vorolog-16.png vorolog.ico
rm -f /tmp/shiftra-{48,32,16}.png /tmp/message-{48,32,16}.png /tmp/vorolog-{48,32,16}.png
