#!/bin/sh
# Shows the generator at work on the bundled example package.
set -e
cd "$(dirname "$0")/.."
bin=build/linux/bin
echo "\$ $bin/packwright -File examples/demo.qpk -TargetDir out"
mkdir -p out
set +e
"$bin/packwright" -File examples/demo.qpk -TargetDir out
code=$?
set -e
echo "exit code: $code"
