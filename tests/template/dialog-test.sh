#!/bin/sh
# The template's dialog mode under wine on a virtual X display: the question shows the display
# name of the user's language (a template naming it per language, and languages without a name of
# their own), the version and the package; Cancel, in the question or the folder browser, ends
# the program with exit code 2 and writes nothing.
# dialog-test.sh WINE_RUN PREFIX DRIVER TEMPLATE NAMED_TEMPLATE WORKDIR
set -u
wine_run=$1 prefix=$2 driver=$3 template=$4 named=$5 work=$6
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
rm -rf "$work"
mkdir -p "$work"
view=$work/prefix
sh "$(dirname "$wine_run")/wine-prefix-view.sh" "$wine_run" "$prefix" "$view" || exit 1
cat > "$work/cases" <<CASES
cancel|$(winpath "$template")|en_US.UTF-8|Application
browse|$(winpath "$template")|de_DE.UTF-8|Application
cancel|$(winpath "$named")|de_DE.UTF-8|Anwendung
cancel|$(winpath "$named")|de_CH.UTF-8|Anwendung
cancel|$(winpath "$named")|es_ES.UTF-8|Aplicacion
cancel|$(winpath "$named")|ja_JP.UTF-8|Apuri
cancel|$(winpath "$named")|zh_CN.UTF-8|Yingyong
cancel|$(winpath "$named")|pt_BR.UTF-8|Application
CASES
xvfb-run -a -n 140 -s "-screen 0 800x600x24" sh -c '
  wine_run=$1 view=$2 driver=$3 cases=$4 failures=0
  while IFS="|" read -r mode program language caption; do
    echo "-- $mode, $language"
    LANG=$language LC_ALL=$language "$wine_run" "$view" "$driver" "$mode" "$program" "$caption" </dev/null ||
      failures=$((failures + 1))
  done < "$cases"
  WINEPREFIX="$view" wineserver -k
  exit $failures' sh "$wine_run" "$view" "$driver" "$work/cases"
code=$?
[ -z "$(find "$(dirname "$template")" -name '*.part')" ] || { echo "FAIL: a partial file was left"; code=1; }
exit $code
