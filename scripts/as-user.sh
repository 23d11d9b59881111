#!/usr/bin/env bash
# Runs a test executable whose cases depend on file permissions. Root does
# not meet them (under Wine root writes read-only files too), so as root the
# executable runs as an unprivileged user; as any other user it runs as every
# test does, in the caller's Wine prefix.
#   as-user.sh BUILD_DIR TEST_EXE [ARGS...]
# As root: the user fentest (FENTEST_USER), created when missing, gets
# BUILD_DIR/as-user with a Wine prefix, drive P: and the robocopy stand-in of
# its own (Wine refuses a prefix that another user owns) and a fresh copy of
# the executable there, in a folder of its own: its program folder.
set -euo pipefail
build=$(cd "$1" && pwd)
exe=$2
shift 2
if [ "$(id -u)" -ne 0 ]; then
  exec wine "$exe" "$@"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
user=${FENTEST_USER:-fentest}
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
area="$build/as-user"
mkdir -p "$area"
chown "$user:" "$area"
if ! runuser -u "$user" -- test -w "$area"; then
  echo "as-user.sh: the user $user cannot reach $area: the folders above it must let other users in (o+x)" >&2
  exit 1
fi
name=$(basename "$exe" .exe)
bin="$area/bin/$name"
rm -rf "$bin"
mkdir -p "$bin"
cp "$exe" "$bin/"
cp "$build/tests/support/robocopy.exe" "$area/robocopy.exe"
chown -R "$user:" "$area/bin" "$area/robocopy.exe"

# A clean environment: none of root's Wine prefix, display or home.
exec runuser -u "$user" -- env -i PATH="$PATH" HOME="$area" WINE_KEEPER= bash -c '
  source "$1/scripts/wine-env.sh"
  wine_env_prepare "$2" "$2/robocopy.exe" >&2
  shift 2
  wine_env_run wine "$@"' as-user "$root" "$area" "$bin/$name.exe" "$@"
