#!/usr/bin/env bash
# Installs what building, testing and the demo need (Debian, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends \
  cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  wine wine64 fonts-wine fonts-liberation xvfb xauth imagemagick googletest \
  clang libclang-rt-14-dev >/dev/null
