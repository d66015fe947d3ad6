#!/bin/sh
# Shows the generator at work on the bundled example package: the command, the run log, what
# the installer carries, and the exit code.
set -e
cd "$(dirname "$0")/.."
bin=build/linux/bin
mkdir -p out
rm -f out/demo.exe
echo "\$ $bin/packwright -File examples/demo.qpk -TargetDir out"
set +e
"$bin/packwright" -File examples/demo.qpk -TargetDir out 2>/dev/null
code=$?
set -e
echo
echo "Run log ($bin/temp/VexaInstallGen.log, UTF-16LE shown as UTF-8):"
iconv -f UTF-16LE -t UTF-8 "$bin/temp/VexaInstallGen.log" | sed 's/\r$//; s/^/  /'
echo
if [ -f out/demo.exe ]; then
  echo "\$ $bin/pwinspect out/demo.exe"
  "$bin/pwinspect" out/demo.exe || true
  echo
fi
echo "exit code: $code"
