#!/usr/bin/env python3
"""The Linux and the Windows generator, each with the template its own build ships, make the same
installer from the same inputs: the template is built one way on both hosts, and the stamping is
the project's own code on both.

Each program runs from a copy of its bin folder, in a copy of one folder of inputs, with the same
arguments; the inputs are named relative to that folder, so one settings file serves both hosts.

    same_installers.py LINUX_BUILD WINDOWS_BUILD WORK_DIR
"""
import os
import shutil
import subprocess
import sys

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<PackageInstallerGenerator version="1, 0, 0, 1">
  <installer sourceFile="Notes.qpk" targetPath="out" targetFile="NotesSetup.exe">
    <displayName>Notes</displayName>
    <version>1.2.0.0</version>
    <iconPath>art/app.ico</iconPath>
    <i18n>
      <location lcid="1031"><displayName>Notizen</displayName></location>
      <location lcid="3082"><displayName>Notas</displayName></location>
      <location lcid="1036"><displayName>Bloc-notes</displayName></location>
      <location lcid="1041"><displayName>\u30ce\u30fc\u30c8</displayName></location>
      <location lcid="2052"><displayName>\u7b14\u8bb0</displayName></location>
    </i18n>
  </installer>
</PackageInstallerGenerator>
"""

# name, arguments, the installer it writes (below the inputs folder)
CASES = [
    ("defaults", ["-File", "Notes.qpk", "-TargetDir", "out"], "out/Notes.exe"),
    ("icon, version and display name",
     ["-File", "Notes.qpk", "-TargetDir", "out", "-Installer", "Stamped", "-Version", "2.5.0.17",
      "-Display", "Notes Pro Edition", "-Icon", "art/app.ico"], "out/Stamped.exe"),
    ("settings with several languages", ["-Settings", "build.xml"], "out/NotesSetup.exe"),
]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    linux, windows, work = (os.path.abspath(a) for a in sys.argv[1:])
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    wine_run = os.path.join(source, "scripts", "wine-run.sh")
    prefix = os.path.join(work, "wineprefix")
    shutil.rmtree(os.path.join(work, "runs"), ignore_errors=True)
    failures = []

    templates = [open(os.path.join(b, "bin", "PackageInstaller.exe"), "rb").read() for b in (linux, windows)]
    if templates[0] != templates[1]:
        failures.append(f"the templates differ: {len(templates[0])} bytes (Linux build), "
                        f"{len(templates[1])} bytes (Windows build)")

    hosts = {
        "linux": (os.path.join(linux, "bin"), "packwright", []),
        "windows": (os.path.join(windows, "bin"), "Packwright.exe", ["sh", wine_run, prefix]),
    }
    for number, (name, arguments, installer) in enumerate(CASES):
        made = {}
        for host, (bin_dir, program, runner) in hosts.items():
            root = os.path.join(work, "runs", str(number), host)
            os.makedirs(os.path.join(root, "bin"))
            for file in (program, "PackageInstaller.exe"):
                shutil.copy2(os.path.join(bin_dir, file), os.path.join(root, "bin", file))
            inputs = os.path.join(root, "inputs")
            os.makedirs(os.path.join(inputs, "out"))
            os.makedirs(os.path.join(inputs, "art"))
            shutil.copyfile(os.path.join(source, "examples", "demo.qpk"), os.path.join(inputs, "Notes.qpk"))
            shutil.copyfile(os.path.join(linux, "icons", "test-modern.ico"), os.path.join(inputs, "art", "app.ico"))
            with open(os.path.join(inputs, "build.xml"), "w", encoding="utf-8") as out:
                out.write(SETTINGS)
            with open(os.path.join(root, "output"), "wb") as output:
                code = subprocess.run(runner + [os.path.join(root, "bin", program)] + arguments, cwd=inputs,
                                      stdin=subprocess.DEVNULL, stdout=output, stderr=output,
                                      timeout=120).returncode
            path = os.path.join(inputs, installer)
            if code != 0 or not os.path.isfile(path):
                failures.append(f"{name}: the {host} program ended with {code} and wrote no {installer}")
                continue
            with open(path, "rb") as file:
                made[host] = file.read()
        if len(made) == 2 and made["linux"] != made["windows"]:
            first = next(i for i, (a, b) in enumerate(zip(made["linux"], made["windows"])) if a != b) \
                if len(made["linux"]) == len(made["windows"]) else None
            failures.append(f"{name}: the installers differ ({len(made['linux'])} and {len(made['windows'])} "
                            f"bytes{'' if first is None else f', first at offset {first:#x}'})")
        elif len(made) == 2:
            print(f"same: {name} ({len(made['linux'])} bytes)")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
