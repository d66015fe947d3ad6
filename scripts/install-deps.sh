#!/bin/sh
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -e
packages="cmake make g++ pkg-config libgtest-dev libgmock-dev libssl-dev nlohmann-json3-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 xvfb xauth x11-utils imagemagick
  clang llvm qt6-base-dev python3 util-linux unzip
  libxml2-dev python3-pefile icoutils strace dpkg-dev file groff-base desktop-file-utils lintian"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
