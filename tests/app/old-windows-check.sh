#!/bin/sh
# old-windows-check.sh WINE-RUN PREFIX PROGRAM WORK-FOLDER
# Starts a copy of the program with arguments on a wine prefix that reports Windows NT 4.0: it must
# end with code 1 and leave exactly message 618, 8-bit, no line end, in temp\VexaInstallGen.log
# beside itself.
run=$1 prefix=$2 program=$3 work=$4
expected='Packwright does not run on this version of Windows. Please use a computer with a supported operating system. For a list of supported operating systems see the Packwright Tool Guide.'

"$run" "$prefix" reg add 'HKCU\Software\Wine' /v Version /d nt40 /f >/dev/null 2>&1 || { echo "cannot set the version"; exit 1; }
WINEPREFIX=$prefix wineserver -w

rm -rf "$work"
mkdir -p "$work"
cp "$program" "$work/Packwright.exe"
cd "$work" || exit 1
"$run" "$prefix" "$work/Packwright.exe" -File demo.qpk
code=$?
status=0
[ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; status=1; }
log="$work/temp/VexaInstallGen.log"
if [ ! -f "$log" ]; then
  echo "no log at $log"; ls -lR "$work"; status=1
elif ! printf '%s' "$expected" | cmp -s - "$log"; then
  echo "log differs:"; od -c "$log" | head; status=1
fi
exit $status
