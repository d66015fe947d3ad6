#!/bin/sh
# Screenshots of the sample program's two dialogs, for the documentation:
# tessel-screenshots.sh [BUILD_DIR [OUT_DIR]]   (defaults build/windows and docs/images)
# Needs the Windows build (Tessel.exe, TesselDriver.exe). Runs wine on a virtual X display, in
# a virtual wine desktop so that wine draws the window frames itself.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
out=${2:-$root/docs/images}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$build/screenshots
view=$work/prefix
wine_run=$root/scripts/wine-run.sh
sh "$root/scripts/wine-prefix-view.sh" "$wine_run" "$build/wineprefix" "$view"
xvfb-run -a -n 160 -s "-screen 0 640x480x24" sh -c '
  set -eu
  wine_run=$1 view=$2 bin=$3 out=$4
  shot() {  # shot TITLE FILE: the X window of that title, frame included
    window=$(xwininfo -root -tree | grep "\"$1\"" | awk "{print \$1}" | head -1)
    sleep 1
    import -window "$window" "$2"
  }
  "$wine_run" "$view" reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Shots /f >/dev/null 2>&1
  "$wine_run" "$view" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Shots /d 480x200 /f >/dev/null 2>&1
  "$wine_run" "$view" "$bin/TesselDriver.exe" start "$(printf "Z:%s" "$bin/Tessel.exe" | tr / "\\\\")"
  shot "Vexa Test App" "$out/tessel-main.png"
  "$wine_run" "$view" "$bin/TesselDriver.exe" about
  shot "About Tessel" "$out/tessel-about.png"
  "$wine_run" "$view" "$bin/TesselDriver.exe" close-about
  "$wine_run" "$view" "$bin/TesselDriver.exe" ok
  WINEPREFIX="$view" wineserver -k || true' sh "$wine_run" "$view" "$build/bin" "$out"
rm -rf "$work"
echo "wrote $out/tessel-main.png and $out/tessel-about.png"
