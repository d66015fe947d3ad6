#!/bin/sh
# old-windows-check.sh WINE-RUN PREFIX PROGRAM WORK-FOLDER TEST-PROGRAM
# Starts a copy of the program with arguments on a wine prefix that reports Windows NT 4.0: it must
# end with code 1 and leave exactly message 618, 8-bit, no line end, in temp\VexaInstallGen.log
# beside itself. Then the generator's own check on NT 4.0 and on Windows 2000 SP4, the oldest
# system it accepts.
run=$1 prefix=$2 program=$3 work=$4 tests=$5

set_version() {
  "$run" "$prefix" reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1 || { echo "cannot set $1"; exit 1; }
  WINEPREFIX=$prefix wineserver -w
}

version_test() {
  PACKWRIGHT_EXPECT_WINDOWS=$1 "$run" "$prefix" "$tests" --gtest_filter=GeneratorBaseWindows.VersionOfTheRunningSystem \
    >"$work/version-$1.txt" 2>&1
  if [ $? -ne 0 ] || ! grep -q '\[  PASSED  \] 1 test' "$work/version-$1.txt"; then
    echo "version check on $2 failed:"; cat "$work/version-$1.txt"; status=1
  fi
}
expected='Packwright does not run on this version of Windows. Please use a computer with a supported operating system. For a list of supported operating systems see the Packwright Tool Guide.'

set_version nt40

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

version_test old "Windows NT 4.0"
set_version win2k
version_test supported "Windows 2000"
exit $status
