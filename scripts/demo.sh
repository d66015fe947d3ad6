#!/bin/sh
# Shows the generator at work on the bundled example package: the command with its own messages,
# the exit code, and what the installer carries.
set -e
cd "$(dirname "$0")/.."
bin=build/linux/bin
mkdir -p out
rm -f out/demo.exe
echo "\$ $bin/packwright -File examples/demo.qpk -TargetDir out"
set +e
"$bin/packwright" -File examples/demo.qpk -TargetDir out
code=$?
set -e
echo "\$ echo \$?"
echo "$code"
echo "(the run log holds the same messages as UTF-16LE: $bin/temp/VexaInstallGen.log)"
if [ -f out/demo.exe ]; then
  echo
  echo "\$ $bin/pwinspect out/demo.exe"
  "$bin/pwinspect" out/demo.exe || true
fi
exit "$code"
