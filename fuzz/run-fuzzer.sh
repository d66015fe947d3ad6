#!/bin/sh
# run-fuzzer.sh FUZZER WORKDIR RUNS SEED_FOLDER... [-OPTION...]
# One reproducible fuzz run: a fixed seed and number of runs over copies of the seed folders' files,
# from an empty working corpus. The run must not depend on the machine: no address randomisation
# (compared pointers feed the mutations), an empty environment and short relative paths (the stack's
# addresses), seeds in name order (equal sizes run in the order given), no corpus reloads (the clock).
# New inputs and crash artifacts stay under WORKDIR, never in the committed corpus.
set -e
fuzzer=$(readlink -f "$1")
work=$2
runs=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
options=""
folder=0
for argument in "$@"; do
  case $argument in
    -*) options="$options $argument" ;;
    *)
      folder=$((folder + 1))
      for file in "$argument"/*; do
        if [ -f "$file" ]; then cp "$file" "$work/seeds/$folder-$(basename "$file")"; fi
      done
      ;;
  esac
done
ln -s "$fuzzer" "$work/fuzzer"
cd "$work"
seeds=$(LC_ALL=C ls seeds | sed 's|^|seeds/|' | paste -sd, -)
fixed=""
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed="setarch $(uname -m) -R"; fi
echo "artifacts go to $(pwd)/artifacts"
# $options and $fixed are split into words on purpose.
exec env -i PATH=/usr/local/bin:/usr/bin:/bin $fixed ./fuzzer -seed=1 -runs="$runs" -reload=0 -max_len=65536 \
  -rss_limit_mb=2048 -timeout=10 -artifact_prefix=artifacts/ ${seeds:+-seed_inputs=$seeds} $options corpus
