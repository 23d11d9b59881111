# Sourced by the test and demo scripts: a Wine prefix of our own inside the
# build tree, with fonts, no Mono/Gecko prompts, our robocopy stand-in and a
# drive P: mapped to a folder of ours.
#   wine_env_prepare DIR [ROBOCOPY_EXE]
# puts the prefix in DIR/wine and P: in DIR/pdrive/P; exports WINEPREFIX,
# FENTEST_PDRIVE (the Windows path of P:'s folder) and the usual Wine variables.
# ROBOCOPY_EXE defaults to DIR/tests/support/robocopy.exe.

export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;robocopy.exe=n"
export LC_ALL=C.UTF-8

# Makes the prefix $WINEPREFIX once (marked by .fen-ready in it): fonts, no
# Mono/Gecko prompts, our robocopy instead of Wine's stub.
wine_env_make_prefix() {
  if [ ! -f "$WINEPREFIX/.fen-ready" ]; then
    rm -rf "$WINEPREFIX"
    echo "== creating Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
    cp /usr/share/fonts/truetype/liberation/*.ttf "$fonts/"
    local reg
    reg=$(mktemp --suffix=.reg)
    cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="Y"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"robocopy.exe"="native"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    wine regedit /S "$reg" >/dev/null 2>&1
    wineserver -w
    rm -f "$reg"
    touch "$WINEPREFIX/.fen-ready"
  fi
}

wine_env_prepare() {
  local build robocopy
  mkdir -p "$1"
  build=$(cd "$1" && pwd)
  robocopy=${2:-$build/tests/support/robocopy.exe}
  export WINEPREFIX="$build/wine"
  wine_env_make_prefix
  # Wine's own robocopy is a stub; ours copies like the real one.
  if [ -f "$robocopy" ]; then
    cp "$robocopy" "$WINEPREFIX/drive_c/windows/system32/robocopy.exe"
  fi
  local pdir="$build/pdrive/P"
  mkdir -p "$pdir"
  rm -f "$WINEPREFIX/dosdevices/p:"
  ln -s "$pdir" "$WINEPREFIX/dosdevices/p:"
  export FENTEST_PDRIVE="Z:${pdir//\//\\}"
}

# Drive P: that keeps no set time, as the cloud drive may: a time set on a
# file there after writing is dropped, and a file written there keeps the
# time of its writing in whole seconds. A library preloaded into every Wine
# program started afterwards does it (tests/pdrive-times):
#   wine_env_ptimes_off [FOLDER]
# builds it when needed and exports LD_PRELOAD and FENTEST_PTIMES_FOLDER
# (FOLDER, by default the folder $WINEPREFIX maps as P:).
wine_env_ptimes_off() {
  local folder=${1:-}
  [ -n "$folder" ] || folder=$(readlink -f "$WINEPREFIX/dosdevices/p:")
  local lib
  lib=$(wine_env_ptimes_build) || return 1
  export FENTEST_PTIMES_FOLDER="$folder"
  export LD_PRELOAD="$lib${LD_PRELOAD:+ $LD_PRELOAD}"
}

# Builds the preload library of wine_env_ptimes_off with the host's g++ when
# its source is newer; prints its path.
wine_env_ptimes_build() {
  wine_env_preload_build pdrive-times/ptimes.cpp libptimes.so
}

# Drive P: as one a client process serves: every metadata call on it (open,
# create, attributes, listing, folder create, rename, delete, flush) waits
# MS milliseconds (default 5); 0 adds no wait. Preloaded into every Wine
# program and the wine server started afterwards (tests/pdrive-times/pcloud.cpp):
#   wine_env_pcloud [MS]
# FENTEST_PCLOUD_FLUSHES=1 makes it also name every flush on standard error
# (for the benchmark's operation count).
wine_env_pcloud() {
  local lib link
  lib=$(wine_env_preload_build pdrive-times/pcloud.cpp libpcloud.so) || return 1
  link="$WINEPREFIX/dosdevices/p:"
  export FENTEST_PCLOUD_FOLDERS="$(readlink -f "$link")|$link"
  export FENTEST_PCLOUD_DELAY_MS=${1:-5}
  export LD_PRELOAD="$lib${LD_PRELOAD:+ $LD_PRELOAD}"
}

# Builds a preload library from tests/SOURCE with the host's g++ when its
# source is newer, as build/pdrive-times/LIB; prints its path.
wine_env_preload_build() {
  local root source lib werror=()
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  source=$root/tests/$1
  lib=$root/build/pdrive-times/$2
  [ "${FEN_WERROR:-OFF}" = ON ] && werror=(-Werror)
  if [ ! -f "$lib" ] || [ "$source" -nt "$lib" ]; then
    mkdir -p "$(dirname "$lib")"
    g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic "${werror[@]}" -I "$root" -shared -fPIC -o "$lib.tmp" "$source" -ldl &&
      mv "$lib.tmp" "$lib" || return 1
  fi
  echo "$lib"
}

# Runs "$@" with a persistent wine server and a keeper process, then stops them.
# Call inside xvfb-run.
wine_env_run() {
  wineserver -p >/dev/null 2>&1
  local ready keeper_exe="$WINE_KEEPER" rc=0
  if [ -n "${keeper_exe:-}" ] && [ -f "$keeper_exe" ]; then
    ready=$(mktemp)
    rm -f "$ready"
    wine "$keeper_exe" "$(winepath -w "$ready" 2>/dev/null)" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do [ -f "$ready" ] && break; sleep 0.1; done
    rm -f "$ready"
  fi
  "$@" || rc=$?
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  return $rc
}
