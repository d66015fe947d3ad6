#!/usr/bin/env python3
"""Two builds of one source tree give the same Debian packages.

Copies the sources into another folder, sets every copied file to another modification time, builds
there what the packages need (make programs) and packs that build and the build under test with the
recipe of make deb at one SOURCE_DATE_EPOCH. The packages must be alike byte for byte; when they
are not, the files that differ are named. A file time, a path or a build time that reaches a
package shows here.

    rebuild_test.py --source SOURCE_DIR --build BUILD_DIR --build-type TYPE --cpack CPACK
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

# Another time than a checkout's: 2001-09-09.
SOURCE_TIME = 1_000_000_000
EPOCH = 1_700_000_000
SKIPPED_DIRS = {"build", "out", ".git"}


class Failure(Exception):
    pass


def run(command, log, **kwargs):
    with open(log, "ab") as output:
        result = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        with open(log, "rb") as output:
            tail = output.read()[-4000:].decode(errors="replace")
        raise Failure(f"{' '.join(command)} ended with {result.returncode}:\n{tail}")


def copy_sources(source, target):
    """The tree without build folders, each file and folder at SOURCE_TIME."""
    shutil.copytree(source, target, symlinks=True,
                    ignore=lambda folder, names: [n for n in names if n in SKIPPED_DIRS and folder == source])
    for folder, names, files in os.walk(target, topdown=False):
        for name in files + names:
            os.utime(os.path.join(folder, name), (SOURCE_TIME, SOURCE_TIME), follow_symlinks=False)
    os.utime(target, (SOURCE_TIME, SOURCE_TIME))


def pack(options, build, out, log):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH), CPACK=options.cpack)
    run(["sh", os.path.join(options.source, "scripts", "make-deb.sh"), build, out], log, env=env)
    return sorted(name for name in os.listdir(out) if name.endswith(".deb"))


def differences(one, two, work):
    """The members of two packages that differ, control files included."""
    found = []
    trees = []
    for n, deb in enumerate((one, two)):
        tree = os.path.join(work, f"tree-{n}")
        os.makedirs(tree)
        for what, flag in (("data", "-x"), ("control", "-e")):
            subprocess.run(["dpkg-deb", flag, deb, os.path.join(tree, what)], check=True)
        trees.append(tree)

    def walk(compared, where):
        found.extend(os.path.join(where, name) for name in compared.diff_files + compared.left_only
                     + compared.right_only)
        for name, sub in compared.subdirs.items():
            walk(sub, os.path.join(where, name))

    walk(filecmp.dircmp(trees[0], trees[1]), "")
    # dircmp compares by size and time first: look at the bytes of the files it calls equal too.
    for folder, _, files in os.walk(trees[0]):
        for name in files:
            left = os.path.join(folder, name)
            right = os.path.join(trees[1], os.path.relpath(left, trees[0]))
            if os.path.isfile(right) and not filecmp.cmp(left, right, shallow=False):
                relative = os.path.relpath(left, trees[0])
                if relative not in found:
                    found.append(relative)
    return found or ["(the archives only)"]


def main():
    parser = argparse.ArgumentParser()
    for name in ("source", "build", "build-type", "cpack"):
        parser.add_argument("--" + name, required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="pw-rebuild-")
    log = os.path.join(work, "build.log")
    try:
        copy = os.path.join(work, "copied sources")
        copy_sources(options.source, copy)
        jobs = str(min(4, os.cpu_count() or 1))
        run(["make", "-C", copy, "programs", f"BUILD_TYPE={options.build_type}", f"JOBS={jobs}"], log)

        here = os.path.join(work, "here")
        there = os.path.join(work, "there")
        names = pack(options, options.build, here, log)
        check_names = pack(options, os.path.join(copy, "build", "linux"), there, log)
        if names != check_names or not names:
            raise Failure(f"the builds packed {names} and {check_names}")
        failed = False
        for name in names:
            one, two = os.path.join(here, name), os.path.join(there, name)
            if filecmp.cmp(one, two, shallow=False):
                print(f"same:    {name}")
            else:
                failed = True
                print(f"DIFFERS: {name}: {', '.join(differences(one, two, os.path.join(work, name)))}")
        return 1 if failed else 0
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
