#!/usr/bin/env python3
"""Where the Linux program keeps its state, and which runs its single-instance lock binds.

Uses the workspaces and checks of cli_e2e.py; takes the same options.

    state_e2e.py --host linux --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM ... CASE...
"""
import fcntl
import os
import shutil
import socket
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import MARKER, LOG, TEMPLATE, check, equal, expect_installer, all_languages, success  # noqa: E402

LOCK = "PIGeneratorMutex.lock"


def listing(folder):
    return sorted(os.path.relpath(os.path.join(base, name), folder)
                  for base, _, names in os.walk(folder) for name in names)


def installed_copy(ws, prefix):
    """The program and its template as a package installs them: PREFIX/lib/packwright."""
    folder = os.path.join(ws.root, prefix, "lib", "packwright")
    os.makedirs(folder)
    program = os.path.join(folder, ws.host.options.program)
    shutil.copy2(ws.program, program)
    shutil.copy2(os.path.join(ws.bin, TEMPLATE), os.path.join(folder, TEMPLATE))
    return folder, program


def run_copy(ws, program, *arguments, env=None):
    return ws.host.run(program, arguments, cwd=ws.root, env={"TMPDIR": ws.temp, **(env or {})})


def expect_state(folder, package_folder):
    check(os.path.isdir(folder), f"no state folder {folder}")
    equal(stat.S_IMODE(os.lstat(folder).st_mode), 0o700, f"mode of {folder}")
    with open(os.path.join(folder, *LOG), "rb") as source:
        equal(source.read(), cli_e2e.log_bytes(success(package_folder, "demo.exe")), "run log in the state folder")
    check(os.path.isfile(os.path.join(folder, "GenSettings.xml")), "no GenSettings.xml in the state folder")


def case_installed_copy_keeps_state_per_user(ws):
    """An installed copy writes nothing beside itself: XDG_STATE_HOME, else ~/.local/state."""
    folder, program = installed_copy(ws, "usr")
    before = listing(folder)
    package = ws.package()

    result = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": os.path.join(ws.root, "xdg")})
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    expect_installer(ws, os.path.join(ws.root, "p", "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    expect_state(os.path.join(ws.root, "xdg", "packwright"), os.path.dirname(package))

    # A relative XDG_STATE_HOME is not a state home: HOME's default stands.
    home = ws.folder("home")
    result = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": "rel", "HOME": home})
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    expect_state(os.path.join(home, ".local", "state", "packwright"), os.path.dirname(package))
    check(not os.path.exists(os.path.join(ws.root, "rel")), "a relative XDG_STATE_HOME was used")

    equal(listing(folder), before, "files beside the installed program")
    check(not os.path.exists(os.path.join(ws.bin, "temp")), "a log beside the build's copy")


def case_state_folder_that_is_not_ours(ws):
    """A state folder that is a link is not used: the run still builds, with no log and no settings."""
    folder, program = installed_copy(ws, "usr")
    xdg = ws.folder("xdg")
    elsewhere = ws.folder("elsewhere")
    os.symlink(elsewhere, os.path.join(xdg, "packwright"))
    package = ws.package()
    result = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": xdg})
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    equal(os.listdir(elsewhere), [], "files written through the link")
    equal(result.stderr.decode("utf-8"),
          f'The settings were not saved to "{xdg}/packwright/GenSettings.xml": Is a link\n'
          + success(os.path.dirname(package), "demo.exe") + "\n", "standard error")


def case_state_folder_this_user_may_not_make(ws):
    """Another user, whose state home is root's and closed to them: the run builds, and says which
    folder kept the settings from being saved and why."""
    xdg = ws.folder("xdg")
    out = ws.folder("out")
    for folder, mode in ((ws.root, 0o755), (xdg, 0o755), (out, 0o777), (ws.temp, 0o777)):
        os.chmod(folder, mode)
    package = ws.package()
    result = ws.host.run(ws.program, ["-File", package, "-TargetDir", out],
                         wrap=["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
                         cwd=ws.root, env={"TMPDIR": ws.temp, "XDG_STATE_HOME": xdg})
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    equal(result.stderr.decode("utf-8"),
          f'The settings were not saved to "{xdg}/packwright/GenSettings.xml": Permission denied\n'
          + success(out, "demo.exe") + "\n", "standard error")
    equal(os.listdir(xdg), [], "the state home")


def portable_copy(ws, name):
    """The program and its template in a folder of their own, not laid out as a package installs them."""
    folder = ws.folder(name)
    program = os.path.join(folder, ws.host.options.program)
    shutil.copy2(ws.program, program)
    shutil.copy2(os.path.join(ws.bin, TEMPLATE), os.path.join(folder, TEMPLATE))
    return folder, program


def plant(path, data=b"", mode=0o666, owner=65534):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    os.chmod(path, mode)
    os.chown(path, owner, owner)


def case_state_folder_others_can_write_is_refused(ws):
    """A program folder that another user can write, or whose state files are another user's, is not
    the state folder: standard error names it and the per-user state folder takes the state."""
    package = ws.package()
    setups = {
        "world-writable folder": lambda folder: os.chmod(folder, 0o1777),
        "folder of another user": lambda folder: os.chown(folder, 65534, 65534),
        "planted run log": lambda folder: plant(os.path.join(folder, *LOG)),
        "settings of another user": lambda folder: plant(os.path.join(folder, "GenSettings.xml"), mode=0o644),
        "temp folder others can write": lambda folder: (os.makedirs(os.path.join(folder, "temp")),
                                                        os.chmod(os.path.join(folder, "temp"), 0o777)),
        "lock file of another user": lambda folder: plant(os.path.join(folder, LOCK), mode=0o600),
    }
    for number, (label, setup) in enumerate(setups.items()):
        folder, program = portable_copy(ws, f"shared{number}")
        setup(folder)
        before = {name: os.lstat(os.path.join(base, name)) for base, _, names in os.walk(folder) for name in names}
        state = ws.folder(f"xdg{number}")
        result = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": state, "HOME": ws.folder("home")})
        equal(result.returncode, 0, f"{label}: exit code ({result.stderr!r})")
        equal(result.stderr.decode("utf-8").split("\n")[0] + "\n",
              f'The state folder "{folder}" is not used: it can be written by other users\n', f"{label}: standard error")
        expect_state(os.path.join(state, "packwright"), os.path.dirname(package))
        after = {name: os.lstat(os.path.join(base, name)) for base, _, names in os.walk(folder) for name in names}
        equal(sorted(after), sorted(before), f"{label}: files in the refused folder")
        for name, info in before.items():
            equal((after[name].st_mtime_ns, after[name].st_size), (info.st_mtime_ns, info.st_size), f"{label}: {name}")

    # A folder of ours that only we can write stays the state folder, silently.
    folder, program = portable_copy(ws, "own")
    os.chmod(folder, 0o755)
    result = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": ws.folder("xdg-own")})
    equal(result.returncode, 0, f"exit code beside our own copy ({result.stderr!r})")
    check(b"state folder" not in result.stderr, f"our own copy's folder refused: {result.stderr!r}")
    check(os.path.isfile(os.path.join(folder, "GenSettings.xml")), "no GenSettings.xml beside our own copy")
    equal(os.listdir(ws.folder("xdg-own")), [], "the per-user state folder used beside our own copy")


def hold(ws, folder):
    """A helper beside the program in `folder` holds that copy's instance lock."""
    helper = os.path.join(folder, os.path.basename(ws.host.options.helper))
    shutil.copy2(ws.host.options.helper, helper)
    holder = ws.host.spawn(helper, ["hold", MARKER])
    equal(holder.stdout.readline().strip(), "held", "the helper's answer")
    return holder


def case_copies_in_two_folders_run_together(ws):
    """A running copy blocks runs of its own folder only."""
    package = ws.package()
    first = ws.bin
    second, program = installed_copy(ws, "opt")
    state = os.path.join(ws.root, "xdg")
    holder = hold(ws, first)
    try:
        other = run_copy(ws, program, "-File", package, env={"XDG_STATE_HOME": state})
        equal(other.returncode, 0, f"exit code of the copy in another folder ({other.stderr!r})")
        same = ws.run("-File", package)
        equal(same.returncode, 1, "exit code of a run sharing the held state folder")
        equal(same.stderr.decode("utf-8"), "Another Packwright is already running.\n", "standard error")
    finally:
        holder.stdin.close()
        equal(holder.wait(timeout=60), 0, "exit code of the holder")
    equal(ws.run("-File", package).returncode, 0, "exit code once the holder is gone")
    equal(stat.S_IMODE(os.lstat(os.path.join(first, LOCK)).st_mode), 0o600, "mode of the lock file")


def case_nobody_else_can_block_a_run(ws):
    """The old machine-wide socket, a lock file of another user's, a link as lock file: none blocks."""
    package = ws.package()
    squatter = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    squatter.bind("\0" + MARKER)

    lock = os.path.join(ws.bin, LOCK)
    with open(lock, "w") as foreign:
        os.chmod(lock, 0o600)
        os.chown(lock, 65534, 65534)
        fcntl.flock(foreign, fcntl.LOCK_EX)
        # Another user's lock file also makes the folder unfit for state: the per-user one is used.
        result = run_copy(ws, ws.program, "-File", package, env={"XDG_STATE_HOME": ws.folder("xdg")})
        equal(result.returncode, 0, f"exit code beside another user's held lock file ({result.stderr!r})")
    squatter.close()

    os.remove(lock)
    target = ws.file("victim.txt", "keep")
    os.symlink(target, lock)
    result = ws.run("-File", package)
    equal(result.returncode, 0, f"exit code with a link as lock file ({result.stderr!r})")
    check(os.path.islink(lock), "the link was replaced")
    with open(target) as source:
        equal(source.read(), "keep", "the file behind the link")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    cli_e2e.CASES = CASES
    sys.exit(cli_e2e.main())
