#!/usr/bin/env python3
"""The progress line of a long unattended build: on a terminal only, redrawn in place, erased at the end.

Standard error is a pseudo-terminal of the test's own. A build is made to take more than a moment by
strace, which holds up every read of the package (and nothing else) for a while.

Uses the workspaces and checks of cli_e2e.py; takes the same options.

    progress_e2e.py --host linux --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM ... CASE...
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import check, equal, expect_installer, all_languages, success  # noqa: E402

MIB = 1 << 20
LINE = re.compile(r"\rEmbedding the package: ([0-9.]+ (?:bytes|KiB|MiB)) of ([0-9.]+ MiB) \(([0-9]+)%\)( *)")


def slowed(package, delay_ms):
    """Runs the program with each read of the package held up by `delay_ms`."""
    strace = shutil.which("strace")
    check(strace is not None, "strace is missing (scripts/install-deps.sh installs it)")
    calls = "pread64,read,copy_file_range"
    return [strace, "-qq", "-o", "/dev/null", "-P", package, "-e", "trace=" + calls,
            "-e", f"inject={calls}:delay_enter={delay_ms * 1000}"]


def run_on_terminal(ws, arguments, wrap=(), columns=None):
    """Runs the program with standard error on a pseudo-terminal; gives (exit code, bytes it wrote there)."""
    master, slave = pty.openpty()
    if columns:
        import fcntl
        import struct
        import termios
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    env = dict(os.environ, TMPDIR=ws.temp)
    process = subprocess.Popen(list(wrap) + [ws.program] + list(arguments), cwd=ws.root, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    output = b""
    deadline = time.monotonic() + 180
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1)
        if not ready:
            if process.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the last writer closed the terminal
            break
        if not chunk:
            break
        output += chunk
    os.close(master)
    code = process.wait(timeout=60)
    # The terminal turns each line feed into CR LF.
    return code, output.decode("utf-8").replace("\r\n", "\n")


def screen(output):
    """What the terminal shows at the end: each carriage return writes over the start of its line."""
    lines = []
    for raw in output.split("\n"):
        shown = ""
        for part in raw.split("\r"):
            shown = part + shown[len(part):]
        lines.append(shown.rstrip(" "))
    return "\n".join(lines)


def big_package(ws, size_mib):
    # Bytes that do not repeat, so no file system can make the copy cheap.
    return ws.file(f"p/big{size_mib}.qpk", os.urandom(size_mib * MIB))


def case_long_build_shows_one_line_and_erases_it(ws):
    """Bytes and a percentage, rising in place, gone before the outcome; nothing in the log."""
    package = big_package(ws, 12)
    out = ws.folder("out")
    code, output = run_on_terminal(ws, ["-File", package, "-TargetDir", out], wrap=slowed(package, 80))
    message = success(out, "big12.exe")
    equal(code, 0, f"exit code ({output!r})")

    draws = list(LINE.finditer(output))
    check(len(draws) >= 2, f"fewer than two progress lines in {output!r}")
    percents = [int(draw.group(3)) for draw in draws]
    equal(percents, sorted(percents), "percentages in the order drawn")
    check(percents[0] < 100, f"the first line is already at the end: {percents}")
    for draw in draws:
        equal(draw.group(2), "12.0 MiB", "total in the line")
    # Every draw starts over the last one, and the line is erased by spaces before the outcome.
    rest = output[draws[-1].end():]
    widest = max(len(draw.group(0)) - 1 for draw in draws)
    equal(rest, "\r" + " " * widest + "\r" + message + "\n", "what follows the last progress line")
    equal(screen(output), message + "\n", "what the terminal shows at the end")

    equal(ws.log(), cli_e2e.log_bytes(message), "run log")
    expect_installer(ws, os.path.join(out, "big12.exe"), package, all_languages("big12"), "1.0.0.0")


def case_line_is_cut_to_the_terminal_width(ws):
    """A narrow terminal gets the line cut short, so it never wraps and can be drawn over."""
    package = big_package(ws, 8)
    code, output = run_on_terminal(ws, ["-File", package], wrap=slowed(package, 80), columns=30)
    equal(code, 0, f"exit code ({output!r})")
    draws = [part for part in output.split("\r") if part.startswith("Embedding")]
    check(draws, f"no progress line in {output!r}")
    for part in draws:
        check(len(part) <= 29, f"a line wider than the terminal: {part!r}")
    equal(screen(output), success(os.path.dirname(package), "big8.exe") + "\n", "the terminal at the end")


def case_line_is_gone_before_an_error(ws):
    """A build that fails after the package was embedded shows its error on a clean line."""
    package = big_package(ws, 8)
    out = ws.folder("out")
    os.makedirs(os.path.join(out, "big8.exe", "in-the-way"))  # a folder where the installer must go
    code, output = run_on_terminal(ws, ["-File", package, "-TargetDir", out], wrap=slowed(package, 80))
    equal(code, 1, f"exit code ({output!r})")
    check(LINE.search(output), f"no progress line in {output!r}")
    shown = screen(output)
    check(shown.startswith("Failed to write to directory"), f"the terminal at the end: {shown!r}")
    check("Embedding" not in ws.log().decode("utf-16-le"), "progress in the run log")


def case_quick_build_shows_nothing(ws):
    """A build that takes no time writes only the outcome, even on a terminal."""
    package = ws.package()
    code, output = run_on_terminal(ws, ["-File", package])
    equal(code, 0, f"exit code ({output!r})")
    equal(output, success(os.path.dirname(package), "demo.exe") + "\n", "standard error")


def case_no_line_when_stderr_is_not_a_terminal(ws):
    """Logs and pipes of a long build carry the outcome alone."""
    package = big_package(ws, 8)
    result = ws.run("-File", package, wrap=slowed(package, 80))
    message = success(os.path.dirname(package), "big8.exe")
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    equal(result.stderr.decode("utf-8"), message + "\n", "standard error")
    equal(ws.log(), cli_e2e.log_bytes(message), "run log")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    cli_e2e.CASES = CASES
    sys.exit(cli_e2e.main())
