#!/usr/bin/env bash
# The office simulator: random histories of runs of the real Shiftra.exe and
# of office work on three PCs (three Wine prefixes) that share one drive P:,
# checked after every step against what must never happen (README, "The
# office simulator").
#   simulate.sh [--seed N] [--histories K]   random histories (default: from seed 1, 10 of them)
#   simulate.sh --ci                          the regression rows, then the seeds of tests/office/ci-seeds.txt
#   simulate.sh --replay "seed N: ACTIONS"    one history, as a regression row writes it
#   simulate.sh --p-keeps-no-times ...        drive P: keeps no time that is set on its files
#   simulate.sh --no-build ...                the Windows programs are built already (CTest)
# Other arguments go to the simulator (--list, --no-shrink, --shrink-budget N, --no-rows, --keep FILE).
# The prefixes (about 700 MB each) and P: lie in build/x86_64/office; a history on
# a small P: mounts a tmpfs there (as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

args=()
ptimes=0
build=1
for arg in "$@"; do
  case $arg in
    --p-keeps-no-times) ptimes=1 ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$arg") ;;
  esac
done

bash scripts/setup.sh build run
werror=-DFEN_WERROR=${FEN_WERROR:-OFF}
if [ "$build" = 1 ]; then
  [ -f build/x86_64/CMakeCache.txt ] || cmake --preset x86_64 "$werror" >/dev/null
  cmake --build --preset x86_64 -j2 --target Shiftra robocopy keeper
fi
cmake -S tests/office -B build/office -DCMAKE_CXX_COMPILER=g++ "$werror" >/dev/null
cmake --build build/office -j2
# The simulator's own checks first: a checker that misses a lost token
# would let every history pass.
build/office/office_selftest --gtest_brief=1

# shellcheck source=wine-env.sh
source scripts/wine-env.sh
office=$root/build/x86_64/office
pdir=$office/P
mkdir -p "$pdir"

# A PC: a prefix of its own, made once; robocopy's stand-in and drive P:
# put in place at every start.
office_pc() {
  local prefix=$office/pc$1 link
  (export WINEPREFIX=$prefix; wine_env_make_prefix)
  # Wine links the user's Desktop, Documents ... to this machine's home:
  # a run must write nowhere but in its PC.
  for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link"; mkdir "$link"; fi
  done
  cp build/x86_64/tests/support/robocopy.exe "$prefix/drive_c/windows/system32/robocopy.exe"
  rm -f "$prefix/dosdevices/p:"
  ln -s "$pdir" "$prefix/dosdevices/p:"
}
for n in 1 2 3; do office_pc "$n"; done

if [ "$ptimes" = 1 ]; then
  if declare -F wine_env_ptimes_off >/dev/null; then
    wine_env_ptimes_off "$pdir"
    # The office's own times would be dropped on P: and kept on C:.
    args+=(--real-times)
  else
    echo "simulate.sh: --p-keeps-no-times needs wine_env_ptimes_off in scripts/wine-env.sh (the preload" \
      "library that makes drive P: drop the times set on its files); this checkout has none yet" >&2
    exit 2
  fi
fi

export OFFICE_DIR=$office OFFICE_KEEPER=$root/build/x86_64/tests/support/keeper.exe
status=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  source scripts/wine-env.sh
  # One wine server per PC, kept for the whole run, and a keeper that holds
  # each desktop open; each ended by its own prefix when the run ends.
  stop() {
    for n in 1 2 3; do
      WINEPREFIX=$OFFICE_DIR/pc$n wineserver -k >/dev/null 2>&1 || true
      WINEPREFIX=$OFFICE_DIR/pc$n wineserver -w >/dev/null 2>&1 || true
    done
  }
  trap stop EXIT
  for n in 1 2 3; do
    export WINEPREFIX=$OFFICE_DIR/pc$n
    wineserver -p >/dev/null 2>&1
    # The computer name Windows gives each PC (volatile: set anew for each server).
    wine reg add "HKLM\\System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName" \
      /v ComputerName /d "BUERO$n" /f >/dev/null 2>&1
    if [ -f "$OFFICE_KEEPER" ]; then
      ready=$(mktemp -u)
      wine "$OFFICE_KEEPER" "$(winepath -w "$ready" 2>/dev/null)" >/dev/null 2>&1 &
      for _ in $(seq 1 300); do [ -f "$ready" ] && break; sleep 0.1; done
      rm -f "$ready"
    fi
  done
  unset WINEPREFIX
  build/office/office --office "$OFFICE_DIR" --shiftra build/x86_64/shiftra/Shiftra.exe "$@"
' simulate "${args[@]}" || status=$?
# The small drive P: of a history, when the simulator could not unmount it.
if mountpoint -q "$pdir"; then umount "$pdir"; fi
exit "$status"
