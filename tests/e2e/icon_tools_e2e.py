#!/usr/bin/env python3
"""-Icon with icon files as current tools write them, run through the real program like cli_e2e.py.

ImageMagick and icotool each turn a picture with transparency into an .ico (32-bit images, plus a
256-pixel PNG frame); the shipped template takes both. An icon of only 8- and 24-bit images, as old
editors wrote, is refused with message 616. Takes the arguments of cli_e2e.py.
"""
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e  # noqa: E402
from cli_e2e import check, digest, equal, expect_installer, expect_run, icon_images, icon_notes, success  # noqa: E402

SIZES = (256, 48, 32, 16)


def tool(name):
    path = shutil.which(name)
    check(path is not None, f"{name} is not installed (scripts/install-deps.sh installs it)")
    return path


def make(*command, cwd):
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True)
    check(result.returncode == 0, f"{command[0]} failed: {result.stderr.decode('utf-8', 'replace')}")


def draw_picture(folder, size):
    """A disc with a soft edge on a transparent ground, as a 32-bit PNG."""
    path = os.path.join(folder, f"app-{size}.png")
    centre, radius = size / 2, size * 0.42
    make(tool("convert"), "-size", f"{size}x{size}", "xc:none", "-fill", "#d04010",
         "-draw", f"circle {centre},{centre} {centre},{centre - radius}",
         "-fill", "#f0d040", "-draw", f"rectangle {size * 0.4},{size * 0.2} {size * 0.6},{size * 0.8}",
         "PNG32:" + path, cwd=folder)
    return path


def expect_icon_accepted(ws, icon):
    """The installer is built and each image of group 100 is the icon's image of that size and depth."""
    package = ws.package()
    out = ws.folder("out")
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
    expect_run(ws, result, 0, success(ws.host.path(out), "demo.exe"))
    installer = expect_installer(ws, os.path.join(out, "demo.exe"), package, cli_e2e.all_languages("demo"),
                                 "1.0.0.0")
    wanted = icon_images(icon)
    group = installer.icon_group(100)
    equal(sorted((e["width"], e["height"], e["bitCount"]) for e in group), [(16, 16, 32), (32, 32, 32), (48, 48, 32)],
          "the template's icon group 100")
    for entry in group:
        key = (entry["width"], entry["height"], entry["bitCount"])
        check(key in wanted, f"the icon file has no image {key}")
        equal(entry["image"], digest(wanted[key]), f"icon image {key}")


def frames(path):
    """(width, height, kind) of every frame; kind is 'png' or the DIB's bit count."""
    with open(path, "rb") as source:
        data = source.read()
    result = []
    for index in range(struct.unpack_from("<H", data, 4)[0]):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        image = data[offset:offset + size]
        kind = "png" if image.startswith(b"\x89PNG") else struct.unpack_from("<H", image, 14)[0]
        result.append((width or 256, height or 256, kind))
    return result


def case_imagemagick(ws):
    """convert app.png -define icon:auto-resize=256,48,32,16 app.ico"""
    art = ws.folder("art")
    picture = draw_picture(art, 256)
    icon = os.path.join(art, "app.ico")
    make(tool("convert"), picture, "-define", "icon:auto-resize=" + ",".join(map(str, SIZES)), icon, cwd=art)
    found = frames(icon)
    check((256, 256, "png") in found, f"ImageMagick wrote no 256-pixel PNG frame: {found}")
    check({(s, s, 32) for s in (16, 32, 48)} <= set(found), f"ImageMagick wrote other images: {found}")
    expect_icon_accepted(ws, icon)


def case_icotool(ws):
    """icotool -c from PNG files, the 256-pixel one kept as PNG (-r)."""
    art = ws.folder("art")
    pictures = [draw_picture(art, size) for size in (16, 32, 48)]
    icon = os.path.join(art, "app.ico")
    make(tool("icotool"), "-c", "-o", icon, *pictures, "-r", draw_picture(art, 256), cwd=art)
    found = frames(icon)
    equal(sorted(found, key=str), sorted([(16, 16, 32), (32, 32, 32), (48, 48, 32), (256, 256, "png")], key=str),
          "the frames icotool wrote")
    expect_icon_accepted(ws, icon)


def case_only_8_and_24_bits(ws):
    """16, 32 and 48 pixels at 8 and 24 bits only: error 616, nothing written."""
    package = ws.package()
    out = ws.folder("out")
    with open(os.path.join(ws.host.options.icons, "test-legacy.ico"), "rb") as source:
        icon = ws.file("art/old.ico", source.read())
    message = (f'Failed to embed the icon into the installer. The icon file "{ws.host.path(icon)}" does not contain '
               'all of the required icon sizes. For the full requirements please check the Packwright Tool Guide.')
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out), "-Icon", ws.host.path(icon))
    notes = icon_notes(ws.host.path(icon), "16x16 32-bit, 32x32 32-bit, 48x48 32-bit",
                       "16x16 8-bit, 16x16 24-bit, 32x32 8-bit, 32x32 24-bit, 48x48 8-bit, 48x48 24-bit")
    expect_run(ws, result, 1, message, console=[message] + notes)
    equal(os.listdir(out), [], "target folder after the refused build")


if __name__ == "__main__":
    cli_e2e.CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}
    sys.exit(cli_e2e.main())
