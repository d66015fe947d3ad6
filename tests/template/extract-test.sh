#!/bin/sh
# Proves the template's silent mode through the Windows loader under wine: "/extract DIR" writes
# the embedded package under string 516 and exits 0, creating DIR when it is missing; every refused
# case exits 1 and writes nothing.
# extract-test.sh WINE_RUN PREFIX TEMPLATE PACKAGE WORKDIR [PARENT_NAME_TEMPLATE DRIVE_NAME_TEMPLATE]
set -u
wine_run=$1 prefix=$2 template=$3 package=$4 work=$5
parent_variant=${6:-} drive_variant=${7:-}
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
run() { "$wine_run" "$prefix" "$@" >/dev/null 2>&1; echo $?; }
expect_code() {  # expect_code CASE WANTED GOT
  [ "$2" = "$3" ] || fail "$1: exit code $3, expected $2"
}

rm -rf "$work"
mkdir -p "$work/out" "$work/replace" "$work/ro" "$work/nested/inner"
printf 'old contents\n' > "$work/replace/package.qpk"
printf 'keep\n' > "$work/ro/package.qpk"
printf 'not a folder\n' > "$work/plainfile"

# A folder that receives the package.
code=$(run "$template" /extract "$(winpath "$work/out")")
expect_code "plain folder" 0 "$code"
cmp -s "$package" "$work/out/package.qpk" || fail "plain folder: package bytes differ from the placeholder"
[ -z "$(ls "$work/out" | grep -v '^package.qpk$')" ] || fail "plain folder: stray files: $(ls "$work/out")"

# The switch in another case, a trailing backslash, and an existing file that is replaced.
code=$(run "$template" /EXTRACT "$(winpath "$work/replace")\\")
expect_code "existing file" 0 "$code"
cmp -s "$package" "$work/replace/package.qpk" || fail "existing file: not replaced by the package"

# A folder that does not exist yet, two levels deep.
code=$(run "$template" /extract "$(winpath "$work/new/deeper")")
expect_code "missing folder" 0 "$code"
cmp -s "$package" "$work/new/deeper/package.qpk" || fail "missing folder: package not written there"
[ "$(ls "$work/new/deeper")" = "package.qpk" ] || fail "missing folder: stray files: $(ls "$work/new/deeper")"

# Refused: each line is CASE|ARGUMENTS, all exit 1 and leave the work folder as it was.
before=$(find "$work" | sort)
while IFS='|' read -r name a1 a2; do
  [ -n "$name" ] || continue
  if [ -n "$a2" ]; then code=$(run "$template" "$a1" "$a2"); else code=$(run "$template" "$a1"); fi
  expect_code "$name" 1 "$code"
done <<CASES
folder is a file|/extract|$(winpath "$work/plainfile")
folder under a file|/extract|$(winpath "$work/plainfile/sub/folder")
switch without folder|/extract|
unknown switch|/install|$(winpath "$work/out")
CASES
[ "$(find "$work" | sort)" = "$before" ] || fail "refused cases changed the work folder"

# Package names that would leave the chosen folder are refused.
if [ -n "$parent_variant" ]; then
  code=$(run "$parent_variant" /extract "$(winpath "$work/nested/inner")")
  expect_code "name with parent folder" 1 "$code"
  [ ! -e "$work/nested/escaped.qpk" ] || fail "name with parent folder: wrote outside the folder"
  code=$(run "$drive_variant" /extract "$(winpath "$work/nested/inner")")
  expect_code "drive-relative name" 1 "$code"
  [ -z "$(find "$work/nested" -name '*escaped*')" ] || fail "drive-relative name: wrote a file"
fi

# A write-protected folder: exit 1, the file there untouched. The wineserver opens the files, so
# it must run inside the mount namespace too: a prefix of its own (links into the real one)
# makes wine start a new server there.
view=$work/prefix-view
sh "$(dirname "$wine_run")/wine-prefix-view.sh" "$wine_run" "$prefix" "$view"
if unshare -m sh -c "mount --bind '$work/ro' '$work/ro' && mount -o remount,ro,bind '$work/ro' &&
    { '$wine_run' '$view' '$template' /extract '$(winpath "$work/ro")' >/dev/null 2>&1; echo \$? > '$work/ro-code'; } &&
    WINEPREFIX='$view' wineserver -k" 2>/dev/null && [ -f "$work/ro-code" ]; then
  expect_code "write-protected folder" 1 "$(cat "$work/ro-code")"
  [ "$(cat "$work/ro/package.qpk")" = "keep" ] || fail "write-protected folder: file changed"
  [ "$(ls "$work/ro")" = "package.qpk" ] || fail "write-protected folder: stray files: $(ls "$work/ro")"
else
  echo "note: no mount namespace here; write-protected case not run"
fi

[ "$failures" -eq 0 ] && echo "template extract: all cases passed"
[ "$failures" -eq 0 ]
