#!/usr/bin/env python3
"""Checks that Tessel.exe holds exactly its resources, as pwinspect reports them.

check-resources.py COMMAND...   runs COMMAND (pwinspect --json Tessel.exe, possibly under wine)
"""
import json
import subprocess
import sys

SIX = [(16, 16, 8), (16, 16, 24), (32, 32, 8), (32, 32, 24), (48, 48, 8), (48, 48, 24)]


def main(command):
    run = subprocess.run(command, capture_output=True, timeout=120)
    if run.returncode != 0:
        print("pwinspect failed (%d): %s" % (run.returncode, run.stderr.decode(errors="replace")))
        return 1
    report = json.loads(run.stdout)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    resources = sorted(((r["type"], r["name"], r["language"]) for r in report["resources"]), key=repr)
    expected = sorted([(3, i, 1033) for i in range(1, 7)] +
                      [(5, 100, 1033), (5, 102, 1033), (6, 7, 1033), (14, 131, 1033), (16, 1, 1033)], key=repr)
    check(resources == expected, "resources %s, expected %s" % (resources, expected))
    check(report["strings"] == [{"language": 1033, "id": 101, "text": "&About Tessel..."}],
          "strings %s" % report["strings"])

    versions = report["versions"]
    check(len(versions) == 1, "one version resource, found %d" % len(versions))
    if versions:
        version = versions[0]
        check((version["name"], version["language"]) == (1, 1033), "version resource 1 in 1033")
        fixed = version["fixed"]
        check((fixed["fileVersion"], fixed["productVersion"]) == ("1.0.0.1", "1.0.0.1"), "fixed versions %s" % fixed)
        tables = {t["key"]: {s["key"]: s["value"] for s in t["strings"]} for t in version["stringTables"]}
        check(tables == {"040904e4": {
            "FileDescription": "Vexa Test App", "FileVersion": "1.0.0.1", "InternalName": "Tessel.exe",
            "OriginalFilename": "Tessel.exe", "ProductVersion": "1.0.0.1"}}, "version strings %s" % tables)
        check(version["translations"] == [{"language": 1033, "codePage": 1252}],
              "translations %s" % version["translations"])

    groups = report["iconGroups"]
    check([(g["name"], g["language"]) for g in groups] == [(131, 1033)], "icon groups %s" % groups)
    if groups:
        entries = [(e["width"], e["height"], e["bitCount"]) for e in groups[0]["entries"]]
        check(entries == SIX, "icon group 131 entries %s" % entries)
        check(all(e["image"] and e["image"]["size"] == e["bytesInResource"] for e in groups[0]["entries"]),
              "every entry names an image of its size")
    check(report["package"] is None, "no package resource")

    for f in failures:
        print("FAIL: " + f)
    print("Tessel resources: %s" % ("as expected" if not failures else "%d differences" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
