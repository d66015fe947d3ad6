#!/usr/bin/env python3
"""The Debian packages of a build, as a user gets them: packwright, and its dialog packwright-gui.

Packs the build twice with the recipe of make deb, at two times and under two umasks, and wants
the same bytes; unpacks the program's package alone into a folder with a space in its name; checks
what it holds; and runs the unpacked usr/bin/packwright as a user who is not root (setpriv to
nobody when run as root), who must get an installer, with the run log and GenSettings.xml in their
~/.local/state/packwright and nothing written under the unpacked tree. Started without arguments
and without the dialog's package, the program says so in one line. The dialog's package is then
unpacked over it. Exit code 77 (skipped) only when no such user can be had.

    deb_test.py --recipe make-deb.sh --cpack CPACK --cmake CMAKE --build BUILD_DIR --version VERSION
                --package DEMO.qpk deb|install|lintian

The case "install" runs the install rules with another PREFIX under a DESTDIR instead; the case
"lintian" packs the build and wants no error or warning from lintian.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

SKIP = 77
NOBODY = 65534
PACKAGES = ("packwright", "packwright-gui")
# What the program's package may depend on: no toolkit, so that machines that never open the
# dialog go without Qt (libssl3 holds libcrypto; libgcc-s1 comes with libstdc++).
PROGRAM_DEPENDS = {"libc6", "libgcc-s1", "libstdc++6", "libxml2", "libssl3"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240, **kwargs)


def pack(options, out, umask, epoch):
    """The build packed by the recipe of make deb, started under that umask: {package: file}."""
    previous = os.umask(umask)
    try:
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch), CPACK=options.cpack)
        result = run(["sh", options.recipe, options.build, out], env=env)
    finally:
        os.umask(previous)
    check(result.returncode == 0, f"packing failed: {result.stdout.decode()}{result.stderr.decode()}")
    debs = sorted(name for name in os.listdir(out) if name.endswith(".deb"))
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    expected = sorted(f"{package}_{options.version}_{arch}.deb" for package in PACKAGES)
    check(debs == expected, f"cpack wrote {debs}, not {expected}")
    return {package: os.path.join(out, f"{package}_{options.version}_{arch}.deb") for package in PACKAGES}


def snapshot(root):
    """Every entry under root with its kind, bits, size, time and link target."""
    entries = {}
    for folder, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            target = os.readlink(path) if stat.S_ISLNK(info.st_mode) else None
            entries[os.path.relpath(path, root)] = (info.st_mode, info.st_size, info.st_mtime_ns, target)
    return entries


def expect_program_contents(root):
    """The program's package: everything but the dialog module."""
    usr = os.path.join(root, "usr")
    for program in ("packwright", "pwinspect"):
        link = os.path.join(usr, "bin", program)
        check(os.path.islink(link), f"usr/bin/{program} is no link")
        check(os.readlink(link) == f"../lib/packwright/{program}", f"usr/bin/{program} -> {os.readlink(link)}")
        check(os.access(os.path.realpath(link), os.X_OK), f"usr/bin/{program} leads to no program")
        page = os.path.join(usr, "share", "man", "man1", program + ".1.gz")
        check(os.path.isfile(page), f"no manual page {program}.1.gz")
        rendered = run(["sh", "-c", 'gzip -dc "$1" | groff -man -Tutf8 -ww 2>&1 >/dev/null', "-", page])
        check(rendered.returncode == 0 and not rendered.stdout, f"{program}.1: {rendered.stdout.decode()}")
    folder = os.path.join(usr, "lib", "packwright")
    check(sorted(os.listdir(folder)) == ["PackageInstaller.exe", "packwright", "pwinspect"],
          f"usr/lib/packwright holds {sorted(os.listdir(folder))}")
    for name in ("README.md", "tool-guide.md", "copyright", "changelog.gz"):
        check(os.path.isfile(os.path.join(usr, "share", "doc", "packwright", name)), f"no share/doc/packwright/{name}")
    with gzip.open(os.path.join(usr, "share", "man", "man1", "packwright.1.gz"), "rt", encoding="utf-8") as page:
        text = page.read()
    check("/usr/share/doc/packwright/tool-guide.md" in text and os.path.isfile(os.path.join(
        root, "usr/share/doc/packwright/tool-guide.md")), "packwright.1 names no installed tool guide")
    desktop = os.path.join(usr, "share", "applications", "packwright.desktop")
    validated = run(["desktop-file-validate", desktop])
    check(validated.returncode == 0 and not validated.stdout, f"desktop entry: {validated.stdout.decode()}")
    with open(desktop, encoding="utf-8") as entry:
        lines = entry.read().splitlines()
    check("Exec=packwright" in lines, "the desktop entry does not start the dialog")
    check("Icon=packwright" in lines, "the desktop entry names no icon")
    icon = os.path.join(usr, "share", "icons", "hicolor", "48x48", "apps", "packwright.png")
    with open(icon, "rb") as png:
        check(png.read(8) == b"\x89PNG\r\n\x1a\n", "the desktop icon is no PNG")


def needed_packages(root, names):
    """The packages that hold the shared libraries the unpacked binaries name, as dpkg knows them."""
    packages = set()
    folder = os.path.join(root, "usr", "lib", "packwright")
    for name in names:
        dynamic = run(["readelf", "-d", os.path.join(folder, name)]).stdout.decode()
        for line in dynamic.splitlines():
            if "(NEEDED)" not in line:
                continue
            soname = line.split("[", 1)[1].rstrip("]")
            owner = run(["dpkg", "-S", "*/" + soname])
            check(owner.returncode == 0, f"no package holds {soname}")
            packages.add(owner.stdout.decode().split(":", 1)[0])
    return packages


def control_fields(deb):
    fields = {}
    for line in run(["dpkg-deb", "-f", deb]).stdout.decode().splitlines():
        if ":" in line and not line.startswith(" "):
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def relations(value):
    return {item.split()[0]: item.strip() for item in value.split(",") if item.strip()}


def expect_control(debs, version, root):
    """Names, versions, relations and owners of both packages; the dialog's package needs the
    program of its own version; neither has maintainer scripts, so dpkg -r leaves nothing behind."""
    for package, deb in debs.items():
        fields = control_fields(deb)
        check(fields.get("Package") == package, f"package name {fields.get('Package')}")
        check(fields.get("Version") == version, f"{package} version {fields.get('Version')}")
        check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", fields.get("Maintainer", "")),
              f"{package}: maintainer {fields.get('Maintainer')!r} is no contact")
        for member in run(["dpkg-deb", "-c", deb]).stdout.decode().splitlines():
            check(" root/root " in member, f"not owned by root: {member}")
        control = run(["dpkg-deb", "--ctrl-tarfile", deb]).stdout
        members = sorted(m for m in run(["tar", "-t"], input=control).stdout.decode().split() if m != "./")
        check(members == ["./control", "./md5sums"], f"{package} control members {members}")

    program = control_fields(debs["packwright"])
    depends = relations(program.get("Depends", ""))
    needed = needed_packages(root, ("packwright", "pwinspect"))
    check("libc6" in needed, f"the programs need only {needed}")
    check(needed <= depends.keys(), f"packwright's Depends lacks {needed - depends.keys()}: {depends}")
    check(depends.keys() <= PROGRAM_DEPENDS, f"packwright depends on {depends.keys() - PROGRAM_DEPENDS}")
    check(set(relations(program.get("Recommends", ""))) == {"packwright-gui"},
          f"packwright recommends {program.get('Recommends')}")

    gui = control_fields(debs["packwright-gui"])
    depends = relations(gui.get("Depends", ""))
    check(depends.get("packwright") == f"packwright (= {version})", f"packwright-gui depends on {depends}")
    return depends


def expect_gui(depends, root):
    """The dialog's package, unpacked over the program's: the module, and the libraries it needs."""
    folder = os.path.join(root, "usr", "lib", "packwright")
    check(os.path.isfile(os.path.join(folder, "packwright-qt.so")), "no usr/lib/packwright/packwright-qt.so")
    needed = needed_packages(root, ("packwright-qt.so",))
    check("libqt6widgets6" in needed, f"the module needs only {needed}")
    check(needed <= depends.keys(), f"packwright-gui's Depends lacks {needed - depends.keys()}: {depends}")
    for name in ("copyright", "changelog.gz"):
        check(os.path.isfile(os.path.join(root, "usr", "share", "doc", "packwright-gui", name)),
              f"no share/doc/packwright-gui/{name}")


def unpack(deb, root):
    result = run(["dpkg-deb", "-x", deb, root])
    check(result.returncode == 0, f"dpkg-deb -x {deb}: {result.stderr.decode()}")


def lintian(options):
    """Both packages as lintian sees them: no error or warning (infos are shown, not counted)."""
    if shutil.which("lintian") is None:
        print("FAILED: lintian is missing (make deps installs it)")
        return 1
    work = tempfile.mkdtemp(prefix="pw-lintian-")
    try:
        debs = pack(options, os.path.join(work, "pack"), 0o022, int(time.time()))
        result = run(["lintian", "--fail-on", "error,warning", "--info", "--tag-display-limit", "0"]
                     + sorted(debs.values()))
        print(result.stdout.decode(), end="")
        check(result.returncode == 0, f"lintian exit code {result.returncode}: {result.stderr.decode()}")
        print("ok: lintian finds no error or warning in", " and ".join(PACKAGES))
        return 0
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


def as_user(uid, gid, home, command):
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8"}
    if uid is None:
        return run(command, env=env)
    return run(["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--"] + command, env=env)


def staged_install(options):
    """The install rules under another PREFIX, staged under DESTDIR, as make install passes them."""
    work = tempfile.mkdtemp(prefix="pw-install-")
    try:
        env = dict(os.environ, DESTDIR=os.path.join(work, "stage"))
        result = run([options.cmake, "--install", options.build, "--prefix", "/opt/pw test"], env=env)
        check(result.returncode == 0, f"cmake --install: {result.stdout.decode()}{result.stderr.decode()}")
        root = os.path.join(work, "stage", "opt", "pw test")
        check(sorted(os.listdir(root)) == ["bin", "lib", "share"], f"installed {os.listdir(root)}")
        for program in ("packwright", "pwinspect"):
            link = os.path.join(root, "bin", program)
            check(os.readlink(link) == f"../lib/packwright/{program}", f"bin/{program} -> {os.readlink(link)}")
        shown = run([os.path.join(root, "bin", "packwright"), "--version"])
        check(shown.stdout == f"packwright {options.version}\n".encode(), f"--version: {shown.stdout!r}")
        print("ok: installed under DESTDIR and PREFIX")
        return 0
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for name in ("recipe", "cpack", "cmake", "build", "version", "package"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("case", choices=("deb", "install", "lintian"))
    options = parser.parse_args()
    if options.case == "install":
        return staged_install(options)
    if options.case == "lintian":
        return lintian(options)

    uid = gid = None
    if os.geteuid() == 0:
        if shutil.which("setpriv") is None:
            print("skipped: running as root and setpriv is missing, so there is no other user to run as")
            return SKIP
        uid = gid = NOBODY

    work = tempfile.mkdtemp(prefix="pw-deb-")
    try:
        os.chmod(work, 0o755)
        epoch = int(time.time()) - 86400
        first = pack(options, os.path.join(work, "pack1"), 0o022, epoch)
        time.sleep(1.1)
        second = pack(options, os.path.join(work, "pack2"), 0o077, epoch)
        stamp = time.strftime("%Y-%m-%d %H:%M", time.gmtime(epoch))
        for package in PACKAGES:
            with open(first[package], "rb") as a, open(second[package], "rb") as b:
                check(a.read() == b.read(), f"two packings of one build differ: {package}")
            listed = run(["dpkg-deb", "-c", first[package]]).stdout.decode()
            check(all(stamp in line for line in listed.splitlines()), f"{package}: times are not SOURCE_DATE_EPOCH")
            alone = os.path.join(work, "unpacked-" + package)
            unpack(first[package], alone)
            with gzip.open(os.path.join(alone, "usr/share/doc", package, "changelog.gz"), "rt") as changelog:
                dated = changelog.read().rstrip("\n").rsplit("  ", 1)[-1]
            check(dated == time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(epoch)),
                  f"{package}: the changelog is dated {dated}")

        root = os.path.join(work, "unpacked here")
        unpack(first["packwright"], root)
        gui_depends = expect_control(first, options.version, root)
        expect_program_contents(root)

        home = os.path.join(work, "home")
        out = os.path.join(work, "out")
        os.mkdir(home, 0o700)
        os.mkdir(out, 0o755)
        package = os.path.join(work, "demo.qpk")
        shutil.copyfile(options.package, package)
        os.chmod(package, 0o644)
        if uid is not None:
            os.chown(home, uid, gid)
            os.chown(out, uid, gid)
        before = snapshot(root)
        packwright = os.path.join(root, "usr", "bin", "packwright")
        pwinspect = os.path.join(root, "usr", "bin", "pwinspect")

        shown = as_user(uid, gid, home, [packwright, "--version"])
        check((shown.returncode, shown.stdout) == (0, f"packwright {options.version}\n".encode()),
              f"--version: {shown.returncode} {shown.stdout!r} {shown.stderr!r}")
        generated = as_user(uid, gid, home, [packwright, "-File", package, "-TargetDir", out])
        check(generated.returncode == 0, f"exit code {generated.returncode}: {generated.stderr.decode()}")
        installer = os.path.join(out, "demo.exe")
        check(os.path.isfile(installer), "no installer written")

        state = os.path.join(home, ".local", "state", "packwright")
        check(stat.S_IMODE(os.lstat(state).st_mode) == 0o700, "the state folder is not private")
        if uid is not None:
            check(os.lstat(state).st_uid == uid, "the state folder is not the user's")
        with open(os.path.join(state, "temp", "VexaInstallGen.log"), "rb") as log:
            expected = f'Successfully generated "{out}/demo.exe".\r\n'.encode("utf-16-le")
            check(log.read() == expected, "the run log in the state folder")
        check(os.path.isfile(os.path.join(state, "GenSettings.xml")), "no GenSettings.xml in the state folder")
        check(snapshot(root) == before, "the run wrote under the unpacked tree")

        inspected = as_user(uid, gid, home, [pwinspect, installer, "--json"])
        check(inspected.returncode == 0, f"pwinspect: {inspected.stderr.decode()}")
        with open(package, "rb") as source:
            digest = hashlib.sha256(source.read()).hexdigest()
        check(json.loads(inspected.stdout)["package"]["sha256"] == digest, "the installer holds another package")

        # Without the dialog's package a start with no arguments says why in one line.
        dialog = as_user(uid, gid, home, [packwright])
        said = [line for line in dialog.stderr.decode().splitlines() if "dialog module" in line]
        check(dialog.returncode != 0 and len(said) == 1 and "cannot load the dialog module packwright-qt.so" in said[0],
              f"no arguments, no dialog: {dialog.returncode} {dialog.stderr!r}")

        unpack(first["packwright-gui"], root)
        expect_gui(gui_depends, root)
        print("ok: packed alike twice; unpacked at", root, "and run by uid", os.geteuid() if uid is None else uid)
        return 0
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
