#!/bin/sh
# Runs a command on a private virtual X display: with-display.sh SCREENSHOT_DIR COMMAND [ARGS...]
# Bitmaps the command leaves in SCREENSHOT_DIR are turned into PNG files afterwards.
shots=$1
shift
command -v xvfb-run >/dev/null || { echo "with-display: xvfb-run is missing" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
rc=$?
if command -v convert >/dev/null && [ -d "$shots" ]; then
  for bmp in "$shots"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $rc
