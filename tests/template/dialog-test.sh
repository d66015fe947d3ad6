#!/bin/sh
# The installer's window under wine on a virtual X display, driven by TemplateDriver: what it shows
# in each language (and the fallback to U.S. English), the folder picker, "/?", a write with
# progress into a new folder, replacing only after Yes, Cancel during the write, a failure, and
# "/extract" into a new folder without any window.
# Pictures of the window go to SHOTS (PNG). Expected texts spell other than ASCII as \uXXXX
# (see TemplateDriver).
# dialog-test.sh WINE_RUN PREFIX DRIVER TEMPLATE NAMED_TEMPLATE PLACEHOLDER GENERATOR WORKDIR SHOTS
set -u
wine_run=$1 prefix=$2 driver=$3 template=$4 named=$5 placeholder=$6 generator=$7 work=$8 shots=$9
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/gen" "$work/replace" "$work/taken/package.qpk" "$shots"
view=$work/prefix
sh "$(dirname "$wine_run")/wine-prefix-view.sh" "$wine_run" "$prefix" "$view" || exit 1
printf 'not a folder\n' > "$work/plainfile"
printf 'old contents\n' > "$work/replace/package.qpk"
# Some tens of MiB, so that the write takes long enough to be watched and stopped; the "%2" in its
# name must stay text in the messages that name it.
big=$work/big%2.qpk
head -c 50331648 /dev/urandom > "$big"
cp "$generator" "$template" "$work/gen/"

cat > "$work/cases" <<CASES
window|$(winpath "$template")|en_US.UTF-8|Application|&Install|Setup writes the package|$(winpath "$work/installer-window.bmp")|2
window|$(winpath "$named")|de_DE.UTF-8|Anwendung|&Installieren|Das Setup schreibt das Paket|$(winpath "$work/installer-de.bmp")|2
window|$(winpath "$named")|de_CH.UTF-8|Anwendung|&Installieren|Das Setup schreibt das Paket|2
window|$(winpath "$named")|es_ES.UTF-8|Aplicacion|&Instalar|escribe el paquete|2
window|$(winpath "$named")|fr_FR.UTF-8|Logiciel|&Installer|le paquet|2
window|$(winpath "$named")|it_IT.UTF-8|Applicazione|&Installa|il pacchetto|2
window|$(winpath "$named")|ja_JP.UTF-8|Apuri|\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb(&I)|\u30d1\u30c3\u30b1\u30fc\u30b8|2
window|$(winpath "$named")|zh_CN.UTF-8|Yingyong|\u5b89\u88c5(&I)|\u7a0b\u5e8f\u5305|2
window|$(winpath "$named")|pt_BR.UTF-8|Application|&Install|Setup writes the package|2
picker|$(winpath "$template")|en_US.UTF-8|Choose the folder for Application|2
usage|$(winpath "$template")|en_US.UTF-8|/extract FOLDER|0
install|$(winpath "$work/big.exe")|en_US.UTF-8|$(winpath "$work/new/deeper")|$(winpath "$work/installer-writing.bmp")|$(winpath "$work/installer-done.bmp")|0
replace|$(winpath "$template")|en_US.UTF-8|$(winpath "$work/replace")|0
stop|$(winpath "$work/big.exe")|en_US.UTF-8|$(winpath "$work/stopped/inner")|2
fail|$(winpath "$template")|en_US.UTF-8|$(winpath "$work/plainfile/sub")|1
fail|$(winpath "$template")|en_US.UTF-8|$(winpath "$work/taken")|1
extract|$(winpath "$work/big.exe")|en_US.UTF-8|$(winpath "$work/extracted/new")|0
extract|$(winpath "$template")|en_US.UTF-8|$(winpath "$work/plainfile/sub")|1
CASES

xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  wine_run=$1 view=$2 driver=$3 work=$4 big=$5 failures=0
  winpath() { printf "Z:%s" "$1" | tr / "\\\\"; }
  # No window manager: wine draws the frames itself, so the pictures show the caption.
  "$wine_run" "$view" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  "$wine_run" "$view" "$work/gen/Packwright.exe" -File "$(winpath "$big")" -TargetDir "$(winpath "$work")" \
    -Installer big -Display Notes >/dev/null 2>&1 || { echo "FAIL: the generator made no installer"; exit 1; }
  while IFS="|" read -r mode program language rest; do
    printf "%s\n" "-- $mode, $language, $rest"
    old_ifs=$IFS IFS="|"
    # shellcheck disable=SC2086
    set -- $rest
    IFS=$old_ifs
    LANG=$language LC_ALL=$language "$wine_run" "$view" "$driver" "$mode" "$program" "$@" </dev/null ||
      failures=$((failures + 1))
  done < "$work/cases"
  WINEPREFIX="$view" wineserver -k
  exit $failures' sh "$wine_run" "$view" "$driver" "$work" "$big"
failures=$?

cmp -s "$big" "$work/new/deeper/big%2.qpk" || fail "install: the package written differs from the one embedded"
[ "$(ls "$work/new/deeper")" = "big%2.qpk" ] || fail "install: stray files: $(ls "$work/new/deeper")"
cmp -s "$placeholder" "$work/replace/package.qpk" || fail "replace: the file was not replaced after Yes"
cmp -s "$big" "$work/extracted/new/big%2.qpk" || fail "extract: the package written differs from the one embedded"
[ ! -e "$work/stopped" ] || fail "stop: the write left something behind: $(find "$work/stopped")"
[ -z "$(find "$work" -name '*.part')" ] || fail "a partial file was left: $(find "$work" -name '*.part')"
[ "$(cat "$work/plainfile")" = "not a folder" ] || fail "fail: the file in the way was changed"
[ -d "$work/taken/package.qpk" ] && [ "$(ls -A "$work/taken")" = "package.qpk" ] ||
  fail "fail: a folder of the package's name was touched"

for bmp in "$work"/*.bmp; do
  [ -f "$bmp" ] && convert "$bmp" "$shots/$(basename "${bmp%.bmp}").png"
done
[ "$failures" -eq 0 ] && echo "template window: all cases passed"
[ "$failures" -eq 0 ]
