#!/bin/sh
# Builds the checked-out commit twice, in two fresh clones under two different paths and at two
# different times, and compares the bytes of the template, the Windows programs and the Debian
# packages. Slow (two full release builds); not part of make test, whose packaging_rebuild test
# compares the Debian packages of two builds alone.
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse HEAD)
jobs=${JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1 2; do
  src="$work/build-$n/packwright-src-$n"
  git clone -q --no-checkout "$repo" "$src"
  git -C "$src" checkout -q "$commit"
  echo "build $n in $src at $(date -u +%H:%M:%S)"
  make -C "$src" deb JOBS="$jobs" >"$work/build-$n.log" 2>&1
  cmake -S "$src" -B "$src/build/windows" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev --log-level=WARNING >>"$work/build-$n.log" 2>&1
  cmake --build "$src/build/windows" -j"$jobs" --target Packwright PackwrightConsole Tessel PackageInstaller >>"$work/build-$n.log" 2>&1
  sleep 2
done
status=0
one="$work/build-1/packwright-src-1"
two="$work/build-2/packwright-src-2"
debs=$(cd "$one/build/deb" && ls packwright*.deb | sed 's|^|build/deb/|')
for file in $debs build/deb/bin/PackageInstaller.exe build/windows/bin/PackageInstaller.exe \
    build/windows/bin/Packwright.exe build/windows/bin/Packwright.com build/windows/bin/Tessel.exe; do
  if cmp -s "$one/$file" "$two/$file"; then
    echo "same:    $file ($(sha256sum <"$one/$file" | cut -c1-16))"
  else
    echo "DIFFERS: $file"
    status=1
  fi
done
# And the Windows download: a Release build of its own in each clone, packed by make windows-zip.
for n in 1 2; do
  make -C "$work/build-$n/packwright-src-$n" windows-zip JOBS="$jobs" >>"$work/build-$n.log" 2>&1
done
zip=$(cd "$one" && ls build/dist/packwright-*-windows-x64.zip)
if cmp -s "$one/$zip" "$two/$zip"; then echo "same:    $zip ($(sha256sum <"$one/$zip" | cut -c1-16))"
else echo "DIFFERS: $zip"; status=1; fi
exit $status
