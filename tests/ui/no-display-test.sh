#!/bin/sh
# A start without arguments and without a display: one line on standard error, exit code 1,
# and no settings file written; the same when a display is named but cannot be opened.
# no-display-test.sh PROGRAM SCRATCH_FOLDER [DIALOG_MODULE]
# With the dialog module beside the program, the line must be the toolkit's, not a load failure.
program=$1 scratch=$2 module=${3:-}
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cp "$program" "$scratch/packwright" || exit 1
[ -z "$module" ] || cp "$module" "$scratch/" || exit 1
fail() { echo "no-display-test ($1): $2" >&2; cat "$scratch/err" >&2; exit 1; }
# No display at all; an X display with no server behind it; a platform that does not exist.
for setting in "" "DISPLAY=:64999" "QT_QPA_PLATFORM=no-such-platform"; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $setting "$scratch/packwright" >"$scratch/out" 2>"$scratch/err"
  rc=$?
  [ "$rc" -eq 1 ] || fail "${setting:-nothing set}" "exit code $rc, expected 1"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "${setting:-nothing set}" "expected exactly one line on standard error"
  [ -s "$scratch/out" ] && fail "${setting:-nothing set}" "unexpected standard output"
  [ -e "$scratch/GenSettings.xml" ] && fail "${setting:-nothing set}" "GenSettings.xml was written"
  if [ -n "$module" ] && ! grep -q "display for the dialog" "$scratch/err"; then
    fail "${setting:-nothing set}" "expected the toolkit's refusal"
  fi
  echo "${setting:-nothing set}: one line, exit code 1: $(cat "$scratch/err")"
done
exit 0
