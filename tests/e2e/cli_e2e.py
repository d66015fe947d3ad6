#!/usr/bin/env python3
"""End-to-end runs of the generator's unattended mode, on the Linux build or under wine.

Each case runs the program from a fresh copy of its bin folder (program and template), so the
run log and GenSettings.xml land there, and checks what the run really left behind: the exit
code, the log's exact bytes, the installer read back through pwinspect (and, under wine, through
the Windows loader by the template's own /extract), and the settings file.

    cli_e2e.py --host linux|windows --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM
               [--wine-run SCRIPT --prefix DIR] CASE...
"""
import argparse
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback
import xml.etree.ElementTree as ET

LANGUAGES = [1033, 1031, 3082, 1036, 1040, 1041, 2052]
MARKER = "Global\\PIGeneratorMutex"
USAGE = ("Usage:\n\nPackwright.exe -File <full path to QPK file> -TargetDir <path to .exe target directory> "
         "-Installer <name of .exe file>  -Version <.exe version in 4 number dot-separated format> "
         "-Display <application display name> -Icon <full path to the .exe icon file> -Force\n\nOr\n\n"
         "Packwright.exe -Settings <full path to a settings XML file> -Force")
TEMPLATE = "PackageInstaller.exe"
LOG = ("temp", "VexaInstallGen.log")
CAUSE = "  cause: "


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


def log_bytes(*entries):
    """The run log as the program must write it: UTF-16LE, no mark, CR LF after each entry; a lone
    surrogate (a path's byte that is not UTF-8) as the unit it is."""
    return b"".join((entry + "\r\n").encode("utf-16-le", "surrogatepass") for entry in entries)


# Bidirectional controls and the line and paragraph separators.
REORDERING = "\u061c\u200e\u200f\u2028\u2029\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"


def shown(entry):
    """An entry as standard error shows it: line ends and other controls escaped, tab as it is."""
    return "".join(f"\\x{ord(c) - 0xdc00:02x}" if "\udc80" <= c <= "\udc9f" else
                   c if c == "\t" or " " <= c < "\x7f" or (c > "\x9f" and c not in REORDERING) else
                   "\\n" if c == "\n" else "\\r" if c == "\r" else
                   f"\\x{ord(c):02x}" if c < "\x80" else f"\\u{ord(c):04x}" for c in entry)


def warning(text):
    return "Warning: " + text


class Host:
    """Runs the programs of one build and speaks that build's paths."""

    def __init__(self, options):
        self.options = options
        self.windows = options.host == "windows"

    def path(self, unix_path):
        """A path as the program under test takes it on its command line."""
        if not self.windows:
            return unix_path
        # wine maps Z: to the root; checked against winepath once at start.
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def command(self, program, arguments):
        if self.windows:
            return [self.options.wine_run, self.options.prefix, program] + list(arguments)
        return [program] + list(arguments)

    def run(self, program, arguments, wrap=(), cwd=None, env=None, timeout=180):
        full_env = dict(os.environ)
        full_env.update(env or {})
        # Output goes to files, not pipes: a wine helper the run starts (the desktop process, say)
        # inherits them and lives on, and a pipe would then never reach its end.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            completed = subprocess.run(list(wrap) + self.command(program, arguments), cwd=cwd, env=full_env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            completed.stdout, completed.stderr = out.read(), err.read()
        return completed

    def spawn(self, program, arguments):
        return subprocess.Popen(self.command(program, arguments), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)

    def check_path_mapping(self, unix_path):
        if self.windows:
            out = self.run("winepath", ["-w", unix_path])
            equal(self.path(unix_path), out.stdout.decode("utf-8").strip(), "the Windows form of a path")

    def unix_path(self, program_path):
        """A path the program printed, as this script opens it."""
        if not self.windows:
            return program_path
        out = self.run("winepath", ["-u", program_path])
        return out.stdout.decode("utf-8").strip()


class Workspace:
    """A fresh copy of the bin folder plus a place for packages, settings and targets."""

    def __init__(self, host, root):
        self.host = host
        self.root = root
        self.bin = os.path.join(root, "bin")
        os.makedirs(self.bin)
        options = host.options
        self.program = os.path.join(self.bin, options.program)
        shutil.copy2(os.path.join(options.bin, options.program), self.program)
        shutil.copy2(os.path.join(options.bin, TEMPLATE), os.path.join(self.bin, TEMPLATE))
        self.temp = os.path.join(root, "tmp")  # TMPDIR of the Linux program
        os.makedirs(self.temp)

    def file(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data.encode("utf-8") if isinstance(data, str) else data)
        return path

    def folder(self, relative):
        path = os.path.join(self.root, relative)
        os.makedirs(path, exist_ok=True)
        return path

    def package(self, relative="p/demo.qpk"):
        with open(self.host.options.package, "rb") as source:
            return self.file(relative, source.read())

    def run(self, *arguments, wrap=(), timeout=180):
        # Not under wine: there TMPDIR would also move the wine server's socket, and so split the
        # runs of one case over separate servers that do not see each other's instance marker.
        env = {} if self.host.windows else {"TMPDIR": self.temp}
        return self.host.run(self.program, arguments, wrap=wrap, cwd=self.root, env=env, timeout=timeout)

    def log(self):
        path = os.path.join(self.bin, *LOG)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as source:
            return source.read()

    def settings_xml(self):
        path = os.path.join(self.bin, "GenSettings.xml")
        return ET.parse(path).getroot() if os.path.exists(path) else None


def expect_run(ws, result, code, *entries, console=None):
    """Exit code and the log, byte for byte; on Linux the same entries on standard error, or there the
    lines of `console` (the cause lines left out) when given."""
    log = ws.log()
    detail = f"\n  stderr: {result.stderr.decode('utf-8', 'replace')!r}"
    equal(result.returncode, code, "exit code" + detail)
    check(log is not None, "no run log was written")
    if log != log_bytes(*entries):
        raise Failure(f"run log:\n  expected {list(entries)!r}\n  actual   {log.decode('utf-16-le', 'replace')!r}"
                      f"\n  bytes    {log[:80]!r}")
    if not ws.host.windows:
        # A failure's cause follows its entry on a line of its own; inputs_e2e.py checks those lines.
        lines = [line for line in result.stderr.decode("utf-8", "surrogateescape").split("\n")
                 if not line.startswith(CAUSE)]
        expected = console if console is not None else [shown(entry) for entry in entries]
        equal("\n".join(lines), "".join(line + "\n" for line in expected), "standard error")


def success(folder, name):
    separator = "/" if folder.startswith("/") else "\\"  # the host's own way of joining paths
    return f'Successfully generated "{folder}{separator}{name}".'


# ---------------------------------------------------------------------------------------------
# Reading the generated installer back.

class Installer:
    """What pwinspect --json reports about one executable."""

    def __init__(self, ws, path):
        self.path = path
        result = ws.host.run(ws.host.options.inspect, ["--json", ws.host.path(path)])
        check(result.returncode == 0, f"pwinspect failed on {path}: {result.stderr!r}")
        self.data = json.loads(result.stdout.decode("utf-8"))

    def string(self, string_id, language):
        for entry in self.data.get("strings", []):
            if entry.get("id") == string_id and entry.get("language") == language:
                return entry.get("text")
        return None

    def resource(self, type_name, resource_id):
        for entry in self.data.get("resources", []):
            if str(entry.get("type")) == str(type_name) and entry.get("id") == resource_id:
                return entry
        return None

    def version(self):
        return self.data.get("version", {})

    def icon_group(self, group_id):
        for group in self.data.get("iconGroups", []):
            if group.get("name") == group_id:
                return group.get("entries", [])
        return []

    def package_digest(self):
        package = self.data.get("package") or {}
        return package.get("size"), package.get("sha256")


def expect_installer(ws, path, package_path, display_names, version_text, package_name=None):
    check(os.path.isfile(path), f"no installer at {path}")
    installer = Installer(ws, path)
    package_name = package_name or os.path.basename(package_path)
    for language in LANGUAGES:
        equal(installer.string(516, language), package_name, f"string 516, language {language}")
        equal(installer.string(519, language), display_names[language], f"string 519, language {language}")
    version = installer.version()
    equal(version.get("ProductVersion"), version_text, "ProductVersion")
    equal(version.get("FileVersion"), version_text, "FileVersion")
    numbers = [int(part) for part in version_text.split(".")]
    equal(version.get("fixedFileVersion"), numbers, "fixed file version")
    equal(version.get("fixedProductVersion"), numbers, "fixed product version")
    with open(package_path, "rb") as source:
        package = source.read()
    extracted = extract_package(ws, path, installer)
    equal(extracted, package, "the embedded package")
    return installer


def extract_package(ws, path, installer):
    """BIN 300 as our reader gives it, and under wine as the installer itself writes it out."""
    entry = installer.resource("BIN", 300)
    check(entry is not None, "no BIN 300 resource")
    check("hex" in entry, "pwinspect gave no bytes of BIN 300")
    ours = bytes.fromhex(entry["hex"])
    equal(installer.package_digest(), (len(ours), hashlib.sha256(ours).hexdigest()), "package size and digest")
    if ws.host.windows:
        out = tempfile.mkdtemp(dir=ws.root, prefix="extract-")
        result = ws.host.run(path, ["/extract", ws.host.path(out)])
        equal(result.returncode, 0, "exit code of /extract")
        equal(os.listdir(out), [installer.string(516, 1033)], "files written by /extract")
        with open(os.path.join(out, os.listdir(out)[0]), "rb") as source:
            equal(source.read(), ours, "the package as the installer itself writes it out")
    return ours


def expect_settings(ws, source, target_path, target_file, display, version, icon="", names=None):
    root = ws.settings_xml()
    check(root is not None, "GenSettings.xml was not written")
    equal(root.tag, "PackageInstallerGenerator", "document element")
    installer = root.find("installer")
    check(installer is not None, "no installer element")
    equal(installer.get("sourceFile"), source, "sourceFile")
    equal(installer.get("targetPath"), target_path, "targetPath")
    equal(installer.get("targetFile"), target_file, "targetFile")
    equal(installer.findtext("displayName"), display, "displayName")
    equal(installer.findtext("version"), version, "version")
    equal(installer.findtext("iconPath") or "", icon, "iconPath")
    saved = {int(location.get("lcid")): location.findtext("displayName") or ""
             for location in installer.iter("location")}
    for language, name in (names or {}).items():
        equal(saved.get(language), name, f"saved display name of {language}")


def all_languages(name):
    return {language: name for language in LANGUAGES}


def write_protected(ws, folder):
    """A wrapper command that runs the program with `folder` mounted read-only."""
    script = 'mount --bind "$0" "$0" && mount -o remount,ro,bind "$0" "$0" && exec "$@"'
    return ["unshare", "-m", "sh", "-c", script, folder]


# ---------------------------------------------------------------------------------------------
# Cases.

def case_road(ws):
    """-File demo.qpk -TargetDir out: demo.exe, display name demo, version 1.0.0.0, success."""
    package = ws.package()
    out = ws.folder("out")
    before = temp_listing(ws)
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    equal(temp_listing(ws), before, "the temporary folder")
    expect_run(ws, result, 0, success(ws.host.path(out), "demo.exe"))
    expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    expect_settings(ws, ws.host.path(package), ws.host.path(out), "demo.exe", "demo", "1.0.0.0")


def case_defaults(ws):
    """Only -File: target folder, installer name and display name come from the package."""
    package = ws.package("pkgs/Caf\u00e9 Notes.qpk")
    result = ws.run("-File", ws.host.path(package))
    folder = ws.host.path(os.path.dirname(package))
    expect_run(ws, result, 0, success(folder, "Caf\u00e9 Notes.exe"))
    expect_installer(ws, os.path.join(os.path.dirname(package), "Caf\u00e9 Notes.exe"), package,
                     all_languages("Caf\u00e9 Notes"), "1.0.0.0")
    expect_settings(ws, ws.host.path(package), folder, "Caf\u00e9 Notes.exe", "Caf\u00e9 Notes", "1.0.0.0")


def case_bare_package_name(ws):
    """-File as a bare name, no -TargetDir: the installer goes beside the package, in the working folder
    (Linux); the Windows program keeps its own folder for it."""
    scratch = ws.folder("work")
    package = ws.package("work/Notes.qpk")
    env = {} if ws.host.windows else {"TMPDIR": ws.temp}
    result = ws.host.run(ws.program, ["-File", "Notes.qpk"], cwd=scratch, env=env)
    folder = ws.bin if ws.host.windows else scratch
    expect_run(ws, result, 0, success(ws.host.path(folder), "Notes.exe"))
    expect_installer(ws, os.path.join(folder, "Notes.exe"), package, all_languages("Notes"), "1.0.0.0")
    expect_settings(ws, ws.host.path(package), ws.host.path(folder), "Notes.exe", "Notes", "1.0.0.0")
    if not ws.host.windows:
        equal(sorted(os.listdir(ws.bin)), sorted([os.path.basename(ws.program), TEMPLATE, "GenSettings.xml", LOG[0],
                                                  "PIGeneratorMutex.lock"]), "the program's folder")


def case_all_switches(ws):
    """Every field switch, -Force first: the values given land in the installer as typed."""
    package = ws.package()
    out = ws.folder("out")
    result = ws.run("-Force", "-Version", "2.10.0.65535", "-Display", "Demo Suite", "-Installer", "setup",
                    "-TargetDir", ws.host.path(out), "-File", ws.host.path(package))
    expect_run(ws, result, 0, success(ws.host.path(out), "setup.exe"))
    expect_installer(ws, os.path.join(out, "setup.exe"), package, all_languages("Demo Suite"), "2.10.0.65535")
    expect_settings(ws, ws.host.path(package), ws.host.path(out), "setup.exe", "Demo Suite", "2.10.0.65535")


def icon_images(path):
    """(width, height, bit count) -> image bytes of an .ico file."""
    with open(path, "rb") as source:
        data = source.read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    check(kind == 1, f"{path} is not an icon file")
    images = {}
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images[(width or 256, height or 256, bits)] = data[offset:offset + size]
    return images


def digest(data):
    return {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}


def case_icon(ws):
    """-Icon: every image of the installer's icon group is the matching image of the file."""
    package = ws.package()
    out = ws.folder("out")
    icon = ws.file("art/app.ico", open(os.path.join(ws.host.options.icons, "test-modern.ico"), "rb").read())
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
    expect_run(ws, result, 0, success(ws.host.path(out), "demo.exe"))
    installer = expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    wanted = icon_images(icon)
    group = installer.icon_group(100)
    check(group, "no icon group 100")
    for entry in group:
        key = (entry["width"] or 256, entry["height"] or 256, entry["bitCount"])
        check(key in wanted, f"the icon file has no image {key}")
        equal(entry["image"], digest(wanted[key]), f"icon image {key}")
    expect_settings(ws, ws.host.path(package), ws.host.path(out), "demo.exe", "demo", "1.0.0.0",
                    icon=ws.host.path(icon))


def case_icon_sizes_missing(ws):
    """An icon without one of the needed sizes: error 616; with -Force a warning and the template's icon."""
    package = ws.package()
    out = ws.folder("out")
    icon = ws.file("art/small.ico", open(os.path.join(ws.host.options.icons, "test-no48x24.ico"), "rb").read())
    message = (f'Failed to embed the icon into the installer. The icon file "{ws.host.path(icon)}" does not contain '
               'all of the required icon sizes. For the full requirements please check the Packwright Tool Guide.')
    arguments = ["-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon)]
    notes = icon_notes(ws.host.path(icon), "16x16 32-bit, 32x32 32-bit, 48x48 32-bit",
                       "16x16 8-bit, 16x16 24-bit, 32x32 8-bit, 32x32 24-bit, 48x48 8-bit")
    expect_run(ws, ws.run(*arguments), 1, message, console=[message] + notes)
    equal(os.listdir(out), [], "target folder after the refused build")

    finished = success(ws.host.path(out), "demo.exe")
    expect_run(ws, ws.run(*arguments, "-Force"), 2, warning(message), finished,
               console=[warning(message)] + notes + [finished])
    installer = expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    template = Installer(ws, os.path.join(ws.bin, TEMPLATE))
    check(template.icon_group(100), "the template has no icon group 100")
    equal(installer.icon_group(100), template.icon_group(100), "icon group 100 and its images")


ICON_CONVERT = "To make a suitable icon file: convert app.png -define icon:auto-resize=256,48,32,16 app.ico"


def icon_notes(path, lacking, present, png=None):
    """What standard error says after 616: the images the template needs that the file lacks, what it has."""
    notes = [f'The template needs these icon images that "{path}" lacks: {lacking}', f'"{path}" has: {present}']
    if png:
        notes.append(f"Images stored as PNG cannot take the place of one the template needs: {png}")
    return notes + [ICON_CONVERT]


def handmade_icon(images):
    """An .ico of (size, bits or "png") images: a bitmap header with that bit count, or a PNG signature."""
    header = struct.pack("<HHH", 0, 1, len(images))
    directory, data = b"", b""
    offset = 6 + 16 * len(images)
    for size, depth in images:
        if depth == "png":
            image = b"\x89PNG\r\n\x1a\n" + bytes(24)
            bits = 32
        else:
            image = struct.pack("<IiiHH", 40, size, size * 2, 1, depth) + bytes(24)
            bits = depth
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(image), offset + len(data))
        data += image
    return header + directory + data


def case_icon_refusals(ws):
    """Icons refused with 616: standard error names what the template needs that each lacks, and a PNG in its place."""
    package = ws.package()
    out = ws.folder("out")
    icons = [
        ("a PNG in the place of 48x48", [(16, 32), (32, 32), (48, "png")], "48x48 32-bit",
         "16x16 32-bit, 32x32 32-bit, 48x48 PNG", "48x48 PNG"),
        ("only a large PNG beside a small bitmap", [(16, 32), (256, "png")], "32x32 32-bit, 48x48 32-bit",
         "16x16 32-bit, 256x256 PNG", None),
        ("the right sizes at the wrong depth", [(16, 24), (32, 32), (48, 4)], "16x16 32-bit, 48x48 32-bit",
         "16x16 24-bit, 32x32 32-bit, 48x48 4-bit", None),
    ]
    for index, (label, images, lacking, present, png) in enumerate(icons):
        try:
            icon = ws.file(f"art/{index}.ico", handmade_icon(images))
            message = (f'Failed to embed the icon into the installer. The icon file "{ws.host.path(icon)}" does not '
                       'contain all of the required icon sizes. For the full requirements please check the Packwright '
                       'Tool Guide.')
            result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
            expect_run(ws, result, 1, message, console=[message] + icon_notes(ws.host.path(icon), lacking, present, png))
            equal(os.listdir(out), [], "target folder after the refused build")
        except Failure as failure:
            raise Failure(f"[{label}] {failure}") from None


def case_force_warnings(ws):
    """-Force with a too-long name, version 1.2 and a missing folder: three warnings, exit 2."""
    package = ws.package()
    missing = os.path.join(ws.root, "no-such-folder")
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(missing), "-Installer", "n" * 231,
                    "-Version", "1.2", "-Force")
    folder = ws.host.path(os.path.dirname(package))
    expect_run(ws, result, 2,
               warning("The .exe file name may not be longer than 230 characters."),
               warning("Invalid version format. The version should be 4 integers each between 0 and 65535 "
                       "which are dot-separated (i.e. 1.0.0.3)."),
               warning(f'Target directory "{ws.host.path(missing)}" does not exist.'),
               success(folder, "demo.exe"))
    expect_installer(ws, os.path.join(os.path.dirname(package), "demo.exe"), package, all_languages("demo"),
                     "1.0.0.0")
    check(not os.path.exists(missing), "the missing folder was created")


def case_without_force(ws):
    """The same inputs without -Force: only the first problem, as an error; nothing built."""
    package = ws.package()
    result = ws.run("-File", ws.host.path(package), "-Installer", "n" * 231, "-Version", "1.2")
    expect_run(ws, result, 1, "The .exe file name may not be longer than 230 characters.")
    check(ws.settings_xml() is None, "GenSettings.xml written by a refused run")
    equal(sorted(os.listdir(os.path.dirname(package))), ["demo.qpk"], "package folder")


def case_settings_file(ws):
    """-Settings with per-language names: each language gets its own name, the rest the default."""
    package = ws.package()
    out = ws.folder("out")
    names = {1031: "Demo (Deutsch)", 1041: "\u30c7\u30e2", 2052: "\u6f14\u793a"}
    locations = "".join(f'<location lcid="{lcid}"><displayName>{name}</displayName></location>'
                        for lcid, name in names.items())
    settings = ws.file("s/demo settings.xml",
                       '<?xml version="1.0" encoding="UTF-8"?>\n'
                       '<PackageInstallerGenerator version="1, 0, 0, 1">\n'
                       f'  <installer sourceFile="{ws.host.path(package)}" targetPath="{ws.host.path(out)}"'
                       ' targetFile="DemoSetup.exe">\n'
                       '    <displayName>Demo</displayName>\n    <version>3.1.4.1</version>\n'
                       f'    <iconPath/>\n    <i18n>{locations}</i18n>\n  </installer>\n'
                       '</PackageInstallerGenerator>\n')
    result = ws.run("-Settings", ws.host.path(settings))
    expect_run(ws, result, 0, success(ws.host.path(out), "DemoSetup.exe"))
    expected = all_languages("Demo")
    expected.update(names)
    expect_installer(ws, os.path.join(out, "DemoSetup.exe"), package, expected, "3.1.4.1")
    expect_settings(ws, ws.host.path(package), ws.host.path(out), "DemoSetup.exe", "Demo", "3.1.4.1",
                    names=names)


def case_usage(ws):
    """Malformed command lines: exactly the usage text in the log, exit 1, nothing read or written; on
    standard error the usage as lines, the word that was wrong and where to look."""
    package = ws.package()
    settings = ws.file("s.xml", "this file must not be read")
    p = ws.host.path(package)
    lines = [
        ("wrong case", ["-file", p], 'unknown switch "-file"'),
        ("unknown switch", ["-File", p, "-Output", "x"], 'unknown switch "-Output"'),
        ("a short switch", ["-h"], 'unknown switch "-h"'),
        ("switch twice", ["-File", p, "-File", p], 'switch "-File" is given twice'),
        ("stray word first", ["word", "-File", p], '"word" is not the value of a switch'),
        ("second word after a value", ["-File", p, "extra"], '"extra" is not the value of a switch'),
        ("one bare word", [p], f'"{p}" is not the value of a switch'),
        ("a word that forges a line", ["-File", p, "x\ny"], '"x\\ny" is not the value of a switch'),
        ("-Settings beside a field switch", ["-Settings", ws.host.path(settings), "-Icon", "i.ico"],
         'switch "-Icon" cannot be given beside -Settings'),
    ]
    for label, arguments, note in lines:
        try:
            result = ws.run(*arguments)
            expect_run(ws, result, 1, USAGE,
                       console=[USAGE, note, 'See "packwright --help" for the switches and their values.'])
            check(ws.settings_xml() is None, "GenSettings.xml written")
            equal(sorted(os.listdir(os.path.dirname(package))), ["demo.qpk"], "package folder")
        except Failure as failure:
            raise Failure(f"[{label}] {failure}") from None


def case_missing_values(ws):
    """A switch given without its value is named on standard error; the run goes on without it."""
    package = ws.package()
    out = ws.folder("out")
    p = ws.host.path(package)
    cases = [
        ("-File alone", ["-File", "-TargetDir", ws.host.path(out)], 1, ["You must enter a valid QPK file."],
         ['switch "-File" has no value']),
        ("two without values", ["-File", p, "-Display", "-TargetDir", ws.host.path(out), "-Version", "-Force"], 0,
         [success(ws.host.path(out), "demo.exe")], ['switch "-Display" has no value', 'switch "-Version" has no value']),
    ]
    for label, arguments, code, entries, notes in cases:
        try:
            expect_run(ws, ws.run(*arguments), code, *entries, console=notes + entries)
        except Failure as failure:
            raise Failure(f"[{label}] {failure}") from None


def case_settings_errors(ws):
    """808 for a missing file (also an empty path), 809 for bad syntax and for a foreign document."""
    missing = os.path.join(ws.root, "missing.xml")
    broken = ws.file("broken.xml", "<PackageInstallerGenerator><installer")
    foreign = ws.file("foreign.xml", "<?xml version=\"1.0\"?><other><installer/></other>")
    cases = [
        (["-Settings", ws.host.path(missing)], f'Settings file "{ws.host.path(missing)}" does not exist.'),
        (["-Settings"], 'Settings file "" does not exist.', 'switch "-Settings" has no value'),
        (["-Force", "-Settings", ws.host.path(broken)],
         f'Failed to parse the settings xml file "{ws.host.path(broken)}" due to bad syntax.'),
        (["-Settings", ws.host.path(foreign)],
         f'Failed to parse the settings xml file "{ws.host.path(foreign)}" due to bad syntax.'),
    ]
    for arguments, message, *notes in cases:
        try:
            expect_run(ws, ws.run(*arguments), 1, message, console=notes + [message])
            check(ws.settings_xml() is None, "GenSettings.xml written")
        except Failure as failure:
            raise Failure(f"[{arguments}] {failure}") from None


def case_missing_template(ws):
    """No PackageInstaller.exe beside the program: 619 naming it, no installer anywhere."""
    os.remove(os.path.join(ws.bin, TEMPLATE))
    package = ws.package()
    out = ws.folder("out")
    before = temp_listing(ws)
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    equal(temp_listing(ws), before, "the temporary folder")
    template = ws.host.path(os.path.join(ws.bin, TEMPLATE))
    expect_run(ws, result, 1, f'Could not find file "{template}".')
    equal(os.listdir(out), [], "target folder")
    # The settings were saved before the build, as for every accepted run.
    expect_settings(ws, ws.host.path(package), ws.host.path(out), "demo.exe", "demo", "1.0.0.0")


def case_write_protected(ws):
    """A read-only target folder: 608 naming it; the old installer there stays as it was."""
    package = ws.package()
    out = ws.folder("out")
    old = ws.file("out/demo.exe", b"the installer of an earlier run")
    if ws.host.windows:
        # The wine server opens the files, outside any namespace of ours: mount in place, undo after.
        subprocess.run(["mount", "--bind", out, out], check=True)
        try:
            subprocess.run(["mount", "-o", "remount,ro,bind", out, out], check=True)
            before = temp_listing(ws)
            result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
        finally:
            subprocess.run(["umount", out], check=True)
    else:
        before = temp_listing(ws)
        result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out),
                        wrap=write_protected(ws, out))
    equal(temp_listing(ws), before, "the temporary folder (the copy must be deleted)")
    expect_run(ws, result, 1,
               f'Failed to write to directory "{ws.host.path(out)}". Please make sure the directory is not full, '
               'locked or write protected and that you have sufficient permissions to write to it.')
    equal(os.listdir(out), ["demo.exe"], "target folder")
    with open(old, "rb") as source:
        equal(source.read(), b"the installer of an earlier run", "the earlier installer")


def case_temp_folder_write_protected(ws):
    """A temporary folder that exists but refuses writes (Linux): 608 naming it, no installer."""
    if ws.host.windows:  # there the temporary folder is the system's; no run of ours can protect it
        return
    package = ws.package()
    out = ws.folder("out")
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out),
                    wrap=write_protected(ws, ws.temp))
    expect_run(ws, result, 1,
               f'Failed to write to directory "{ws.temp}". Please make sure the directory is not full, '
               'locked or write protected and that you have sufficient permissions to write to it.')
    causes = [line for line in result.stderr.decode("utf-8").split("\n") if line.startswith(CAUSE)]
    equal(len(causes), 1, "cause lines")
    check(causes[0].startswith(CAUSE + ws.temp + "/") and causes[0].endswith(": Read-only file system"),
          f"the cause names the file refused in the temporary folder: {causes[0]!r}")
    equal(os.listdir(out), [], "target folder")
    equal(os.listdir(ws.temp), [], "the temporary folder")


def temp_listing(ws):
    """Every file under the folder the program makes its temporary copy in."""
    if ws.host.windows:
        result = ws.host.run(ws.host.options.helper, ["tempdir"])
        folder = ws.host.unix_path(result.stdout.decode("utf-8").strip())
    else:
        folder = ws.temp
    return sorted(os.path.relpath(os.path.join(base, name), folder)
                  for base, _, names in os.walk(folder) for name in names)


def hold_instance(ws, with_log):
    arguments = ["hold", MARKER] + ([ws.host.path(ws.bin)] if with_log else [])
    helper = ws.host.options.helper
    if not ws.host.windows:  # the lock lives in the program's state folder: the helper's own when beside it
        helper = os.path.join(ws.bin, os.path.basename(helper))
        shutil.copy2(ws.host.options.helper, helper)
    holder = ws.host.spawn(helper, arguments)
    line = holder.stdout.readline().strip()
    if line != "held":
        holder.kill()
        raise Failure(f"the helper could not hold the instance marker: {line!r}")
    return holder


def release(holder):
    holder.stdin.close()
    equal(holder.wait(timeout=60), 0, "exit code of the first instance")


def case_second_instance(ws):
    """A running instance without a log: the second run logs 617 and ends with 1."""
    package = ws.package()
    holder = hold_instance(ws, with_log=False)
    try:
        result = ws.run("-File", ws.host.path(package))
        expect_run(ws, result, 1, "Another Packwright is already running.")
        check(ws.settings_xml() is None, "GenSettings.xml written by the second instance")
        equal(holder.poll(), None, "the first instance ended")
    finally:
        release(holder)
    # Once the first has gone, a run goes through.
    expect_run(ws, ws.run("-File", ws.host.path(package)), 0,
               success(ws.host.path(os.path.dirname(package)), "demo.exe"))


def case_second_command_line_run(ws):
    """A running command-line run holds its log: the second runs without one and leaves it alone."""
    package = ws.package()
    holder = hold_instance(ws, with_log=True)
    try:
        result = ws.run("-File", ws.host.path(package))
        equal(result.returncode, 1, "exit code of the second run")
        equal(ws.log(), log_bytes("first run"), "the first run's log")
        if not ws.host.windows:  # the lost 617 still reaches the terminal
            equal(result.stderr.decode("utf-8"), "Another Packwright is already running.\n", "standard error")
    finally:
        release(holder)
    equal(ws.log(), log_bytes("first run"), "the first run's log after it closed")


def case_temp_is_a_file(ws):
    """A file named "temp" beside the program: no log, but the run completes with its code."""
    blocker = ws.file("bin/temp", b"in the way")
    package = ws.package()
    out = ws.folder("out")
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    equal(result.returncode, 0, "exit code")
    expect_installer(ws, os.path.join(out, "demo.exe"), package, all_languages("demo"), "1.0.0.0")
    with open(blocker, "rb") as source:
        equal(source.read(), b"in the way", "the file named temp")
    refused = ws.run("-File")  # no value: 603
    equal(refused.returncode, 1, "exit code of a refused run")
    if not ws.host.windows:
        equal(refused.stderr.decode("utf-8"), 'switch "-File" has no value\nYou must enter a valid QPK file.\n',
              "standard error")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", choices=["linux", "windows"], required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--icons", required=True, help="the build's folder of drawn icons")
    parser.add_argument("--wine-run")
    parser.add_argument("--prefix")
    parser.add_argument("cases", nargs="*")
    options = parser.parse_args()

    for name in ("bin", "inspect", "helper", "package", "icons", "wine_run", "prefix"):
        value = getattr(options, name)
        if value and (os.sep in value or os.path.exists(value)):
            setattr(options, name, os.path.abspath(value))
    host = Host(options)
    names = options.cases or sorted(CASES)
    failed = []
    for name in names:
        if name not in CASES:
            print(f"unknown case {name}; known: {', '.join(sorted(CASES))}")
            return 2
        root = tempfile.mkdtemp(prefix=f"pw-e2e-{name}-")
        try:
            host.check_path_mapping(root)
            CASES[name](Workspace(host, root))
            print(f"ok   {name}")
        except Exception as error:  # report every case, then fail
            failed.append(name)
            print(f"FAIL {name}: {error}")
            if not isinstance(error, Failure):
                traceback.print_exc()
        finally:
            shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
