#!/usr/bin/env bash
# Checks release programs as they go to the customer's PCs.
#   check-release.sh [ARCH EXE...]    (ARCH: x86_64 or i686)
#   check-release.sh --start EXE...   starts each 64-bit program under Wine
# Without arguments: the programs of build/x86_64 and build/i686.
# Each .exe must be a GUI program of its architecture, at most 1 MB, without
# symbols, large-address-aware, carry the version of VERSION and import
# nothing but Windows' own DLLs (no MinGW runtime to put beside it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

max_bytes=1000000
# DLLs every Windows has (names without .DLL, upper case).
system_dlls=(ADVAPI32 COMCTL32 COMDLG32 GDI32 KERNEL32 MSIMG32 MSVCRT OLE32 OLEAUT32 SHELL32 SHLWAPI
             USER32 UXTHEME VERSION WINDOWSCODECS)
version=$(head -n 1 VERSION)

failures=0
fail() {
  echo "check-release: $1: $2" >&2
  failures=$((failures + 1))
}

check_exe() {
  local arch=$1 exe=$2 format headers size dll upper
  local objdump=$arch-w64-mingw32-objdump windres=$arch-w64-mingw32-windres
  [ -f "$exe" ] || { fail "$exe" "missing"; return; }
  case $arch in
    x86_64) format=pei-x86-64 ;;
    i686) format=pei-i386 ;;
    *) fail "$exe" "unknown architecture $arch"; return ;;
  esac
  headers=$("$objdump" -p "$exe")
  grep -q "file format $format\$" <<<"$headers" || fail "$exe" "not a $format program"
  grep -q '(Windows GUI)' <<<"$headers" || fail "$exe" "not a GUI program"
  size=$(stat -c %s "$exe")
  [ "$size" -le $max_bytes ] || fail "$exe" "$size bytes, more than $max_bytes"
  grep -q '^[[:space:]]*symbols stripped$' <<<"$headers" || fail "$exe" "not stripped"
  grep -q '^[[:space:]]*large address aware$' <<<"$headers" || fail "$exe" "not large-address-aware"
  while read -r dll; do
    upper=${dll^^}
    if [[ $upper != *.DLL || " ${system_dlls[*]} " != *" ${upper%.DLL} "* ]]; then
      fail "$exe" "imports $dll, which Windows does not bring"
    fi
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  local resources
  resources=$("$windres" -i "$exe" -O rc 2>/dev/null || true)
  grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" ||
    fail "$exe" "version resource does not say $version"
  grep -q "FILEVERSION ${version//./, }, 0" <<<"$resources" ||
    fail "$exe" "FILEVERSION is not $version"
  echo "check-release: $exe ($arch): $size bytes, imports $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | paste -sd' ')"
}

# Starts each program in a Wine prefix under Xvfb and waits for its window.
start_programs() {
  local exe shots="$root/build/release-start"
  mkdir -p "$shots"
  # shellcheck source=wine-env.sh
  source scripts/wine-env.sh
  # The test prefix: the programs need nothing that tests do not.
  wine_env_prepare build/x86_64
  for exe in "$@"; do
    [ -f "$exe" ] || { fail "$exe" "missing"; continue; }
  done
  [ "$failures" -eq 0 ] || return 0
  local status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    source scripts/wine-env.sh
    started() {
      local shots=$1 exe caption rc=0
      shift
      for exe in "$@"; do
        case $(basename "$exe") in
          Shiftra.exe) caption=Shiftra ;;
          VoroLog.exe) caption="Log Messages" ;;
          *) echo "check-release: $exe: no known window" >&2; rc=1; continue ;;
        esac
        # Its own temporary and settings folders: VoroLog deletes its log there.
        mkdir -p "$shots/env"
        TEMP="$(winepath -w "$shots/env")" TMP="$(winepath -w "$shots/env")" \
          APPDATA="$(winepath -w "$shots/env")" wine "$exe" >/dev/null 2>&1 &
        local shot="$shots/$(basename "$exe" .exe).png" seen=0
        rm -f "$shot"
        # Wait for the window with xwininfo, which only asks: import grabs the
        # X server while it looks, and tried again and again it keeps a
        # program that is still starting from making its window.
        for _ in $(seq 1 60); do
          sleep 1
          if xwininfo -name "$caption" >/dev/null 2>&1; then
            timeout 10 /usr/bin/import -window "$caption" "$shot" 2>/dev/null && seen=1
            break
          fi
        done
        if [ $seen = 1 ]; then
          echo "check-release: $exe starts under Wine (window \"$caption\", $shot)"
        else
          echo "check-release: $exe: no window \"$caption\" within a minute under Wine" >&2
          rc=1
        fi
      done
      return $rc
    }
    wine_env_run started "$@"
  ' check "$shots" "$@" || status=$?
  [ "$status" -eq 0 ] || failures=$((failures + 1))
}

if [ "${1:-}" = --start ]; then
  shift
  start_programs "$@"
elif [ $# -eq 0 ]; then
  for arch in x86_64 i686; do
    check_exe "$arch" "build/$arch/shiftra/Shiftra.exe"
    check_exe "$arch" "build/$arch/vorolog/VoroLog.exe"
  done
else
  arch=$1
  shift
  for exe in "$@"; do check_exe "$arch" "$exe"; done
fi

if [ "$failures" -ne 0 ]; then
  echo "check-release: $failures problem(s)" >&2
  exit 1
fi
