#!/usr/bin/env bash
# Makes the release an admin takes to the customer's PCs, in dist/:
#   Shiftra-VoroLog-<version>-win64.zip and -win32.zip, each with both
#   programs and Kurzanleitung.txt, and SHA256SUMS over the zips.
# Installs what is missing, builds, checks the programs (size, imports,
# large-address flag, version) and starts the 64-bit ones under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh build run package
bash scripts/build.sh

version=$(head -n 1 VERSION)
stage=build/package
rm -rf dist "$stage"
mkdir -p dist
# Fixed file times (the last commit's) and no extra fields: the same
# programs and guide give the same zip.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
programs=(Shiftra.exe VoroLog.exe)

for arch in x86_64 i686; do
  case $arch in
    x86_64) name=win64 platform="64-Bit-Windows, win64" ;;
    i686) name=win32 platform="32-Bit-Windows, win32" ;;
  esac
  dir=$stage/$name
  mkdir -p "$dir"
  cp "build/$arch/shiftra/Shiftra.exe" "build/$arch/vorolog/VoroLog.exe" "$dir/"
  bash scripts/check-release.sh "$arch" "${programs[@]/#/$dir/}"
  # For Notepad on any Windows: CRLF line ends, and a BOM that marks UTF-8.
  {
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/g" -e "s/@PLATFORM@/$platform/g" -e 's/$/\r/' docs/Kurzanleitung.txt
  } >"$dir/Kurzanleitung.txt"
  touch -d "@$stamp" "$dir"/*
  (cd "$dir" && TZ=UTC zip -q -X "$root/dist/Shiftra-VoroLog-$version-$name.zip" "${programs[@]}" Kurzanleitung.txt)
done

(cd dist && sha256sum -- *.zip >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
bash scripts/check-release.sh --start "${programs[@]/#/$stage/win64/}"

echo "== dist/"
(cd dist && for zip in *.zip; do
  echo "$zip ($(stat -c %s "$zip") bytes):"
  unzip -l "$zip" | awk 'NR > 3 && NF == 4 && $1 ~ /^[0-9]+$/ { print "  " $4 ", " $1 " bytes" }'
done; cat SHA256SUMS)
