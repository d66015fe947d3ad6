#!/usr/bin/env python3
"""Packs a Windows build folder as the download for Windows users (make windows-zip names it
packwright-<version>-windows-x64.zip): the programs, stripped, and the README, the tool guide and the
licence as text with CR LF line ends.

A commit gives the same bytes whoever packs it and whenever: every entry has the time of
SOURCE_DATE_EPOCH (by default the commit's time), fixed permissions and no extra fields, and the
entries come in a fixed order.

    make-windows-zip.py BUILD_DIR ZIP_FILE        (STRIP names another strip)
"""
import os
import subprocess
import sys
import tempfile
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name in the zip, file of the build (bin/) or of the source tree, how it goes in: a program stripped,
# the template as built (it is linked stripped, and stays the very bytes the builds ship), text for Windows
CONTENTS = [
    ("Packwright.exe", "bin/Packwright.exe", "program"),
    ("Packwright.com", "bin/Packwright.com", "program"),
    ("PackageInstaller.exe", "bin/PackageInstaller.exe", "template"),
    ("Tessel.exe", "bin/Tessel.exe", "program"),
    ("README.txt", "README.md", "text"),
    ("TOOL-GUIDE.txt", "docs/tool-guide.md", "text"),
    ("LICENSE.txt", "packaging/copyright", "text"),
]


def source_date_epoch():
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if not value:
        try:
            value = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"], check=True,
                                   capture_output=True, text=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            sys.exit("make-windows-zip.py: no git history here; set SOURCE_DATE_EPOCH")
    # A zip file's times start in 1980.
    return max(int(value), 315532800)


def stripped(path):
    strip = os.environ.get("STRIP", "x86_64-w64-mingw32-strip")
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, os.path.basename(path))
        # strip stamps the image with the time it ran unless told a time; 0, as the build links them.
        subprocess.run([strip, "-o", out, path], check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        with open(out, "rb") as file:
            return file.read()


def windows_text(path):
    with open(path, "rb") as file:
        data = file.read()
    # UTF-8 with its mark, which the Notepad of older Windows needs to tell it from the ANSI code page.
    return b"\xef\xbb\xbf" + data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, target = sys.argv[1:]
    stamp = time.gmtime(source_date_epoch())[:6]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, origin, kind in CONTENTS:
            if kind == "program":
                data, mode = stripped(os.path.join(build, origin)), 0o755
            elif kind == "template":
                with open(os.path.join(build, origin), "rb") as file:
                    data, mode = file.read(), 0o755
            else:
                data, mode = windows_text(os.path.join(SOURCE, origin)), 0o644
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3  # Unix, so that the permissions below are read as such
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    os.replace(partial, target)
    print(target)


if __name__ == "__main__":
    main()
