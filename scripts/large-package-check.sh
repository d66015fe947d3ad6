#!/bin/sh
# The heaviest package an installer can carry: the Linux program builds an installer from a package
# of the largest allowed size, the installer runs under wine with /extract, and what it writes must
# be the package byte for byte. One byte more than the limit is refused before any work.
# large-package-check.sh [SIZE]   (default: the limit the program enforces)
# Needs about 3.5 times SIZE of free disk in the work folder (package, temporary copy, installer);
# everything is removed afterwards.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
bin=$root/build/linux/bin
work=${LARGE_DIR:-$root/build/linux/large-check}
prefix=$root/build/linux/wineprefix-large

limit=$(sed -n 's/.*LargestPackageSize = \([0-9]*\);.*/\1/p' src/generator/PackageLimit.h 2>/dev/null || true)
size=${1:-$limit}
[ -n "$size" ] || { echo "no package size: give one, or build a tree that holds the limit"; exit 1; }

now() { date +%s.%N; }
since() { echo "$(now) $1" | awk '{printf "%.1f s", $1 - $2}'; }
gib() { echo "$1" | awk '{printf "%.2f GiB", $1 / 1073741824}'; }

need=$((size / 2 * 7 + 268435456))
mkdir -p "$work"
free=$(($(df -Pk "$work" | awk 'NR == 2 {print $4}') * 1024))
if [ "$free" -lt "$need" ]; then
  echo "not enough disk in $work: $(gib "$free") free, $(gib "$need") needed"
  exit 1
fi
trap 'rm -rf "$work"' EXIT INT TERM
rm -rf "$work"
mkdir -p "$work/bin" "$work/pkg" "$work/out" "$work/extracted" "$work/tmp"
# A copy of the program of its own: its settings, log and instance lock stay out of the build folder.
cp "$bin/packwright" "$bin/PackageInstaller.exe" "$work/bin/"

echo "package: $size bytes ($(gib "$size")), work folder: $work"
t=$(now)
head -c "$size" /dev/urandom > "$work/pkg/large.qpk"
want=$(sha256sum < "$work/pkg/large.qpk" | cut -d' ' -f1)
echo "made the package and its digest in $(since "$t")"

t=$(now)
code=0
TMPDIR=$work/tmp "$work/bin/packwright" -File "$work/pkg/large.qpk" -TargetDir "$work/out" 2>"$work/build.err" || code=$?
echo "built the installer in $(since "$t"), exit code $code"
if [ "$code" -ne 0 ]; then cat "$work/build.err"; exit 1; fi
installer=$work/out/large.exe
echo "installer: $(stat -c %s "$installer") bytes; work folder now $(du -sh "$work" | cut -f1)"

t=$(now)
code=0
xvfb-run -a sh scripts/wine-run.sh "$prefix" "$installer" /extract "$(printf 'Z:%s' "$work/extracted" | tr / '\\')" \
  >"$work/wine.out" 2>&1 || code=$?
echo "extracted under wine in $(since "$t"), exit code $code"
if [ "$code" -ne 0 ]; then cat "$work/wine.out"; exit 1; fi
got=$(sha256sum < "$work/extracted/large.qpk" | cut -d' ' -f1)
[ "$got" = "$want" ] || { echo "FAIL: the extracted package differs (sha256 $got, want $want)"; exit 1; }
echo "the extracted package is the package byte for byte (sha256 $want); work folder now $(du -sh "$work" | cut -f1)"

# One byte more than the limit: refused at once, naming the package, its size and the largest size.
rm -f "$work/pkg/large.qpk" "$installer" "$work/extracted/large.qpk"
if [ "$size" != "$limit" ]; then
  echo "one byte more: not checked, $size is not the limit ($limit)"
  exit 0
fi
truncate -s $((size + 1)) "$work/pkg/over.qpk"
t=$(now)
code=0
TMPDIR=$work/tmp "$work/bin/packwright" -File "$work/pkg/over.qpk" -TargetDir "$work/out" 2>"$work/over.err" || code=$?
echo "one byte more: exit code $code in $(since "$t")"
sed 's/^/  /' "$work/over.err"
[ "$code" -eq 1 ] || { echo "FAIL: a package of $((size + 1)) bytes was not refused"; exit 1; }
[ -z "$(ls "$work/out")" ] || { echo "FAIL: the refused package left files: $(ls "$work/out")"; exit 1; }
grep -q "over.qpk" "$work/over.err" && grep -q "$((size + 1))" "$work/over.err" && grep -q "$size" "$work/over.err" ||
  { echo "FAIL: the refusal does not name the package, its size and the largest size"; exit 1; }
echo "large package check: passed"
