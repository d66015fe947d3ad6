#!/bin/sh
# Stamping against a plain copy: 1, 64 and 512 MiB packages into the template, as the pipeline does.
set -e
cd "$(dirname "$0")/.."
bin=build/linux/bin
work=${BENCH_DIR:-build/linux/bench-work}
mkdir -p "$work"
echo "template: $bin/PackageInstaller.exe, icon: build/linux/icons/installer.ico, work folder: $work"
"$bin/stamp_bench" "$bin/PackageInstaller.exe" build/linux/icons/installer.ico "$work" ${BENCH_SIZES:-1 64 512}
