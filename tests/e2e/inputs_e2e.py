#!/usr/bin/env python3
"""Inputs that are not what they seem: special files, the template as target, limits, odd paths.

Uses the workspaces and checks of cli_e2e.py; takes the same options. On Linux each failure's
entry on standard error must be followed by the line that names its file and the system's reason.

    inputs_e2e.py --host linux|windows --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM ... CASE...
"""
import hashlib
import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import CAUSE, TEMPLATE, check, equal, expect_installer, all_languages, success, warning  # noqa: E402

CORRUPT = ("The file \"{}\" may be corrupt. You may need to reinstall Packwright and run it again.")
PACKAGE_FAILED = "Failed to embed the qpk file into the .exe file. " + CORRUPT
DISPLAY_FAILED = "Failed to embed the display name into the .exe file. " + CORRUPT
ICON_FAILED = ("Failed to embed the icon into the .exe file. The installer file \"{}\" may be corrupt. You may need "
               "to reinstall Packwright and run it again.")
WRITE_FAILED = ("Failed to write to directory \"{}\". Please make sure the directory is not full, locked or write "
                "protected and that you have sufficient permissions to write to it.")
TEMPLATE_REFUSED = ("The .exe file \"{}\" is the template installer of Packwright itself and may not be replaced. "
                    "Please choose another target directory or .exe file name.")
LARGEST_PACKAGE = 2130706432
DISPLAY_LIMIT = 3889


def run(ws, *arguments, wrap=()):
    """A run that must end by itself: a hang is a failure, not a stuck test."""
    try:
        return ws.run(*arguments, wrap=wrap)
    except subprocess.TimeoutExpired:
        raise cli_e2e.Failure(f"the run {arguments!r} did not end")


def expect(ws, result, code, entries, causes=None, console=None):
    """The run log and exit code; on Linux also every cause line, each right after its entry, and the
    other lines of standard error when `console` gives them."""
    cli_e2e.expect_run(ws, result, code, *entries, console=console)
    if ws.host.windows:
        return
    lines = result.stderr.decode("utf-8", "surrogateescape").split("\n")
    found = [(lines[i - 1], line[len(CAUSE):]) for i, line in enumerate(lines) if line.startswith(CAUSE)]
    equal(found, list((causes or {}).items()), "entries with their cause lines on standard error")


def template_state(ws):
    path = os.path.join(ws.bin, TEMPLATE)
    with open(path, "rb") as source:
        return hashlib.sha256(source.read()).hexdigest(), stat.S_IMODE(os.stat(path).st_mode)


def expect_normal_run(ws):
    """A plain run after the failed one: nothing was left stuck, the lock included."""
    package = ws.package("again/demo.qpk")
    out = ws.folder("again-out")
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    expect(ws, result, 0, [success(ws.host.path(out), "demo.exe")])


def fifo(ws, relative):
    path = os.path.join(ws.root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.mkfifo(path)
    return path


def case_fifo_inputs(ws):
    """A FIFO as package, settings file, icon or template fails its step at once; the next run works.

    wine shows no special file to a Windows program at all: there each is a file that does not exist."""
    out = ws.folder("out")
    template = os.path.join(ws.bin, TEMPLATE)
    windows = ws.host.windows
    package = fifo(ws, "p/fifo.qpk")
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    if windows:
        expect(ws, result, 1, [f'QPK file "{ws.host.path(package)}" does not exist.'])
    else:
        corrupt = PACKAGE_FAILED.format(template)
        expect(ws, result, 1, [corrupt], {corrupt: f"{package}: Not a regular file"})
    equal(os.listdir(out), [], "target folder")
    expect_normal_run(ws)

    settings = fifo(ws, "s/settings.xml")
    result = run(ws, "-Settings", ws.host.path(settings))
    if windows:
        expect(ws, result, 1, [f'Settings file "{ws.host.path(settings)}" does not exist.'])
    else:
        syntax = f'Failed to parse the settings xml file "{settings}" due to bad syntax.'
        expect(ws, result, 1, [syntax], {syntax: f"{settings}: Not a regular file"})
    expect_normal_run(ws)

    real = ws.package()
    icon = fifo(ws, "i/fifo.ico")
    result = run(ws, "-File", ws.host.path(real), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
    if windows:
        expect(ws, result, 1, [f'Icon file "{ws.host.path(icon)}" does not exist.'])
    else:
        failed = ICON_FAILED.format(template)
        expect(ws, result, 1, [failed], {failed: f"{icon}: Not a regular file"})
    expect_normal_run(ws)

    os.remove(template)
    os.mkfifo(template)
    result = run(ws, "-File", ws.host.path(real), "-TargetDir", ws.host.path(out))
    if windows:
        expect(ws, result, 1, [f'Could not find file "{ws.host.path(template)}".'])
    else:
        write = WRITE_FAILED.format(ws.temp_folder(result))
        expect(ws, result, 1, [write], {write: f"{template}: Not a regular file"})
    equal(os.listdir(out), [], "target folder")


def case_special_packages(ws):
    """A folder or a device as package: the usual entry, and the cause names what it is."""
    out = ws.folder("out")
    corrupt = PACKAGE_FAILED.format(ws.host.path(os.path.join(ws.bin, TEMPLATE)))
    folder = ws.folder("p/folder.qpk")
    result = run(ws, "-File", ws.host.path(folder), "-TargetDir", ws.host.path(out))
    expect(ws, result, 1, [corrupt], {corrupt: f"{folder}: Is a directory"})
    device = os.path.join(ws.root, "p", "zero.qpk")
    os.symlink("/dev/zero", device)
    result = run(ws, "-File", ws.host.path(device), "-TargetDir", ws.host.path(out))
    if ws.host.windows:  # wine shows a Windows program no device
        expect(ws, result, 1, [f'QPK file "{ws.host.path(device)}" does not exist.'])
    else:
        expect(ws, result, 1, [corrupt], {corrupt: f"{device}: Not a regular file"})
    equal(os.listdir(out), [], "target folder")
    expect_normal_run(ws)


def case_template_as_installer(ws):
    """However the template is named as the installer, it is refused before anything is written."""
    package = ws.package()
    before = template_state(ws)
    links = ws.folder("links")
    os.symlink(os.path.join(ws.bin, TEMPLATE), os.path.join(links, "linked.exe"))
    cases = [
        ("plain", [ws.bin, TEMPLATE]),
        ("dotted", [os.path.join(ws.bin, ".", "..", "bin") + os.sep + ".", TEMPLATE]),
        ("no extension", [ws.bin, "PackageInstaller"]),
        ("through a link", [links, "linked.exe"]),
    ]
    for label, (folder, name) in cases:
        for force in ([], ["-Force"]):
            result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(folder), "-Installer", name,
                         *force)
            installer = name if name.endswith(".exe") else name + ".exe"
            message = TEMPLATE_REFUSED.format(ws.host.path(folder) + ("\\" if ws.host.windows else "/") + installer)
            expect(ws, result, 1, [message])
            equal(template_state(ws), before, f"the template after the {label} run {force}")
            check(not os.path.exists(os.path.join(ws.bin, "GenSettings.xml")), "settings written")
    if ws.host.windows:  # one file, however its name is cased
        result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(ws.bin),
                     "-Installer", "packageINSTALLER.EXE")
        expect(ws, result, 1, [TEMPLATE_REFUSED.format(ws.host.path(ws.bin) + "\\packageINSTALLER.EXE")])
        equal(template_state(ws), before, "the template after a run with another case")
    # The template folder itself stays a valid target for other names.
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(ws.bin))
    expect(ws, result, 0, [success(ws.host.path(ws.bin), "demo.exe")])
    equal(template_state(ws), before, "the template after a run beside it")


def case_package_size_limit(ws):
    """A package over the limit is refused at once, naming its size and the limit; one at the limit is not."""
    out = ws.folder("out")
    big = os.path.join(ws.root, "p", "big.qpk")
    os.makedirs(os.path.dirname(big))
    with open(big, "wb") as sparse:
        sparse.truncate(LARGEST_PACKAGE + 1)
    for force in ([], ["-Force"]):
        result = run(ws, "-File", ws.host.path(big), "-TargetDir", ws.host.path(out), *force)
        expect(ws, result, 1, [f'The QPK file is too large for an installer: "{ws.host.path(big)}" has '
                               f'{LARGEST_PACKAGE + 1} bytes, the largest size allowed is {LARGEST_PACKAGE} bytes.'])
        equal(os.listdir(out), [], "target folder")
        check(not os.path.exists(os.path.join(ws.bin, "GenSettings.xml")), "settings written")
    # At the limit the package passes; the wrong icon extension that follows stops the run unbuilt.
    with open(big, "r+b") as sparse:
        sparse.truncate(LARGEST_PACKAGE)
    result = run(ws, "-File", ws.host.path(big), "-TargetDir", ws.host.path(out), "-Icon", "x.png")
    expect(ws, result, 1, ["You must enter a valid icon file."])


def case_display_name_limit(ws):
    """The longest display name builds; one more unit, from a switch or a settings file, is refused."""
    package = ws.package()
    out = ws.folder("out")
    longest = "D" * DISPLAY_LIMIT
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Display", longest)
    expect(ws, result, 0, [success(ws.host.path(out), "demo.exe")])
    expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages(longest), "1.0.0.0")

    refused = f"The display name may not be longer than {DISPLAY_LIMIT} characters."
    os.remove(os.path.join(out, "demo.exe"))
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Display", longest + "D",
                 "-Force")
    expect(ws, result, 1, [refused],
           console=[refused, f"The display name of language 1033 (English) is {DISPLAY_LIMIT + 1} characters long."])
    equal(os.listdir(out), [], "target folder")

    # From a settings file, on Linux standard error the language whose own name is too long.
    for lcid, language in ((1036, "1036 (French)"), (1031, "1031 (German)"), (2052, "2052 (Chinese (Simplified))")):
        settings = ws.file(f"s/{lcid}.xml",
                           '<?xml version="1.0" encoding="UTF-8"?>\n<PackageInstallerGenerator version="1, 0, 0, 1">'
                           f'<installer sourceFile="{ws.host.path(package)}" targetPath="{ws.host.path(out)}">'
                           '<displayName>short</displayName><version>1.0.0.0</version><iconPath/>'
                           f'<i18n><location lcid="{lcid}"><displayName>{longest}EE</displayName></location></i18n>'
                           '</installer></PackageInstallerGenerator>\n')
        result = run(ws, "-Settings", ws.host.path(settings))
        expect(ws, result, 1, [refused], console=[
            refused, f"The display name of language {language} is {DISPLAY_LIMIT + 2} characters long."])
        equal(os.listdir(out), [], "target folder")


def case_unusual_paths(ws):
    """Linux: bytes that are not UTF-8 reach the file system and come back as they were; too long says so."""
    if ws.host.windows:
        return
    out = ws.folder("out")
    folder = os.path.join(ws.root.encode(), b"caf\xe9")
    os.makedirs(folder)
    with open(ws.host.options.package, "rb") as source, open(os.path.join(folder, b"d\xff.qpk"), "wb") as copy:
        copy.write(source.read())
    package = os.path.join(folder, b"d\xff.qpk").decode("utf-8", "surrogateescape")
    result = run(ws, "-File", package, "-TargetDir", out)
    equal(result.returncode, 0, f"exit code ({result.stderr!r})")
    equal(result.stderr, f'Successfully generated "{out}/d\udcff.exe".\n'.encode("utf-8", "surrogateescape"),
          "standard error")
    equal(ws.log(), cli_e2e.log_bytes(f'Successfully generated "{out}/d\udcff.exe".'), "run log")
    equal(os.listdir(out.encode()), [b"d\xff.exe"], "target folder")

    missing = os.path.join(folder, b"n\xfe.qpk").decode("utf-8", "surrogateescape")
    result = run(ws, "-File", missing, "-TargetDir", out)
    message = f'QPK file "{missing}" does not exist.'
    equal(result.returncode, 1, "exit code")
    equal(result.stderr.decode("utf-8", "surrogateescape"), f"{message}\n{CAUSE}{missing}: No such file or directory\n",
          "standard error")
    # The log holds the text as it stands: a stray byte stays the lone surrogate that stands for it.
    equal(ws.log(), cli_e2e.log_bytes(message), "run log")

    # Each input named by a path with a component longer than the system takes.
    too_long = os.path.join(ws.folder("p"), "n" * 300)
    package = ws.package()
    for arguments, message, path in [
        (["-File", too_long + ".qpk", "-TargetDir", out], 'QPK file "{}" does not exist.', too_long + ".qpk"),
        (["-File", package, "-TargetDir", too_long], 'Target directory "{}" does not exist.', too_long),
        (["-File", package, "-TargetDir", out, "-Icon", too_long + ".ico"], 'Icon file "{}" does not exist.',
         too_long + ".ico"),
        (["-Settings", too_long + ".xml"], 'Settings file "{}" does not exist.', too_long + ".xml"),
    ]:
        result = run(ws, *arguments)
        expect(ws, result, 1, [message.format(path)], {message.format(path): f"{path}: File name too long"})
    # A file where a folder is wanted says so.
    result = run(ws, "-File", package, "-TargetDir", package)
    message = f'Target directory "{package}" does not exist.'
    expect(ws, result, 1, [message], {message: f"{package}: Not a directory"})


def case_bad_icon(ws):
    """An .ico that is not one: the usual entry, and the cause blames the icon file."""
    package = ws.package()
    out = ws.folder("out")
    icon = ws.file("i/broken.ico", b"\x00\x00\x02\x00\x01\x00" + b"\x00" * 10)
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
    failed = ICON_FAILED.format(ws.host.path(os.path.join(ws.bin, TEMPLATE)))
    expect(ws, result, 1, [failed], {failed: f"{icon}: Not a valid icon file"})
    equal(os.listdir(out), [], "target folder")


def case_template_is_a_folder(ws):
    """A folder in the template's place: the temporary folder is blamed, the cause names the template."""
    template = os.path.join(ws.bin, TEMPLATE)
    os.remove(template)
    os.makedirs(template)
    package = ws.package()
    out = ws.folder("out")
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    write = WRITE_FAILED.format(ws.temp_folder(result))
    expect(ws, result, 1, [write], {write: f"{template}: Is a directory"})


def case_full_temp_folder(ws):
    """Linux: a temporary folder that fills up names the file that could not be written and why."""
    if ws.host.windows:
        return
    package = ws.package()
    out = ws.folder("out")
    size = os.path.getsize(os.path.join(ws.bin, TEMPLATE))
    # Room for the template's copy but not for the rewritten copy beside it.
    script = f'mount -t tmpfs -o size={size + size // 2} tmpfs "$0" && exec "$@"'
    result = run(ws, "-File", package, "-TargetDir", out, wrap=["unshare", "-m", "sh", "-c", script, ws.temp])
    # Which cycle first lacks room is the writer's business; the package's always grows the copy.
    lines = result.stderr.decode("utf-8", "surrogateescape").split("\n")
    equal(len(lines), 3, f"lines on standard error: {lines!r}")
    check(lines[0] in (DISPLAY_FAILED.format(os.path.join(ws.bin, TEMPLATE)),
                       PACKAGE_FAILED.format(os.path.join(ws.bin, TEMPLATE))), f"entry {lines[0]!r}")
    cli_e2e.expect_run(ws, result, 1, lines[0])
    check(lines[1].startswith(CAUSE + ws.temp + "/packwright-") and lines[1].endswith(": No space left on device"),
          f"cause line {lines[1]!r}")
    equal(os.listdir(out), [], "target folder")


def case_forced_causes(ws):
    """-Force: each downgraded warning and the error after it show their own causes, none misplaced."""
    package = ws.package()
    template = ws.host.path(os.path.join(ws.bin, TEMPLATE))
    icons = ws.host.options.icons
    cursor = open(os.path.join(icons, "test-cursor.cur"), "rb").read()
    no48 = ws.file("i/no48.ico", open(os.path.join(icons, "test-no48x24.ico"), "rb").read())
    # What the icon switch names decides what is wrong: its name (a warning of validation, no file
    # read), its content (the read that refused it is the cause), or its sizes (no file failed).
    out = ws.folder("out")
    for icon, entry, reason in [
            (ws.file("i/pointer.cur", cursor), warning("You must enter a valid icon file."), None),
            (ws.file("i/pointer.ico", cursor), warning(ICON_FAILED.format(template)), "Not a valid icon file")]:
        for existing in os.listdir(out):
            os.remove(os.path.join(out, existing))
        result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon),
                     "-Force")
        expect(ws, result, 2, [entry, success(ws.host.path(out), "demo.exe")], {entry: f"{icon}: {reason}"} if reason else {})

    # Two lookups that fail under -Force: each warning is followed by the cause of its own path.
    gone = os.path.join(ws.root, "gone")
    nope = os.path.join(ws.root, "i", "nope.ico")
    folder_warning = warning(f'Target directory "{ws.host.path(gone)}" does not exist.')
    icon_warning = warning(f'Icon file "{ws.host.path(nope)}" does not exist.')
    result = run(ws, "-File", ws.host.path(package), "-TargetDir", ws.host.path(gone), "-Icon", ws.host.path(nope),
                 "-Force")
    expect(ws, result, 2, [folder_warning, icon_warning, success(ws.host.path(os.path.dirname(package)), "demo.exe")],
           {folder_warning: f"{gone}: No such file or directory", icon_warning: f"{nope}: No such file or directory"})

    # The build's warning comes before the failure that ends it; the failure's cause follows the failure.
    sizes = warning(f'Failed to embed the icon into the installer. The icon file "{ws.host.path(no48)}" does not '
                    'contain all of the required icon sizes. For the full requirements please check the Packwright '
                    'Tool Guide.')
    locked = ws.folder("locked")
    arguments = ["-File", ws.host.path(package), "-TargetDir", ws.host.path(locked), "-Icon", ws.host.path(no48),
                 "-Force"]
    if ws.host.windows:
        subprocess.run(["mount", "--bind", locked, locked], check=True)
        try:
            subprocess.run(["mount", "-o", "remount,ro,bind", locked, locked], check=True)
            result = run(ws, *arguments)
        finally:
            subprocess.run(["umount", locked], check=True)
        cli_e2e.expect_run(ws, result, 1, sizes, WRITE_FAILED.format(ws.host.path(locked)))
        return
    result = run(ws, *arguments, wrap=cli_e2e.write_protected(ws, locked))
    notes = cli_e2e.icon_notes(no48, "16x16 32-bit, 32x32 32-bit, 48x48 32-bit",
                               "16x16 8-bit, 16x16 24-bit, 32x32 8-bit, 32x32 24-bit, 48x48 8-bit")
    written = [sizes] + notes + [WRITE_FAILED.format(locked)]
    cli_e2e.expect_run(ws, result, 1, sizes, WRITE_FAILED.format(locked), console=written)
    lines = result.stderr.decode("utf-8", "surrogateescape").split("\n")
    equal(len(lines), len(written) + 2, f"lines on standard error: {lines!r}")
    equal(lines[:len(written)], written, "the entries and the icon's notes, with no cause among them")
    cause = lines[len(written)]
    check(cause.startswith(f"{CAUSE}{locked}/.demo.exe.") and cause.endswith(": Read-only file system"),
          f"cause line {cause!r}")


def temp_folder(ws, result):
    """The temporary folder as the run named it (a private one, random and removed since)."""
    if ws.host.windows:
        base = ws.host.run(ws.host.options.helper, ["tempdir"]).stdout.decode("utf-8").strip()
        text = (ws.log() or b"").decode("utf-16-le")
        start = text.index(f'"{base}\\packwright-') + 1
    else:
        text = result.stderr.decode("utf-8", "surrogateescape")
        start = text.index(f'"{ws.temp}/packwright-') + 1
    return text[start:text.index('"', start)]


cli_e2e.Workspace.temp_folder = temp_folder

CASES = {name[len("case_"):]: case for name, case in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    cli_e2e.CASES = CASES
    sys.exit(cli_e2e.main())
