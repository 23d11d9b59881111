#!/usr/bin/env bash
# Runs the small-drive cases of a test executable with drive P: on a file
# system of its own of 64 MB (a tmpfs), so that a run can find P: too small or
# fill it up. Mounting needs root; elsewhere the cases run on the usual P:
# and say that they were skipped.
#   small-drive.sh TEST_EXE
set -euo pipefail
exe=$1
filter='--gtest_filter=*SmallDrive*'
pdir=${FENTEST_PDRIVE#Z:}
pdir=${pdir//\\//}
if [ "$(id -u)" -ne 0 ] || [ ! -d "$pdir" ]; then
  exec wine "$exe" "$filter"
fi
mount -t tmpfs -o size=64m fentest-small-p "$pdir"
trap 'umount "$pdir"' EXIT
wine "$exe" "$filter"
