#!/usr/bin/env python3
"""Writes the inputs of the builder's fixture templates: icons, a placeholder payload and one
resource script per template variant. Usage: make_fixtures.py OUTPUT_FOLDER"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from icofile import Entry, dib_header, icon_file as write_icon  # noqa: E402

SIZES = (16, 32, 48)
LANGUAGES = {  # language id: (primary, sub) for the LANGUAGE statement
    1033: (0x09, 0x01), 1031: (0x07, 0x01), 3082: (0x0A, 0x03), 1036: (0x0C, 0x01),
    1040: (0x10, 0x01), 1041: (0x11, 0x01), 2052: (0x04, 0x02),
}


def bitmap_image(size, bits, shade):
    """A bitmap icon image: BITMAPINFOHEADER, palette for 8 bits, colour rows, mask rows."""
    header = dib_header(size, bits)
    palette = b"".join(struct.pack("<BBBB", i, shade, 255 - i, 0) for i in range(256)) if bits == 8 else b""
    row = ((size * bits + 31) // 32) * 4
    pixels = bytes((shade + i) & 0xFF for i in range(row)) * size
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    return header + palette + pixels + mask


def icon_file(images, directory_bits):
    """images: list of (size, bits, shade). The resource compiler copies the directory's bit counts
    into the icon group; many real files leave them 0 and only the image headers tell."""
    return write_icon([Entry(size, bits, bitmap_image(size, bits, shade), listed_bits=None if directory_bits else 0,
                             colours=0) for size, bits, shade in images])


def string_table(language, entries):
    primary, sub = LANGUAGES[language]
    body = "\n".join(f'  {sid} "{text}"' for sid, text in entries)
    return f"LANGUAGE {primary:#x}, {sub:#x}\nSTRINGTABLE\nBEGIN\n{body}\nEND\n"


def version_block(table_key):
    return f"""LANGUAGE 0x09, 0x01
1 VERSIONINFO
FILEVERSION 9,8,7,6
PRODUCTVERSION 9,8,7,6
FILEOS 0x4
FILETYPE 0x1
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "{table_key}"
    BEGIN
      VALUE "CompanyName", "Fixture"
      VALUE "FileVersion", "9.8.7.6"
      VALUE "ProductVersion", "9.8.7.6"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
"""


def script(languages, version_key):
    parts = ["LANGUAGE 0x09, 0x01\n100 ICON \"template.ico\"\n300 BIN \"payload.bin\"\n"]
    for language in languages:
        # 517 and 520 are neighbours in block 33 that stamping must keep.
        parts.append(string_table(language, [(516, "old package"), (517, f"keep {language}"),
                                             (519, "old name"), (520, "keep too")]))
    parts.append(version_block(version_key))
    return "".join(parts)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    every = [(size, bits) for size in SIZES for bits in (8, 24)]
    write("template.ico", icon_file([(s, b, 10) for s, b in every], True))
    # The user's icon: the six images the group needs, different pixels, plus a 4-bit extra.
    write("full.ico", icon_file([(16, 4, 200)] + [(s, b, 99) for s, b in every], False))
    write("partial.ico", icon_file([(s, b, 99) for s, b in every if (s, b) != (48, 24)], False))
    write("payload.bin", b"template placeholder payload\0")

    all_languages = list(LANGUAGES)
    write("full.rc", script(all_languages, "040904b0").encode())
    write("no1031.rc", script([l for l in all_languages if l != 1031], "040904b0").encode())
    write("noversiontable.rc", script(all_languages, "040704b0").encode())
    write("stub.c", b"int main(void) { return 0; }\n")


if __name__ == "__main__":
    main()
