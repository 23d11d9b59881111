#!/usr/bin/env bash
# Builds the units that need no Windows API natively with clang's address and
# undefined-behaviour sanitizers, runs their property tests, then fuzzes each
# unit for FUZZ_SECONDS seconds (default 60). Any finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh fuzz
seconds=${FUZZ_SECONDS:-60}
build=build/native
cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S native -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DFEN_WERROR="${FEN_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== property tests"
"$build/native_tests" --gtest_brief=1

rc=0
summary=()
while read -r target; do
  unit=${target#fuzz_}
  corpus=$build/corpus/$unit
  findings=$build/findings/$unit
  log=$build/$target.log
  # Findings of an earlier run are its own; the corpus carries over.
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -artifact_prefix="$findings/")
  [ -f "native/fuzz/$unit.dict" ] && args+=(-dict="native/fuzz/$unit.dict")
  echo "== $target, $seconds s"
  status=0
  "$build/fuzz/$target" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    rc=1
    [ "$found" -ne 0 ] || found=1
    tail -n 60 "$log" >&2
    echo "   inputs kept in $findings (replay: $build/fuzz/$target FILE)" >&2
  fi
  summary+=("$target: ${runs:-?} runs, $found findings, $(find "$corpus" -type f | wc -l) corpus inputs")
done < "$build/fuzz-targets.txt"

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $rc
