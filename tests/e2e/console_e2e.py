#!/usr/bin/env python3
"""The console twin, Packwright.com, run from cmd under wine as a CI job runs it.

cmd waits for it and takes its exit code; each run-log entry is also a line on standard error
(escaped, a failure followed by its cause); --help and --version answer on standard output; with
no arguments it starts the window program beside it and ends at once. Uses the workspaces and
checks of cli_e2e.py; takes the same options, on the Windows build only.

    console_e2e.py --host windows --bin DIR --program NAME ... CASE...
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import CAUSE, Failure, check, equal, log_bytes, shown, success, warning  # noqa: E402

TWIN = "Packwright.com"
# wine's FormatMessage texts, as the cause line gives them (no final stop): ERROR_FILE_NOT_FOUND, and
# ERROR_INVALID_NAME for a name with a control character, which Windows file names cannot hold.
FILE_NOT_FOUND = "File not found"
INVALID_NAME = "Invalid name"


def twin_workspace(ws):
    shutil.copy2(os.path.join(ws.host.options.bin, TWIN), os.path.join(ws.bin, TWIN))
    return ws


def cmd(ws, line, env=None):
    """One cmd /c line, run in the program's folder, where cmd looks for "Packwright" first."""
    return ws.host.run("cmd", ["/v:on", "/c"] + line, cwd=ws.bin, env=env)


def stderr_lines(result):
    text = result.stderr.decode("utf-8")
    check(text == "" or text.endswith("\r\n"), f"standard error does not end with CR LF: {text!r}")
    return text.split("\r\n")[:-1]


def case_runs(ws):
    """Success, warnings, a failure and a control character: exit code, stderr lines, log, installer."""
    twin_workspace(ws)
    package = ws.package("p/Caf\u00e9.qpk")
    out = ws.folder("out")
    missing = os.path.join(ws.root, "p", "gone.qpk")
    escaped = os.path.join(ws.root, "p", "bell\x07esc\x1b.qpk")
    p, o = ws.host.path(package), ws.host.path(out)
    gone = f'QPK file "{ws.host.path(missing)}" does not exist.'
    odd = f'QPK file "{ws.host.path(escaped)}" does not exist.'
    version = ("Invalid version format. The version should be 4 integers each between 0 and 65535 "
               "which are dot-separated (i.e. 1.0.0.3).")
    cases = [
        # label, arguments, exit code, run-log entries, {entry: its cause line}
        ("success", ["-File", p, "-TargetDir", o], 0, [success(o, "Caf\u00e9.exe")], {}),
        ("warning", ["-File", p, "-TargetDir", o, "-Version", "1.2", "-Force"], 2,
         [warning(version), success(o, "Caf\u00e9.exe")], {}),
        ("missing package", ["-File", ws.host.path(missing), "-TargetDir", o], 1, [gone],
         {gone: f"{ws.host.path(missing)}: {FILE_NOT_FOUND}"}),
        ("controls in a path", ["-File", ws.host.path(escaped), "-TargetDir", o], 1, [odd],
         {odd: f"{ws.host.path(escaped)}: {INVALID_NAME}"}),
    ]
    for label, arguments, code, entries, causes in cases:
        try:
            installer = os.path.join(out, "Caf\u00e9.exe")
            if os.path.exists(installer):
                os.remove(installer)
            result = cmd(ws, ["Packwright"] + arguments + ["&", "echo", "rc=!errorlevel!"])
            equal(result.stdout.decode("utf-8", "replace"), f"rc={code}\r\n",
                  f"what cmd saw (stderr {result.stderr!r})")
            expected = []
            for entry in entries:
                expected.append(shown(entry))
                if entry in causes:
                    expected.append(CAUSE + shown(causes[entry]))
            equal(stderr_lines(result), expected, "standard error")
            equal(ws.log(), log_bytes(*entries), "run log")
            # cmd returned only after the run: the installer is complete by then.
            if code != 1:
                cli_e2e.expect_installer(ws, installer, package, cli_e2e.all_languages("Caf\u00e9"),
                                         "1.0.0.0")
            else:
                check(not os.path.exists(installer), "an installer after a failed run")
        except Failure as failure:
            raise Failure(f"[{label}] {failure}") from None

    # The exit code is also cmd's own, as a job running "cmd /c" sees it.
    equal(cmd(ws, [TWIN, "-File", ws.host.path(missing)]).returncode, 1, "exit code of cmd /c")
    equal(cmd(ws, [TWIN, "-File", p, "-TargetDir", o]).returncode, 0, "exit code of cmd /c")


def case_ci_batch_file(ws):
    """The tool guide's batch lines: a failed run stops the job; after warnings it goes on, its code still 2."""
    twin_workspace(ws)
    package = ws.package()
    batch = ws.file("bin/ci.bat", "@echo off\r\nPackwright %*\r\nif errorlevel 2 echo Packwright reported warnings\r\n"
                    "if errorlevel 1 if not errorlevel 2 exit /b 1\r\necho job goes on\r\n")
    for label, arguments, status, said in [
        ("warnings", ["-File", ws.host.path(package), "-Version", "1.2", "-Force"], 2,
         "Packwright reported warnings\r\njob goes on\r\n"),
        ("failure", ["-File", ws.host.path(package), "-Version", "1.2"], 1, ""),
        ("success", ["-File", ws.host.path(package)], 0, "job goes on\r\n"),
    ]:
        result = ws.host.run("cmd", ["/c", os.path.basename(batch)] + arguments, cwd=ws.bin)
        equal((result.returncode, result.stdout.decode("utf-8")), (status, said), f"[{label}] the job's status and output")


def case_window_program_stays_silent(ws):
    """Packwright.exe itself keeps its run to the log: nothing on standard error."""
    package = ws.package()
    result = ws.run("-File", ws.host.path(package), "-Version", "x")
    equal(result.returncode, 1, "exit code")
    equal(result.stderr, b"", "standard error of the window program")


def case_help_and_version(ws):
    """--help and --version alone answer on standard output; nothing is read or written."""
    twin_workspace(ws)
    version = cmd(ws, [TWIN, "--version"])
    equal(version.returncode, 0, "exit code of --version")
    numbers = cli_e2e.Installer(ws, ws.program).version().get("fixedFileVersion")
    equal(version.stdout.decode("utf-8"), "Packwright " + ".".join(map(str, numbers)) + "\r\n", "--version")
    equal(version.stderr, b"", "standard error of --version")

    help_run = cmd(ws, ["Packwright", "--help"])
    equal(help_run.returncode, 0, "exit code of --help")
    equal(help_run.stderr, b"", "standard error of --help")
    text = help_run.stdout.decode("utf-8")
    check("\n" not in text.replace("\r\n", ""), "a line of --help ends without CR")
    check(text.startswith("Usage: Packwright -File <package.qpk>"), text)
    here = ws.host.path(ws.bin)
    for expected in ["  -Settings <file.xml>", "Exit codes:\r\n  0  ", "\r\n  1  ", "\r\n  2  ",
                     "The state folder is the program's folder",
                     f"\r\n    {here}\\GenSettings.xml\r\n", f"\r\n    {here}\\temp\\VexaInstallGen.log\r\n"]:
        check(expected in text, f"--help lacks {expected!r}:\n{text}")
    equal(sorted(os.listdir(ws.bin)), sorted([TWIN, cli_e2e.TEMPLATE, os.path.basename(ws.program)]),
          "the program's folder")

    # Not alone, they are a malformed command line of the unattended mode.
    equal(cmd(ws, [TWIN, "--help", "-Force"]).returncode, 1, "exit code of --help -Force")
    equal(ws.log(), log_bytes(cli_e2e.USAGE), "run log of --help -Force")


def start_display():
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=[writer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    with os.fdopen(reader) as numbers:
        number = numbers.readline().strip()
    check(number, "Xvfb did not start")
    return server, ":" + number


def processes_running(*paths):
    """Process ids whose command line names the program, by its Windows or its own path."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as source:
                line = source.read().decode("utf-8", "replace")
        except OSError:
            continue
        if any(path.lower() in line.lower() for path in paths):
            found.append(int(pid))
    return found


# wine names the X class of a program's windows after its file: the dialog's, not the twin's.
WINDOW_CLASS = '("packwright.exe" "packwright.exe")'


def window_names(display):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=30)
    return tree.stdout


def case_no_arguments_opens_the_dialog(ws):
    """Bare "Packwright" starts Packwright.exe beside the twin, does not wait for it, and ends with 0."""
    twin_workspace(ws)
    prefix_env = dict(os.environ, WINEPREFIX=ws.host.options.prefix)
    # A wine session keeps the display of its first process: let the previous case's session end.
    subprocess.run(["wineserver", "-w"], env=prefix_env, timeout=120)
    server, display = start_display()
    dialog = ws.host.path(ws.program)
    try:
        started = time.monotonic()
        result = cmd(ws, ["Packwright"], env={"DISPLAY": display})
        equal(result.returncode, 0, f"exit code (stderr {result.stderr!r})")
        equal(result.stderr, b"", "standard error")
        running = []
        names = ""
        while time.monotonic() - started < 60:
            running = processes_running(dialog, ws.program)
            names = window_names(display)
            if running and WINDOW_CLASS in names:
                break
            time.sleep(0.5)
        check(running, f"no process of {dialog} after the twin ended")
        check(WINDOW_CLASS in names, f"no window of Packwright.exe on the display:\n{names}")
        check(ws.log() is None, "the twin started a run of its own")
    finally:
        for pid in processes_running(dialog, ws.program):
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
        subprocess.run(["wineserver", "-w"], env=prefix_env, timeout=120)
        server.terminate()
        server.wait(timeout=30)


def case_no_arguments_without_the_window_program(ws):
    """No Packwright.exe beside the twin: it says which file it could not start, and why, and ends with 1."""
    twin_workspace(ws)
    os.remove(ws.program)
    result = cmd(ws, [TWIN])
    equal(result.returncode, 1, "exit code")
    equal(stderr_lines(result), [f'Could not start "{ws.host.path(ws.program)}": {FILE_NOT_FOUND}'], "standard error")
    check(ws.log() is None, "the twin started a run of its own")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


if __name__ == "__main__":
    cli_e2e.CASES = CASES
    sys.exit(cli_e2e.main())
