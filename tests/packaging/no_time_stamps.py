#!/usr/bin/python3
"""The Windows images of a build carry no time stamp, so that two builds of one commit are alike.

no_time_stamps.py IMAGE... checks, through pefile (a reader that is not ours), the link time in the
file header and the time fields of the debug, export and resource directories.
"""
import sys

import pefile


def resource_times(directory, where="resources"):
    yield where, directory.struct.TimeDateStamp
    for entry in directory.entries:
        if hasattr(entry, "directory"):
            yield from resource_times(entry.directory, f"{where}/{entry.id if entry.name is None else entry.name}")


def stamps(image):
    yield "file header", image.FILE_HEADER.TimeDateStamp
    for debug in getattr(image, "DIRECTORY_ENTRY_DEBUG", []):
        yield "debug directory", debug.struct.TimeDateStamp
    if hasattr(image, "DIRECTORY_ENTRY_EXPORT"):
        yield "export directory", image.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp
    if hasattr(image, "DIRECTORY_ENTRY_RESOURCE"):
        yield from resource_times(image.DIRECTORY_ENTRY_RESOURCE)


def main(paths):
    failed = False
    for path in paths:
        image = pefile.PE(path)
        found = [(where, value) for where, value in stamps(image) if value != 0]
        for where, value in found:
            print(f"{path}: {where} holds the time {value:#x}")
        failed |= bool(found)
        if not found:
            print(f"{path}: no time stamps")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
