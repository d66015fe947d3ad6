#!/bin/sh
# Runs a Windows test program that opens windows: under wine, in its own prefix, on a private
# virtual X display. wine-dialog-test.sh SCREENSHOT_DIR WINE_RUN PREFIX PROGRAM [ARGS...]
# Wine draws the window frames itself (there is no window manager), so screenshots show the
# caption; bitmaps the program leaves in SCREENSHOT_DIR are turned into PNG files.
shots=$1 wine_run=$2 prefix=$3
shift 3
command -v Xvfb >/dev/null || { echo "wine-dialog-test: Xvfb is missing" >&2; exit 1; }

# The server picks a free display itself, so parallel tests never race for a number.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
server=$!
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null; kill $server 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
number=$(cat "$displayfile")
rm -f "$displayfile"
[ -n "$number" ] || { kill $server 2>/dev/null; echo "wine-dialog-test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

# Both under this display: the first wine process of a session fixes the display for all.
sh "$wine_run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
sh "$wine_run" "$prefix" "$@"
rc=$?
# Nothing of this session may outlive its display.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
kill $server 2>/dev/null
wait $server 2>/dev/null
trap - EXIT INT TERM

if command -v convert >/dev/null && [ -d "$shots" ]; then
  for bmp in "$shots"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $rc
