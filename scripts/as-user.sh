#!/usr/bin/env bash
# Runs a test executable whose cases depend on file permissions. Root does
# not meet them (under Wine root writes read-only files too), so as root the
# executable runs as an unprivileged user; as any other user it runs as every
# test does, in the caller's Wine prefix.
#   as-user.sh BUILD_DIR TEST_EXE [ARGS...]
# As root: the user fentest (FENTEST_USER), created when missing, gets
# BUILD_DIR/as-user (or, where it cannot reach that, a folder of its own in
# /var/tmp) with a Wine prefix, drive P: and the robocopy stand-in of its own
# (Wine refuses a prefix that another user owns) and a fresh copy of the
# executable there, in a folder of its own: its program folder.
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
  # The checkout lies where other users may not go (a clone in /root or in
  # a private temporary folder): the user gets a folder of its own outside,
  # one per build folder.
  area="/var/tmp/fentest-$(printf %s "$build" | sha256sum | cut -c1-12)"
  mkdir -p "$area"
  chown "$user:" "$area"
  chmod 700 "$area"
fi
name=$(basename "$exe" .exe)
bin="$area/bin/$name"
rm -rf "$bin"
mkdir -p "$bin"
cp "$exe" "$bin/"
cp "$build/tests/support/robocopy.exe" "$area/robocopy.exe"
cp "$root/scripts/wine-env.sh" "$area/wine-env.sh"
chown -R "$user:" "$area/bin" "$area/robocopy.exe" "$area/wine-env.sh"

# A clean environment: none of root's Wine prefix, display or home; a
# working folder the user may enter.
cd "$area"
exec runuser -u "$user" -- env -i PATH="$PATH" HOME="$area" WINE_KEEPER= bash -c '
  source "$1/wine-env.sh"
  wine_env_prepare "$1" "$1/robocopy.exe" >&2
  shift
  wine_env_run wine "$@"' as-user "$area" "$bin/$name.exe" "$@"
