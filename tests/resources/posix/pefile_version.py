"""Prints what pefile reads from the version resource of each file given, as one JSON object."""
import json
import sys

import pefile


def text(value):
    return value.decode("utf-8") if isinstance(value, bytes) else str(value)


def read(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    found = {"tables": {}, "translations": [], "fixed": [], "warnings": pe.get_warnings()}
    for fixed in getattr(pe, "VS_FIXEDFILEINFO", []):
        found["fixed"].append([fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS,
                               fixed.ProductVersionLS])
    for group in getattr(pe, "FileInfo", []):
        for info in group:
            key = text(info.Key)
            if key == "StringFileInfo":
                for table in info.StringTable:
                    found["tables"][text(table.LangID)] = [[text(k), text(v)] for k, v in table.entries.items()]
            elif key == "VarFileInfo":
                for var in info.Var:
                    found["translations"] += [text(v) for v in var.entry.values()]
    return found


print(json.dumps({path: read(path) for path in sys.argv[1:]}))
