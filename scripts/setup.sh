#!/usr/bin/env bash
# Installs the Debian packages a job needs, and only those that are missing:
# with everything there it changes nothing and prints nothing.
#   setup.sh [--check] [GROUP...]
# GROUPs (default: all of them):
#   build    compilers for x86_64, i686 and the host (g++), CMake, GoogleTest sources
#   run      Wine, Xvfb, fonts, ImageMagick (tests, demo, screenshots)
#   fuzz     clang with its sanitizer and fuzzer runtime
#   package  zip
#   format   clang-format
# --check only lists what is missing (exit 1 when something is).
# SETUP_PRETEND_MISSING="pkg ..." (or "all") treats those packages as missing,
# to show the install path on a machine that already has them.
set -euo pipefail

declare -A group_packages=(
  [build]="cmake make g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
           binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 googletest"
  [run]="wine wine64 fonts-wine fonts-liberation xvfb xauth x11-utils imagemagick"
  [fuzz]="cmake make googletest clang libclang-rt-14-dev"
  [package]="zip"
  [format]="clang-format"
)
all_groups=(build run fuzz package format)

check=0
groups=()
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)
      if [ -z "${group_packages[$arg]+set}" ]; then
        echo "setup.sh: unknown group '$arg' (known: ${all_groups[*]})" >&2
        exit 2
      fi
      groups+=("$arg") ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=("${all_groups[@]}")

wanted=()
for g in "${groups[@]}"; do
  for p in ${group_packages[$g]}; do
    [[ " ${wanted[*]} " == *" $p "* ]] || wanted+=("$p")
  done
done

if ! command -v dpkg-query >/dev/null; then
  echo "setup.sh: not a Debian system; install by hand: ${wanted[*]}" >&2
  exit 1
fi

declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)

pretend=" ${SETUP_PRETEND_MISSING:-} "
missing=()
for p in "${wanted[@]}"; do
  if [ -z "${installed[$p]:-}" ] || [ "$pretend" = " all " ] || [[ "$pretend" == *" $p "* ]]; then
    missing+=("$p")
  fi
done

if [ "$check" = 1 ]; then
  if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: nothing missing (${groups[*]})"
    exit 0
  fi
  echo "setup: missing (${groups[*]}): ${missing[*]}"
  exit 1
fi

[ ${#missing[@]} -gt 0 ] || exit 0
echo "== setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup.sh: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
