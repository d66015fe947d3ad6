#!/bin/sh
# Runs a Windows test program that opens windows: under wine, in its own prefix, on a private
# virtual X display. wine-dialog-test.sh SCREENSHOT_DIR WINE_RUN PREFIX PROGRAM [ARGS...]
# Wine draws the window frames itself (there is no window manager), so screenshots show the
# caption; bitmaps the program leaves in SCREENSHOT_DIR are turned into PNG files.
shots=$1 wine_run=$2 prefix=$3
shift 3
command -v xvfb-run >/dev/null || { echo "wine-dialog-test: xvfb-run is missing" >&2; exit 1; }
# Both under the one display: the first wine process of a session fixes the display for all.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '
  wine_run=$1 prefix=$2
  shift 2
  sh "$wine_run" "$prefix" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  sh "$wine_run" "$prefix" "$@"
  rc=$?
  # Nothing of this session may outlive its display.
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  exit $rc' sh "$wine_run" "$prefix" "$@"
rc=$?
if command -v convert >/dev/null && [ -d "$shots" ]; then
  for bmp in "$shots"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $rc
