#!/bin/sh
# Makes VIEW a second wine prefix that shares PREFIX's drive_c but holds its own copy of the
# registry. Wine then runs a wineserver of its own for VIEW, which a test can start inside a mount
# namespace or on its own X display, and whose registry changes stay in VIEW.
# wine-prefix-view.sh WINE_RUN PREFIX VIEW
set -e
wine_run=$1 prefix=$2 view=$3
[ -f "$prefix/.ready" ] || "$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1 || true
rm -rf "$view"
mkdir -p "$view"
ln -s "$prefix/drive_c" "$view/drive_c"
cp -a "$prefix/dosdevices" "$prefix"/*.reg "$prefix/.update-timestamp" "$prefix/.ready" "$view/"
