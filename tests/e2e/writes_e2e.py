#!/usr/bin/env python3
"""End-to-end runs of how the Linux program writes an installer: kept permission bits, writeback
before the sync and the rename, and nothing left behind by a run killed at any moment.

    writes_e2e.py --host linux --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM ... CASE...

Each case runs twice: with the temporary folder on the target's file system (the finished file is
renamed into place) and, where /dev/shm is another file system, off it (the file is copied).
"""
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

import cli_e2e as base
from cli_e2e import Failure, check, equal

TRACED = "mkdir,rename,linkat,fsync,sync_file_range,unlink"


def ways(ws):
    """(label, TMPDIR) for each way the installer reaches the target folder."""
    yield "renamed", ws.temp
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK) and os.stat(shm).st_dev != os.stat(ws.root).st_dev:
        other = tempfile.mkdtemp(prefix="pw-e2e-tmp-", dir=shm)
        try:
            yield "copied", other
        finally:
            shutil.rmtree(other, ignore_errors=True)


def big_package(ws, mib):
    return ws.file(f"p/big{mib}.qpk", os.urandom(mib << 20))


def expect_big_installer(ws, path, package):
    """Too big for a listing of its bytes: the embedded package's size and digest, and its name."""
    with open(package, "rb") as source:
        data = source.read()
    installer = base.Installer(ws, path)
    equal(installer.package_digest(), (len(data), hashlib.sha256(data).hexdigest()), f"the package embedded in {path}")
    equal(installer.string(516, 1033), os.path.basename(package), "string 516")


def run(ws, temp, package, out, wrap=()):
    ws.temp = temp
    return ws.run("-File", package, "-TargetDir", out, wrap=wrap)


def leftovers(temp, out, installer):
    """Whatever a run left in the temporary folder and beside the installer."""
    left = [os.path.join(temp, name) for name in os.listdir(temp)]
    left += [os.path.join(out, name) for name in os.listdir(out) if name != installer]
    return sorted(left)


def umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def case_keeps_permission_bits(ws):
    """A replaced installer keeps its permission bits; a new one gets those of a new file."""
    package = ws.package()
    for way, temp in ways(ws):
        out = ws.folder(f"out-{way}")
        installer = os.path.join(out, "demo.exe")
        result = run(ws, temp, package, out)
        equal(result.returncode, 0, f"{way}: exit code of the first run")
        equal(stat.S_IMODE(os.stat(installer).st_mode), 0o666 & ~umask(), f"{way}: bits of a new installer")
        # Set-user and set-group id are not taken over: the new file is ours and would run as us.
        for mode, kept in ((0o600, 0o600), (0o751, 0o751), (0o444, 0o444), (0o6755, 0o755)):
            os.chmod(installer, mode)
            result = run(ws, temp, package, out)
            equal(result.returncode, 0, f"{way}: exit code over a {mode:o} installer")
            equal(stat.S_IMODE(os.stat(installer).st_mode), kept, f"{way}: bits of a replaced {mode:o} installer")
            base.expect_installer(ws, installer, package, base.all_languages("demo"), "1.0.0.0")
            equal(leftovers(temp, out, "demo.exe"), [], f"{way}: files left behind")


def case_takes_nothing_from_another_user(ws):
    """An installer planted by another user in a shared folder is replaced by one of ours, with no
    write for group or others; one of our own keeps its bits."""
    package = ws.package()
    for way, temp in ways(ws):
        drop = ws.folder(f"drop-{way}")
        os.chmod(drop, 0o1777)
        installer = os.path.join(drop, "app.exe")
        for owner, mode, kept in ((65534, 0o666, 0o666 & ~umask() & ~0o022), (65534, 0o600, 0o666 & ~umask() & ~0o022),
                                  (os.geteuid(), 0o640, 0o640), (os.geteuid(), 0o666, 0o666)):
            with open(installer, "wb") as planted:
                planted.write(b"planted")
            os.chmod(installer, mode)
            os.chown(installer, owner, owner)
            ws.temp = temp
            result = ws.run("-File", package, "-TargetDir", drop, "-Installer", "app.exe")
            label = f"{way}: over a {mode:o} installer of uid {owner}"
            equal(result.returncode, 0, f"{label}: exit code ({result.stderr!r})")
            info = os.stat(installer)
            equal(info.st_uid, os.geteuid(), f"{label}: owner")
            equal(stat.S_IMODE(info.st_mode), kept, f"{label}: bits")
            base.expect_installer(ws, installer, package, base.all_languages("demo"), "1.0.0.0")
            os.remove(installer)


def trace(ws, temp, package, out, extra=()):
    """Runs under strace; the traced calls in order, as (name, text of the call)."""
    log = os.path.join(ws.root, "trace.txt")
    result = run(ws, temp, package, out, wrap=["strace", "-o", log, "-e", "trace=" + TRACED, *extra])
    with open(log, encoding="utf-8", errors="replace") as source:
        calls = [(m.group(1), line) for line in source if (m := re.match(r"(\w+)\(", line))]
    os.remove(log)
    return result, calls


def final_rename(calls, installer):
    """Index of the rename that gives the installer its name."""
    found = [i for i, (name, line) in enumerate(calls) if name.startswith("rename") and
             line.rstrip().split(", ")[-1].startswith(f'"{installer}"')]
    check(found, f"no rename to {installer} in the trace")
    return found[-1]


def replacements(ws, mib):
    """For each way: (way, TMPDIR, package, target folder, installer), an earlier installer in place."""
    package = big_package(ws, mib)
    for way, temp in ways(ws):
        out = ws.folder(f"out-{way}")
        installer = os.path.join(out, f"big{mib}.exe")
        with open(installer, "wb") as old:
            old.write(b"an earlier installer")
        yield way, temp, package, out, installer


def case_writeback_order(ws):
    """Replacing an installer: writeback while the file is written, then fsync, then the rename."""
    for way, temp, package, out, installer in replacements(ws, 40):
        result, calls = trace(ws, temp, package, out)
        equal(result.returncode, 0, f"{way}: exit code")
        names = [name for name, _ in calls]
        at = final_rename(calls, installer)
        syncs = [i for i in range(at) if names[i] == "fsync"]
        check(syncs, f"{way}: no fsync before the rename: {names}")
        writebacks = [i for i in range(syncs[-1]) if names[i] == "sync_file_range"]
        check(len(writebacks) >= 4, f"{way}: writeback did not run while the 40 MiB were written: {names}")
        check("sync_file_range" not in names[syncs[-1]:at],
              f"{way}: writeback after the fsync: {names}")
        if way == "copied":
            check("linkat" in names[syncs[-1]:at], f"{way}: the unnamed copy got no name before the rename")
        expect_big_installer(ws, installer, package)


def kill_points(calls, temp, installer):
    """(label, syscall, occurrence) of the moments at which a run is killed."""
    wanted = {
        "making the private folder": lambda n, l: n == "mkdir" and "packwright-" in l,
        "stamping in the private folder": lambda n, l: n.startswith("rename") and "packwright-" in l,
        "writing the installer": lambda n, l: n == "sync_file_range",
        "syncing the installer": lambda n, l: n == "fsync",
        "naming the copy": lambda n, l: n == "linkat",
        "renaming it over the old installer": lambda n, l: n.startswith("rename") and f'"{installer}"' in l,
        "removing the private folder": lambda n, l: n == "unlink" and ".lock" in l,
    }
    points = []
    for label, test in wanted.items():
        for i, (name, line) in enumerate(calls):
            if test(name, line):
                points.append((label, name, sum(1 for other, _ in calls[:i + 1] if other == name)))
                break
    return points


def case_killed_runs_leave_nothing(ws):
    """A run killed at any of several moments leaves nothing once the next run has run."""
    for way, temp, package, out, installer in replacements(ws, 24):
        # Once beforehand, so that the traced run and the killed ones make the same calls (a first
        # run makes the folder for the log, say).
        equal(run(ws, temp, package, out).returncode, 0, f"{way}: exit code of the first run")
        _, calls = trace(ws, temp, package, out)
        points = kill_points(calls, temp, installer)
        check(len(points) >= (7 if way == "copied" else 6), f"{way}: moments found: {points}")
        for label, name, when in points:
            killed, _ = trace(ws, temp, package, out, extra=["-e", f"inject={name}:signal=KILL:when={when}"])
            equal(killed.returncode, -9, f"{way}, killed while {label}: the run was not killed")
            after = run(ws, temp, package, out)
            equal(after.returncode, 0, f"{way}, killed while {label}: exit code of the next run")
            equal(leftovers(temp, out, "big24.exe"), [], f"{way}, killed while {label}: left behind")
            expect_big_installer(ws, installer, package)


def case_stderr_escapes_controls(ws):
    """A path with a line feed and an escape cannot forge a line on standard error; the log keeps it."""
    path = "/nowhere/x\nWarning: forged\x1b[1A.qpk"
    result = ws.run("-File", path)
    entry = f'QPK file "{path}" does not exist.'
    base.expect_run(ws, result, 1, entry)
    shown = result.stderr.decode("utf-8")
    check(shown.startswith(base.shown(entry) + "\n"), f"standard error: {shown!r}")
    check(b"\nWarning" not in result.stderr and b"\x1b" not in result.stderr, "a control reached the terminal")


base.CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    sys.exit(base.main())
