#!/bin/sh
# A start without arguments and without a display: one line on standard error, exit code 1,
# and no settings file written. no-display-test.sh PROGRAM SCRATCH_FOLDER
program=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cp "$program" "$scratch/packwright" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/packwright" >"$scratch/out" 2>"$scratch/err"
rc=$?
fail() { echo "no-display-test: $1" >&2; cat "$scratch/err" >&2; exit 1; }
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "expected exactly one line on standard error"
[ -s "$scratch/out" ] && fail "unexpected standard output"
[ -e "$scratch/GenSettings.xml" ] && fail "GenSettings.xml was written"
echo "one line, exit code 1: $(cat "$scratch/err")"
exit 0
