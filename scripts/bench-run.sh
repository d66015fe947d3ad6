#!/bin/sh
# Whole-process benchmark: one unattended build of a big package, timed against cp of the same
# package in the same run, with the build's peak memory.
# Targets: wall time within 1.5x the copy; peak memory at most package + 64 MiB; replacing an
# existing installer ("replace") within 1.15x of cp followed by a sync of the copy.
# Environment: BUILD_DIR (build/linux), PACKWRIGHT (the program), BENCH_DIR (work folder),
# BENCH_SIZES_MIB ("64 512"), BENCH_REPLACE_MIB (512), BENCH_RUNS (3; the best run of each counts),
# BENCH_TMPDIR (the program's temporary folder; default on the target's disk, another file system
# forces the copy).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
program=${PACKWRIGHT:-$build/bin/packwright}
work=${BENCH_DIR:-$build/bench-run}
sizes=${BENCH_SIZES_MIB:-"64 512"}
runs=${BENCH_RUNS:-3}

# Runs a command and prints "seconds peak-kib" of it (peak resident memory of the child).
measure() {
  python3 - "$@" <<'EOF'
import os, sys, time
start = time.monotonic()
pid = os.fork()
if pid == 0:
    fd = os.open(os.devnull, os.O_WRONLY)
    os.dup2(fd, 1)
    os.dup2(fd, 2)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
elapsed = time.monotonic() - start
code = os.waitstatus_to_exitcode(status)
if code not in (0, 2):
    sys.stderr.write("bench-run: %s exited with %d\n" % (sys.argv[1], code))
    sys.exit(1)
print("%.3f %d" % (elapsed, usage.ru_maxrss))
EOF
}

template=""
for candidate in "$(dirname "$program")/PackageInstaller.exe" "$build/template/PackageInstaller.exe" \
                 "$build/tests/generator/fixtures/full/PackageInstaller.exe"; do
  if [ -f "$candidate" ]; then template=$candidate; break; fi
done
[ -n "$template" ] || { echo "bench-run: no PackageInstaller.exe; build first (make linux)"; exit 1; }

rm -rf "$work"
mkdir -p "$work/app" "$work/out" "$work/tmp"
trap 'rm -rf "$work"' EXIT INT TERM
# The program looks for its template beside itself and writes its settings and log there too,
# so it runs from a folder of its own. Its temporary copy goes to the same disk as the target.
export TMPDIR="${BENCH_TMPDIR:-$work/tmp}"
cp "$template" "$work/app/PackageInstaller.exe"

# Time the program itself; the builder alone only when the program is missing or its probe run
# writes no installer (a build without a working program still gets figures).
mode=program
if [ -x "$program" ]; then
  cp "$program" "$work/app/packwright"
  head -c 1000 /dev/urandom >"$work/probe.qpk"
  "$work/app/packwright" -File "$work/probe.qpk" -TargetDir "$work/out" >/dev/null 2>&1 || true
  [ -f "$work/out/probe.exe" ] || mode=builder
else
  mode=builder
fi
if [ "$mode" = builder ]; then
  [ -x "$build/bin/stamp_bench" ] || { echo "bench-run: neither $program nor stamp_bench runs"; exit 1; }
  echo "bench-run: $program wrote no installer for a probe package; timing the builder alone (stamp_bench --builder)"
fi

run_build() {  # package path
  name=$(basename "$1" .qpk)
  if [ "$mode" = program ]; then
    measure "$work/app/packwright" -File "$1" -TargetDir "$work/out"
  else
    measure "$build/bin/stamp_bench" --builder "$work/app" "$1" "$work/out" "$name.exe"
  fi
}

printf '%-9s %9s %9s %7s %11s %11s  %s\n' size cp_s build_s ratio peak_MiB limit_MiB verdict
status=0
for mib in $sizes; do
  package="$work/big$mib.qpk"
  head -c "$((mib * 1024 * 1024))" /dev/urandom >"$package"
  best_copy="" best_build="" peak=0
  i=0
  while [ "$i" -lt "$runs" ]; do
    rm -f "$work/out/copy.bin" "$work/out/big$mib.exe"
    set -- $(measure cp "$package" "$work/out/copy.bin")
    copy=$1
    set -- $(run_build "$package")
    built=$1
    [ "$2" -gt "$peak" ] && peak=$2
    best_copy=$(python3 -c "print(min(float(x) for x in '$copy ${best_copy:-$copy}'.split()))")
    best_build=$(python3 -c "print(min(float(x) for x in '$built ${best_build:-$built}'.split()))")
    i=$((i + 1))
  done
  [ -f "$work/out/big$mib.exe" ] || { echo "bench-run: no installer written for $mib MiB"; exit 1; }
  python3 - "$mib" "$best_copy" "$best_build" "$peak" <<'EOF' || status=1
import sys
mib, copy, built, peak_kib = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
ratio = built / copy if copy > 0 else float("inf")
peak, limit = peak_kib / 1024, mib + 64
ok = ratio <= 1.5 and peak <= limit
print("%-9s %9.3f %9.3f %6.2fx %11.1f %11d  %s" % ("%d MiB" % mib, copy, built, ratio, peak, limit,
      "ok" if ok else "MISSES TARGET"))
sys.exit(0 if ok else 1)
EOF
  rm -f "$package" "$work/out/copy.bin" "$work/out/big$mib.exe"
done

# Replacing an installer that is already there: the new one must be on the disk before it takes the
# old one's name, so the yardstick is cp over an earlier copy followed by a sync of the copy.
mib=${BENCH_REPLACE_MIB:-512}
package="$work/big$mib.qpk"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$package"
run_build "$package" >/dev/null
cp "$package" "$work/out/copy.bin"
# Both start from files on the disk, not from writeback of their own set-up still running.
sync "$package" "$work/out/copy.bin" "$work/out/big$mib.exe"
best_copy="" best_build=""
i=0
while [ "$i" -lt "$runs" ]; do
  set -- $(measure sh -c 'cp "$1" "$2" && sync "$2"' sh "$package" "$work/out/copy.bin")
  copy=$1
  set -- $(run_build "$package")
  built=$1
  best_copy=$(python3 -c "print(min(float(x) for x in '$copy ${best_copy:-$copy}'.split()))")
  best_build=$(python3 -c "print(min(float(x) for x in '$built ${best_build:-$built}'.split()))")
  i=$((i + 1))
done
printf '%-9s %9s %9s %7s\n' replace cp+sync_s build_s ratio
python3 - "$mib" "$best_copy" "$best_build" <<'EOF' || status=1
import sys
mib, copy, built = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
ratio = built / copy if copy > 0 else float("inf")
print("%-9s %9.3f %9.3f %6.2fx  %s" % ("%d MiB" % mib, copy, built, ratio, "ok" if ratio <= 1.15 else "MISSES TARGET"))
sys.exit(0 if ratio <= 1.15 else 1)
EOF
rm -f "$package" "$work/out/copy.bin" "$work/out/big$mib.exe"
exit $status
