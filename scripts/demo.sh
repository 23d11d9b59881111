#!/usr/bin/env bash
# The main job: installs what is missing, builds, lays out a demo installation in a Wine prefix of its
# own (demo-out/), maps P: to demo-out/pdrive/P and runs both tools.
# With a display: Shiftra and then VoroLog open for you. Without one (or with
# DEMO_SCRIPTED=1): under Xvfb, a scripted master run, a follow run from a
# second program folder, VoroLog beside a log writer; trees printed,
# screenshots in demo-out/shots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh build run
bash scripts/build.sh
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
out="$root/demo-out"
build="$root/build/x86_64"
wine_env_prepare "$out" "$build/tests/support/robocopy.exe"
export WINE_KEEPER="$build/tests/support/keeper.exe"

# A fresh installation and an empty P: at every run.
c="$WINEPREFIX/drive_c"
rm -rf "$c/Tarvos" "$c/Voro4000Data" "$c/pTarvosSynch" "$c/Folge" "$out/shots"
rm -rf "$out/pdrive/P" && mkdir -p "$out/pdrive/P" "$out/shots"
find "$c/users" \( -path '*AppData/Roaming/Voro' -o -name VoroLog.txt \) -prune -exec rm -rf {} + 2>/dev/null || true
mkdir -p "$c/Tarvos/Voro" "$c/Tarvos/Voro2" "$c/Folge/AppData"
for pc in Voro Voro2; do
  cp "$build/shiftra/Shiftra.exe" "$build/vorolog/VoroLog.exe" "$c/Tarvos/$pc/"
done
shots_win="Z:${out//\//\\}\\shots"

show_trees() {
  echo "== drive P: ($out/pdrive/P)"
  (cd "$out/pdrive/P" && find . -mindepth 1 | sort | sed 's|^\./||')
  echo "== C:\\pTarvosSynch"
  (cd "$c/pTarvosSynch" && find . -mindepth 1 | sort | sed 's|^\./||')
  echo "== P:\\Temp\\Mandanten.ini (published, adjusted)"
  iconv -f CP1252 -t UTF-8 "$out/pdrive/P/Temp/Mandanten.ini"
  echo "== C:\\Tarvos\\Voro2\\Mandanten.ini (follow machine, fetched) and its backup"
  iconv -f CP1252 -t UTF-8 "$c/Tarvos/Voro2/Mandanten.ini"
  ls -l "$c/Tarvos/Voro2/Mandanten.ini.bak"
  echo "== a settings file of the master, logo entries now on P:"
  find "$c/users" -path '*Roaming/Voro/VoroAppData_Muster GmbH.fen' -exec iconv -f CP1252 -t UTF-8 {} \;
  echo "== screenshots"
  ls -1 "$out/shots"
}

if [ -n "${DISPLAY:-}" ] && [ "${DEMO_SCRIPTED:-0}" != 1 ]; then
  wine_env_run bash -c '
    wine "$1" "C:\\Tarvos\\Voro" "%APPDATA%" "C:\\Voro4000Data" "C:\\Tarvos\\Bilder" "C:\\Tarvos\\Voro2"
    echo "Shiftra (MASTER PC): C:\\Tarvos\\Voro"; wine "C:\\Tarvos\\Voro\\Shiftra.exe"
    echo "Shiftra (FOLGE PC): C:\\Tarvos\\Voro2"; APPDATA="C:\\Folge\\AppData" wine "C:\\Tarvos\\Voro2\\Shiftra.exe"
    echo "VoroLog"; wine "C:\\Tarvos\\Voro\\VoroLog.exe"
  ' demo "$build/demo/demo-setup.exe"
  exit 0
fi

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source scripts/wine-env.sh
  wine_env_run bash -c "
    wine \"\$1\" \"C:\\\\Tarvos\\\\Voro\" \"%APPDATA%\" \"C:\\\\Voro4000Data\" \"C:\\\\Tarvos\\\\Bilder\" \"C:\\\\Tarvos\\\\Voro2\" &&
    wine \"\$2\" \"\$3\" \"C:\\\\Tarvos\\\\Voro\" \"C:\\\\Tarvos\\\\Voro2\" \"C:\\\\Folge\\\\AppData\"
  " demo "$1" "$2" "$3"
' demo "$build/demo/demo-setup.exe" "$build/demo/demo-driver.exe" "$shots_win"
show_trees
