#!/usr/bin/env python3
"""Standard streams and stop signals of the Linux program: a standard error nobody reads, closed
standard streams, SIGTERM and its kin in the middle of a build, what a killed save leaves behind, and
text that would steer the terminal.

Uses the workspaces and checks of cli_e2e.py; takes the same options.

    streams_e2e.py --host linux --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM ... CASE...
"""
import fcntl
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import check, equal, expect_installer, expect_run, all_languages, success, warning  # noqa: E402
from progress_e2e import big_package, slowed  # noqa: E402

BAD_VERSION = warning("Invalid version format. The version should be 4 integers each between 0 and 65535 "
                      "which are dot-separated (i.e. 1.0.0.3).")


def run_with_stderr(ws, arguments, stderr, wrap=()):
    process = subprocess.Popen(list(wrap) + [ws.program] + list(arguments), cwd=ws.root,
                               env=dict(os.environ, TMPDIR=ws.temp), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    return process


def case_unread_stderr_does_not_stop_the_build(ws):
    """Standard error a pipe whose reader is gone: the installer is built, exit 0 or 2, the log whole."""
    for label, extra, code, entries in [
        ("success alone", [], 0, []),
        ("a warning first", ["-Version", "1.2", "-Force"], 2, [BAD_VERSION]),
    ]:
        package = ws.package(f"p/{label.replace(' ', '-')}/demo.qpk")
        reader, writer = os.pipe()
        os.close(reader)  # every write to the pipe now fails with EPIPE (or raises SIGPIPE)
        try:
            process = run_with_stderr(ws, ["-File", package] + extra, writer)
        finally:
            os.close(writer)
        equal(process.wait(timeout=180), code, f"{label}: exit code")
        finished = success(os.path.dirname(package), "demo.exe")
        equal(ws.log(), cli_e2e.log_bytes(*entries, finished), f"{label}: run log")
        expect_installer(ws, os.path.join(os.path.dirname(package), "demo.exe"), package, all_languages("demo"),
                         "1.0.0.0")


def case_reader_that_leaves_after_one_line(ws):
    """`2>&1 | head -1` with warnings: head shows the first, the run still ends with 2 and its installer."""
    package = ws.package()
    shell = '"$0" "$@" 2>&1 | head -1; exit "${PIPESTATUS[0]}"'
    completed = subprocess.run(["bash", "-c", shell, ws.program, "-File", package, "-Version", "1.2", "-Force"],
                               cwd=ws.root, env=dict(os.environ, TMPDIR=ws.temp),
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    equal(completed.returncode, 2, f"exit code ({completed.stderr!r})")
    equal(completed.stdout.decode("utf-8"), BAD_VERSION + "\n", "what head showed")
    finished = success(os.path.dirname(package), "demo.exe")
    equal(ws.log(), cli_e2e.log_bytes(BAD_VERSION, finished), "run log")
    check(os.path.exists(os.path.join(os.path.dirname(package), "demo.exe")), "no installer")


def case_closed_standard_streams(ws):
    """Closed standard streams: nothing lands in the files the run opens, and the run works."""
    for label, closing in [("standard error", "2>&-"), ("all three", "0<&- 1>&- 2>&-")]:
        package = ws.package(f"p/{label.replace(' ', '-')}/demo.qpk")
        completed = subprocess.run(["bash", "-c", f'exec "$0" "$@" {closing}', ws.program, "-File", package,
                                    "-Version", "1.2", "-Force"], cwd=ws.root,
                                   env=dict(os.environ, TMPDIR=ws.temp), capture_output=True, timeout=180)
        equal(completed.returncode, 2, f"{label}: exit code")
        finished = success(os.path.dirname(package), "demo.exe")
        equal(ws.log(), cli_e2e.log_bytes(BAD_VERSION, finished), f"{label}: run log")
        locks = [name for name in os.listdir(ws.bin) if name.endswith(".lock")]
        check(locks, f"{label}: no lock file in {os.listdir(ws.bin)}")
        for name in locks:
            equal(os.path.getsize(os.path.join(ws.bin, name)), 0, f"{label}: size of {name}")
        expect_installer(ws, os.path.join(os.path.dirname(package), "demo.exe"), package, all_languages("demo"),
                         "1.0.0.0")


def traced_child(tracer, program):
    """The program strace started (strace also forks short-lived children of its own to probe ptrace)."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        with open(f"/proc/{tracer.pid}/task/{tracer.pid}/children") as listing:
            children = listing.read().split()
        for child in children:
            try:
                with open(f"/proc/{child}/cmdline", "rb") as command:
                    if command.read().split(b"\0")[0] == os.fsencode(program):
                        return int(child)
            except FileNotFoundError:
                pass
        time.sleep(0.05)
    raise cli_e2e.Failure("strace started no program")


def wait_for_private_file(ws):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for name in os.listdir(ws.temp):
            folder = os.path.join(ws.temp, name)
            if os.path.isdir(folder) and any(os.path.getsize(os.path.join(folder, f)) > 0 for f in os.listdir(folder)):
                return
        time.sleep(0.05)
    raise cli_e2e.Failure(f"no file in a private folder: {os.listdir(ws.temp)}")


def case_stop_signal_removes_the_private_folder(ws):
    """SIGTERM, SIGINT or SIGHUP while the package is read: exit 1, no private folder, no staged copy."""
    package = big_package(ws, 6)
    out = ws.folder("out")
    first = ws.run("-File", package, "-TargetDir", out)
    equal(first.returncode, 0, f"first build ({first.stderr!r})")
    for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        tracer = run_with_stderr(ws, ["-File", package, "-TargetDir", out, "-Force"], subprocess.DEVNULL,
                                 wrap=slowed(package, 40))
        try:
            child = traced_child(tracer, ws.program)
            wait_for_private_file(ws)
            os.kill(child, stop)
            code = tracer.wait(timeout=60)
        finally:
            if tracer.poll() is None:
                tracer.kill()
                tracer.wait()
        equal(code, 1, f"{stop.name}: exit code")
        equal(os.listdir(ws.temp), [], f"{stop.name}: the temporary folder")
        equal(os.listdir(out), ["big6.exe"], f"{stop.name}: the target folder")


def case_killed_save_is_swept(ws):
    """A settings file a dead run left half-saved goes with the next run; a live run's stays."""
    stale = ws.file("bin/.GenSettings.xml.483920117.tmp", "<half")
    keep = ws.file("bin/.GenSettings.xml.tmp", "not a name the program gives")
    package = ws.package()
    marker = open(os.path.join(ws.bin, "PIGeneratorMutex.lock"), "a")
    fcntl.flock(marker, fcntl.LOCK_EX)  # a run that lives and may be saving
    held = ws.run("-File", package)
    equal(held.returncode, 1, f"exit code while another run holds the marker ({held.stderr!r})")
    check(os.path.exists(stale), "a live run's save was removed")
    marker.close()
    result = ws.run("-File", package)
    expect_run(ws, result, 0, success(os.path.dirname(package), "demo.exe"))
    check(not os.path.exists(stale), "the dead run's save is still there")
    check(os.path.exists(keep), "a file of another name was removed")
    check(os.path.exists(os.path.join(ws.bin, "GenSettings.xml")), "no settings saved")


def case_reordering_characters_are_escaped_on_stderr(ws):
    """Bidirectional controls and line separators in a path: escaped on standard error, as they are in the log."""
    for name in ["a\u202egpq", "b\u2066c\u2069", "d\u2028e", "f\u200fg\u061c"]:
        package = ws.package(f"p/{name}.qpk")
        result = ws.run("-File", package)
        finished = success(os.path.dirname(package), name + ".exe")
        escaped = "".join(f"\\u{ord(c):04x}" if c in "\u202e\u2066\u2069\u2028\u200f\u061c" else c for c in finished)
        expect_run(ws, result, 0, finished, console=[escaped])


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    cli_e2e.CASES = CASES
    sys.exit(cli_e2e.main())
