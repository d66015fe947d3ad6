#!/bin/sh
# Tessel under wine on a virtual X display, with a wineserver of its own:
# 1. the main dialog's window icon, as wine hands it to X, is the application icon (its two colours);
# 2. the TesselDriver scenario: About box through the system menu, endings by OK, Escape, close.
# tessel-test.sh WINE_RUN PREFIX DRIVER TESSEL WORKDIR
set -u
wine_run=$1 prefix=$2 driver=$3 tessel=$4 work=$5
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
rm -rf "$work"
mkdir -p "$work"
view=$work/prefix
sh "$(dirname "$wine_run")/wine-prefix-view.sh" "$wine_run" "$prefix" "$view" || exit 1
xvfb-run -a -n 120 -s "-screen 0 1024x768x24" sh -c '
  wine_run=$1 view=$2 driver=$3 tessel=$4 work=$5 failures=0
  "$wine_run" "$view" "$driver" start "$tessel" || { echo "FAIL: main dialog did not appear"; failures=1; }
  window=$(xwininfo -root -tree | grep "\"Vexa Test App\"" | awk "{print \$1}" | head -1)
  xprop -id "$window" -f _NET_WM_ICON 32x " \$0+" _NET_WM_ICON > "$work/icon.txt" 2>&1
  # Teal (0, 128, 128) and yellow (240, 200, 40), fully opaque: the tiles of the drawn icon.
  for colour in 0xff008080 0xfff0c828; do
    grep -q "$colour" "$work/icon.txt" || { echo "FAIL: window icon lacks colour $colour"; failures=1; }
  done
  "$wine_run" "$view" "$driver" ok; code=$?
  [ "$code" = 0 ] || { echo "FAIL: exit code $code after OK"; failures=1; }
  "$wine_run" "$view" "$driver" run "$tessel" || failures=1
  WINEPREFIX="$view" wineserver -k
  exit $failures' sh "$wine_run" "$view" "$driver" "$(winpath "$tessel")" "$work"
