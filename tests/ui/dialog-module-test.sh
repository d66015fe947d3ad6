#!/bin/sh
# The Linux dialog is a module loaded only when the dialog starts.
# dialog-module-test.sh PROGRAM DIALOG_MODULE TEMPLATE SCRATCH_FOLDER
# - Unattended runs, with the module beside the program, load no Qt library and not the module,
#   while a start without arguments does load them (so the check can see them); the same from a
#   folder whose name is no UTF-8.
# - A module that is missing or cannot be loaded, also one offered by the current directory or
#   the library search path only: one line naming the module and the loader's reason, exit 1,
#   nothing written.
program=$1 module=$2 template=$3 scratch=$4
name=$(basename "$module")
odd=$(printf 'with\377')
rm -rf "$scratch" && mkdir -p "$scratch/with" "$scratch/$odd" "$scratch/without" "$scratch/elsewhere" "$scratch/out" || exit 1
cp "$program" "$template" "$module" "$scratch/with/" || exit 1
cp "$program" "$template" "$module" "$scratch/$odd/" || exit 1
cp "$program" "$template" "$scratch/without/" || exit 1
cp "$module" "$scratch/elsewhere/" || exit 1
head -c 1024 /dev/urandom >"$scratch/small.qpk"
failed=0
fail() { echo "dialog-module-test ($1): $2" >&2; [ -f "$scratch/err" ] && cat "$scratch/err" >&2; failed=1; }
# No display, so that a wrongly working load can only refuse, never open a window.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

readelf -d "$program" | grep NEEDED | grep -i qt && fail "links" "the program needs a Qt library"

# case|arguments: which libraries each start loads, as the dynamic loader lists them.
# Both folders: the program finds its module by its folder's own bytes.
for folder in with "$odd"; do
tag=utf-8; [ "$folder" = with ] || tag=not-utf-8
while IFS='|' read -r case arguments; do
  [ -n "$case" ] || continue
  rm -rf "$scratch/out"/*
  # shellcheck disable=SC2086
  (cd "$scratch" && run LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/libs-$case" "$scratch/$folder/packwright" $arguments \
    >/dev/null 2>"$scratch/err")
  # Byte-wise, so that a folder name that is no UTF-8 still matches.
  loaded=$(cat "$scratch/libs-$case".* | LC_ALL=C grep -a -o "calling init: [^ ]*" | LC_ALL=C sort -u)
  rm -f "$scratch/libs-$case".*
  [ -n "$loaded" ] || { fail "$tag/$case" "the loader listed nothing"; continue; }
  case $case in
    dialog)
      echo "$loaded" | LC_ALL=C grep -a -q "/$name" || fail "$tag/$case" "the module was not loaded"
      echo "$loaded" | LC_ALL=C grep -a -q "libQt6Widgets" || fail "$tag/$case" "Qt Widgets was not loaded" ;;
    *)
      echo "$loaded" | LC_ALL=C grep -a -i -e "libqt" -e "/$name" && fail "$tag/$case" "an unattended run loaded Qt or the module" ;;
  esac
  [ "$case" = build ] && [ ! -f "$scratch/out/small.exe" ] && fail "$tag/$case" "no installer written"
  echo "$tag/$case: $(echo "$loaded" | wc -l) libraries initialised"
done <<EOF2
build|-File $scratch/small.qpk -TargetDir $scratch/out
bad-switch|-Bogus
missing-package|-File $scratch/none.qpk -TargetDir $scratch/out
dialog|
EOF2
done

printf 'not a library\n' >"$scratch/broken.so"
# A real library without the entry point: the first one the program itself uses.
other=$(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// {print $3; exit}')
# case|module file beside the program (empty: none)|extra environment|expected reason
# Every start runs in a folder that holds the real module, which must not be taken from there.
while IFS='|' read -r case beside environment reason; do
  [ -n "$case" ] || continue
  rm -f "$scratch/without/$name" "$scratch/without/GenSettings.xml"
  [ -z "$beside" ] || cp "$beside" "$scratch/without/$name"
  # shellcheck disable=SC2086
  (cd "$scratch/elsewhere" && run $environment "$scratch/without/packwright" >"$scratch/out.txt" 2>"$scratch/err")
  rc=$?
  [ "$rc" -eq 1 ] || fail "$case" "exit code $rc, expected 1"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$case" "expected exactly one line on standard error"
  grep -F -q "cannot load the dialog module $name ($scratch/without/$name: $reason" "$scratch/err" ||
    fail "$case" "the line does not name the module and the reason"
  [ -s "$scratch/out.txt" ] && fail "$case" "unexpected standard output"
  [ -e "$scratch/without/GenSettings.xml" ] && fail "$case" "GenSettings.xml was written"
  echo "$case: $(cat "$scratch/err")"
done <<EOF2
missing-one-in-current-directory|||cannot open shared object file
missing-one-on-search-path||LD_LIBRARY_PATH=$scratch/elsewhere|cannot open shared object file
not-a-library|$scratch/broken.so||file too short
no-entry-point|$other||undefined symbol: PackwrightDialogUserInterface
EOF2
exit $failed
