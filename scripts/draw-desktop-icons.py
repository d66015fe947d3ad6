#!/usr/bin/env python3
"""Draws the program's icon for the desktop, the picture of packwright.ico at freedesktop sizes.

draw-desktop-icons.py OUTDIR writes OUTDIR/<n>x<n>/apps/packwright.png for n in SIZES, as the
icon theme "hicolor" lays them out. The bytes depend on nothing but this script and draw-icons.py.
"""
import importlib.util
import os
import sys

SIZES = (16, 32, 48, 64, 128, 256)


def load_drawing():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("draw_icons", os.path.join(here, "draw-icons.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: draw-desktop-icons.py OUTDIR\n")
        return 2
    drawing = load_drawing()
    for size in SIZES:
        folder = os.path.join(argv[1], f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        drawing.write(os.path.join(folder, "packwright.png"), drawing.png_image(drawing.render(drawing.packwright_picture, size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
