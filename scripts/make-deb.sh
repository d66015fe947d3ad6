#!/bin/sh
# Packs a built Linux build folder as a Debian package in OUT_DIR. A commit gives the same bytes
# whoever packs it and whenever: the times are SOURCE_DATE_EPOCH (by default the commit's time)
# and the bits do not follow the packer's umask.
#     make-deb.sh BUILD_DIR OUT_DIR      (CPACK names another cpack)
set -e
[ $# -eq 2 ] || { echo "usage: make-deb.sh BUILD_DIR OUT_DIR" >&2; exit 2; }
build=$1
out=$2
if [ -z "$SOURCE_DATE_EPOCH" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$(dirname "$0")/.." log -1 --format=%ct 2>/dev/null) || {
    echo "make-deb.sh: no git history here; set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
umask 022
mkdir -p "$out"
"${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
