#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine; they print figures.
#   bench.sh [--cloud[=MS]] [--no-build] [ARGS...]   every benchmark, or shiftra_bench ARGS
#   bench.sh --ops [--cloud[=MS]] [--no-build] [CLIENTS...]
# --ops counts the file operations of the wizard and of the raw copy with its
# proof at each client count (default 50 200 400) from Wine's file trace;
# --cloud runs on a P: whose every metadata call waits MS ms (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
ops=0 cloud= build=1
while [ $# -gt 0 ]; do
  case $1 in
    --ops) ops=1 ;;
    --cloud) cloud=5 ;;
    --cloud=*) cloud=${1#--cloud=} ;;
    --no-build) build=0 ;;
    *) break ;;
  esac
  shift
done
if [ $build = 1 ]; then
  bash scripts/setup.sh build run
  bash scripts/build.sh
fi
source scripts/wine-env.sh
wine_env_prepare build/x86_64
export WINE_KEEPER="$root/build/x86_64/tests/support/keeper.exe"
export BENCH_OPS=$ops BENCH_CLOUD=$cloud
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source scripts/wine-env.sh
  # P: mapped as usual; with --cloud every metadata call on it waits, and
  # the count needs the flushes named (both sides alike).
  if [ -n "$BENCH_CLOUD" ] || [ "$BENCH_OPS" = 1 ]; then
    [ "$BENCH_OPS" = 1 ] && export FENTEST_PCLOUD_FLUSHES=1
    wine_env_pcloud "${BENCH_CLOUD:-0}"
  fi
  bench=build/x86_64/bench/shiftra_bench.exe
  count_ops() {
    local clients trace=build/x86_64/bench/ops-trace.txt rc=0
    echo "== file operations${BENCH_CLOUD:+ (P: waits ${BENCH_CLOUD} ms per metadata call)}"
    [ $# -gt 0 ] || set -- 50 200 400
    for clients in "$@"; do
      WINEDEBUG=+file wine "$bench" ops "$clients" 2>"$trace" || { rc=1; tail -5 "$trace"; continue; }
      awk -f scripts/opcount.awk "$trace"
      echo
    done
    rm -f "$trace"
    return $rc
  }
  run_all() {
    local b rc=0
    if [ $# -gt 0 ]; then
      wine "$bench" "$@"
      return
    fi
    for b in build/x86_64/bench/*.exe; do
      echo "== $(basename "$b")${BENCH_CLOUD:+ (P: waits ${BENCH_CLOUD} ms per metadata call)}"
      wine "$b" || rc=1
    done
    return $rc
  }
  if [ "$BENCH_OPS" = 1 ]; then wine_env_run count_ops "$@"; else wine_env_run run_all "$@"; fi' bench "$@"
