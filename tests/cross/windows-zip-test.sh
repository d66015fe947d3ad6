#!/bin/sh
# The Windows download as a Windows user meets it, under wine: its entries (names, order, text with
# CR LF, stripped programs), then, unpacked into a folder whose name has a space, one unattended
# build whose state lands in that folder and whose installer gives the package back, and one start
# without arguments whose dialog appears on a virtual display, keeps a copy in another folder from
# running meanwhile, and closes when asked.
# windows-zip-test.sh ZIP WORK_DIR
set -u
zip=$1
mkdir -p "$2" && work=$(cd "$2" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine-run.sh
package=$here/../../examples/demo.qpk
prefix=$work/wineprefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { sh "$wine_run" "$prefix" winepath -w "$1" 2>/dev/null; }

[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }
python3 - "$zip" <<'EOF' || failures=$((failures + 1))
import struct
import sys
import zipfile


def stripped(image):
    """No COFF symbol table, no debug sections (whose long names sit in that table), no time stamp."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, stamp = struct.unpack_from("<HI", image, pe + 6)
    symbols, count, optional = struct.unpack_from("<IIH", image, pe + 12)
    first = pe + 24 + optional
    names = [image[first + 40 * i:first + 40 * i + 8].rstrip(b"\0") for i in range(sections)]
    return image[pe:pe + 4] == b"PE\0\0" and stamp == 0 and symbols == 0 and count == 0 and \
        not any(n.startswith(b".debug") or n.startswith(b"/") for n in names)


names = ["Packwright.exe", "Packwright.com", "PackageInstaller.exe", "Tessel.exe", "README.txt", "TOOL-GUIDE.txt", "LICENSE.txt"]
problems = []
with zipfile.ZipFile(sys.argv[1]) as archive:
    entries = archive.infolist()
    if [e.filename for e in entries] != names:
        problems.append(f"entries {[e.filename for e in entries]}, expected {names}")
    if len({e.date_time for e in entries}) != 1:
        problems.append("the entries carry different times")
    for e in entries:
        data = archive.read(e)
        mode = e.external_attr >> 16
        if e.extra:
            problems.append(f"{e.filename}: extra fields")
        if e.filename.endswith(".txt"):
            if mode != 0o100644:
                problems.append(f"{e.filename}: mode {mode:o}")
            if data.count(b"\n") == 0 or data.count(b"\n") != data.count(b"\r\n"):
                problems.append(f"{e.filename}: not CR LF text")
        else:
            if mode != 0o100755:
                problems.append(f"{e.filename}: mode {mode:o}")
            if not stripped(data):
                problems.append(f"{e.filename}: not stripped, or stamped with a time")
for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
EOF

rm -rf "$work/zip"
folder="$work/zip/Packwright Tools"
mkdir -p "$folder" "$work/zip/out" || exit 1
# Unpacked by another reader than the one that wrote it.
unzip -q "$zip" -d "$folder" || { echo "FAIL: cannot unpack $zip"; exit 1; }
cp "$package" "$work/zip/demo.qpk"

# An unattended build: exit code 0, the installer, and the state in the program's own folder.
sh "$wine_run" "$prefix" "$folder/Packwright.exe" -File "$(winpath "$work/zip/demo.qpk")" \
  -TargetDir "$(winpath "$work/zip/out")" -Display "Demo" >/dev/null 2>&1
code=$?
[ "$code" -eq 0 ] || fail "unattended build: exit code $code"
[ -f "$work/zip/out/demo.exe" ] || fail "unattended build: no installer"
[ -f "$folder/GenSettings.xml" ] || fail "unattended build: no GenSettings.xml in the program's folder"
log=$folder/temp/VexaInstallGen.log
if [ -f "$log" ]; then
  iconv -f UTF-16LE -t UTF-8 "$log" | grep -q '^Successfully generated' || fail "unattended build: the log says no success"
else
  fail "unattended build: no log in the program's folder"
fi
if [ -f "$work/zip/out/demo.exe" ]; then
  sh "$wine_run" "$prefix" "$work/zip/out/demo.exe" /extract "$(winpath "$work/zip/extracted")" >/dev/null 2>&1 ||
    fail "the installer made did not extract its package"
  cmp -s "$package" "$work/zip/extracted/demo.qpk" || fail "the installer made gives other package bytes back"
fi

# A start without arguments: the dialog appears; asked to close, the program ends with 0.
displayfile=$work/zip/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
server=$!
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null; kill $server 2>/dev/null' EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$displayfile")"
# A session of its own for this display: the first wine process of a session fixes the display.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
(cd "$work/zip" && exec sh "$wine_run" "$prefix" "$folder/Packwright.exe" >/dev/null 2>&1) &
program=$!
shown=no
for _ in $(seq 120); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Package Installer Configuration"'; then
    shown=yes
    break
  fi
  sleep 0.5
done
if [ "$shown" = yes ]; then
  # The lock is one for the machine: a copy in another folder is refused while the dialog is open.
  second="$work/zip/second copy"
  mkdir -p "$second" && cp "$folder/Packwright.exe" "$folder/PackageInstaller.exe" "$second/"
  sh "$wine_run" "$prefix" "$second/Packwright.exe" -File "$(winpath "$work/zip/demo.qpk")" \
    -TargetDir "$(winpath "$work/zip/out")" -Installer second >/dev/null 2>&1
  code=$?
  [ "$code" -eq 1 ] || fail "a second copy while the dialog is open: exit code $code, expected 1"
  [ "$(iconv -f UTF-16LE -t UTF-8 "$second/temp/VexaInstallGen.log" 2>/dev/null)" = "$(printf 'Another Packwright is already running.\r')" ] ||
    fail "a second copy while the dialog is open: its log does not say that another one is running"
  [ ! -e "$work/zip/out/second.exe" ] || fail "a second copy while the dialog is open: it made an installer"
  sh "$wine_run" "$prefix" taskkill /IM Packwright.exe >/dev/null 2>&1
  for _ in $(seq 40); do
    kill -0 $program 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 $program 2>/dev/null; then
    fail "dialog start: the program did not end when its dialog was closed"
  else
    wait $program
    code=$?
    [ "$code" -eq 0 ] || fail "dialog start: exit code $code after closing the dialog"
  fi
else
  fail "dialog start: no dialog window appeared"
fi
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
kill $server 2>/dev/null
wait $server 2>/dev/null
trap - EXIT INT TERM

[ "$failures" -eq 0 ] && echo "windows zip: entries, unattended build and dialog start passed"
[ "$failures" -eq 0 ]
