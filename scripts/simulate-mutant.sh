#!/usr/bin/env bash
# Whether the simulator's CI run catches a product change that destroys the
# office's work: applies a patch to a scratch worktree of HEAD (build/mutant,
# removed afterwards), builds that Shiftra.exe and runs `simulate.sh --ci`
# against it. Nothing of this checkout's sources changes.
#   simulate-mutant.sh [PATCH]   default: tests/office/mutants/follow-skips-doku-backup.patch
# Exit 0 when the CI run fails (the change is caught), 1 when it passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
patch=$(realpath "${1:-tests/office/mutants/follow-skips-doku-backup.patch}")
scratch=$root/build/mutant

bash scripts/setup.sh build run
if git worktree list --porcelain | grep -qx "worktree $scratch"; then
  git worktree remove --force "$scratch"
fi
rm -rf "$scratch"
git worktree add --detach "$scratch" HEAD >/dev/null
trap 'git worktree remove --force "$scratch"' EXIT
git -C "$scratch" apply "$patch"
echo "== the change tried ($patch):"
git -C "$scratch" diff --stat
git -C "$scratch" diff | grep '^[-+][^-+]' || true
(cd "$scratch" && cmake --preset x86_64 -DBUILD_TESTING=OFF >/dev/null && cmake --build --preset x86_64 -j2 --target Shiftra)
mutant=$root/build/office-mutant/Shiftra.exe
mkdir -p "$(dirname "$mutant")"
cp "$scratch/build/x86_64/shiftra/Shiftra.exe" "$mutant"

status=0
bash scripts/simulate.sh --ci --shiftra "$mutant" | tee build/office-mutant/ci.log || status=$?
if [ "$status" = 1 ]; then
  echo "== caught: the CI run fails with the change applied:"
  grep '^FAILED' build/office-mutant/ci.log || true
  exit 0
fi
echo "== NOT caught: the CI run passes (exit $status) with the change applied" >&2
exit 1
