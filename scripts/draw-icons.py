#!/usr/bin/env python3
"""Draws the programs' icons and a set of icon files for the tests.

draw-icons.py OUTDIR writes, deterministically:
  installer.ico
      three BMP images: 16, 32 and 48 pixels at 32 bits, with an alpha channel (edges smoothed)
      and the transparency (AND) mask, as current icon tools write them.
  packwright.ico, tessel.ico
      six BMP images each: 16, 32 and 48 pixels at 8 bits (palette) and 24 bits,
      with colour (XOR) and transparency (AND) masks.
  test-legacy.ico        the installer picture as those six images (only 8 and 24 bits)
  test-modern.ico        the packwright picture at 16, 32 and 48 pixels, 32 bits, plus 256 pixels as PNG
  test-plus4bit.ico      the legacy six plus 16 and 32 pixels at 4 bits
  test-no48x24.ico       the six without 48 pixels at 24 bits
  test-png48x24.ico      the six, but 48 pixels at 24 bits stored as PNG data
  test-duplicate.ico     the six plus a second 32 pixels 8 bits image (the tessel picture) after them
  test-bitcount0.ico     the six with bit count 0 in every directory entry
  test-with256png.ico    the six plus a 256 pixels PNG image (directory width and height 0)
  test-cursor.cur        a cursor file (type 2) holding one 32 pixels image
  test-truncated.ico     a directory that promises images beyond the end of the file
Only the standard library is used, so the build needs nothing but python3.
"""
import os
import struct
import sys
import zlib

from icofile import Entry, dib_header, icon_file

SIZES = (16, 32, 48)
DEPTHS = (8, 24)


# --- pictures: each maps (x, y) in unit coordinates to an (r, g, b) colour or None (transparent)

def _in_rect(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def installer_picture(x, y):
    """A brown box with a blue arrow pointing into it."""
    if _in_rect(x, y, 0.42, 0.04, 0.58, 0.40):
        return (30, 90, 200)
    if 0.22 <= y < 0.52 and abs(x - 0.5) < (0.52 - y) * 0.95 and y >= 0.36:
        return (30, 90, 200)
    if _in_rect(x, y, 0.08, 0.52, 0.92, 0.96):
        if _in_rect(x, y, 0.08, 0.52, 0.92, 0.60) or x < 0.14 or x >= 0.86 or y >= 0.90:
            return (110, 62, 20)
        return (200, 140, 70)
    return None


def packwright_picture(x, y):
    """A white page with a folded corner and a red seal stamped on it."""
    if not _in_rect(x, y, 0.14, 0.04, 0.86, 0.96):
        return None
    if x >= 0.62 and y < 0.28:  # folded top-right corner
        if x - 0.62 > y - 0.04:
            return None
        return (170, 170, 170)
    dx, dy = x - 0.56, y - 0.64
    r = (dx * dx + dy * dy) ** 0.5
    if r < 0.22:
        return (255, 235, 235) if 0.12 < r < 0.16 else (200, 20, 30)
    border = x < 0.19 or x >= 0.81 or y < 0.09 or y >= 0.91
    if border:
        return (60, 60, 70)
    if 0.25 <= x < 0.60 and int(y * 12) % 2 == 0 and 0.25 <= y < 0.45:
        return (120, 120, 130)
    return (250, 250, 250)


def tessel_picture(x, y):
    """A diamond tiled with alternating teal and yellow squares."""
    if abs(x - 0.5) + abs(y - 0.5) > 0.49:
        return None
    u, v = x + y, x - y + 1.0
    if (int(u * 3) + int(v * 3)) % 2 == 0:
        return (0, 128, 128)
    return (240, 200, 40)


PICTURES = {
    "installer": installer_picture,
    "packwright": packwright_picture,
    "tessel": tessel_picture,
}


# --- rasterising and encoding

def render(picture, size):
    """Rows top to bottom; each pixel an (r, g, b) or None, sampled at the pixel centre."""
    return [[picture((col + 0.5) / size, (row + 0.5) / size) for col in range(size)] for row in range(size)]


def render_alpha(picture, size, samples=4):
    """Rows top to bottom; each pixel an (r, g, b, a): the mean colour and coverage of
    samples x samples points inside it."""
    rows = []
    for row in range(size):
        line = []
        for col in range(size):
            hits = []
            for sy in range(samples):
                for sx in range(samples):
                    px = picture((col + (sx + 0.5) / samples) / size, (row + (sy + 0.5) / samples) / size)
                    if px is not None:
                        hits.append(px)
            if not hits:
                line.append(None)
                continue
            mean = tuple((sum(h[i] for h in hits) + len(hits) // 2) // len(hits) for i in range(3))
            line.append(mean + ((255 * len(hits) + samples * samples // 2) // (samples * samples),))
        rows.append(line)
    return rows


def _and_mask(pixels):
    size = len(pixels)
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom-up
        line = bytearray(stride)
        for col, px in enumerate(row):
            if px is None:
                line[col // 8] |= 0x80 >> (col % 8)
        out += line
    return bytes(out)


def _palette_of(pixels, limit):
    palette = []
    for row in pixels:
        for px in row:
            colour = px or (0, 0, 0)
            if colour not in palette:
                palette.append(colour)
    if len(palette) > limit:
        raise ValueError("picture has more colours than %d" % limit)
    return palette


def bmp_image(pixels, bits):
    """A DIB icon image: BITMAPINFOHEADER, palette (8 and 4 bits), XOR rows, AND rows."""
    size = len(pixels)
    and_mask = _and_mask(pixels)
    if bits == 32:  # pixels from render_alpha; straight (not premultiplied) alpha, as icons store it
        xor = bytearray()
        for row in reversed(pixels):
            for px in row:
                r, g, b, a = px or (0, 0, 0, 0)
                xor += bytes((b, g, r, a))
        return dib_header(size, 32, len(xor) + len(and_mask)) + bytes(xor) + and_mask
    if bits == 24:
        stride = (size * 3 + 3) & ~3
        xor = bytearray()
        for row in reversed(pixels):
            line = bytearray()
            for px in row:
                r, g, b = px or (0, 0, 0)
                line += bytes((b, g, r))
            xor += line + bytes(stride - len(line))
        return dib_header(size, 24, len(xor) + len(and_mask)) + bytes(xor) + and_mask
    entries = 1 << bits
    palette = _palette_of(pixels, entries)
    table = bytearray()
    for i in range(entries):
        r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
        table += bytes((b, g, r, 0))
    stride = ((size * bits + 31) // 32) * 4
    xor = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for col, px in enumerate(row):
            index = palette.index(px or (0, 0, 0))
            if bits == 8:
                line[col] = index
            else:  # 4 bits: high nibble first
                line[col // 2] |= index << (4 if col % 2 == 0 else 0)
        xor += line
    return dib_header(size, bits, len(xor) + len(and_mask), entries) + bytes(table) + bytes(xor) + and_mask


def png_image(pixels):
    """A complete PNG file (RGBA, 8 bits per channel), as icons store large images."""
    size = len(pixels)
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            if px is None:
                raw += b"\0\0\0\0"
            else:
                raw += bytes(px) + (b"" if len(px) == 4 else b"\xff")

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def six_images(picture):
    return [Entry(s, b, bmp_image(render(picture, s), b)) for s in SIZES for b in DEPTHS]


def alpha_images(picture):
    return [Entry(s, 32, bmp_image(render_alpha(picture, s), 32)) for s in SIZES]


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: draw-icons.py OUTDIR\n")
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    write(os.path.join(outdir, "installer.ico"), icon_file(alpha_images(installer_picture)))
    for name in ("packwright", "tessel"):
        write(os.path.join(outdir, name + ".ico"), icon_file(six_images(PICTURES[name])))

    six = six_images(installer_picture)
    four = [Entry(s, 4, bmp_image(render(installer_picture, s), 4)) for s in (16, 32)]
    no48x24 = [e for e in six if (e.size, e.bits) != (48, 24)]
    png48 = [Entry(48, 24, png_image(render(installer_picture, 48))) if (e.size, e.bits) == (48, 24) else e
             for e in six]
    second32 = Entry(32, 8, bmp_image(render(tessel_picture, 32), 8))
    zero_bits = [Entry(e.size, e.bits, e.data, listed_bits=0) for e in six]
    big = Entry(256, 32, png_image(render(installer_picture, 256)))
    cursor = Entry(32, 8, bmp_image(render(installer_picture, 32), 8), hotspot=(16, 16))
    truncated = icon_file(six, declared_extra=0)
    truncated = truncated[:6 + 16 * len(six) + 100]

    modern = alpha_images(packwright_picture) + [Entry(256, 32, png_image(render_alpha(packwright_picture, 256, 2)))]

    tests = {
        "test-legacy.ico": icon_file(six),
        "test-modern.ico": icon_file(modern),
        "test-plus4bit.ico": icon_file(four[:1] + six + four[1:]),
        "test-no48x24.ico": icon_file(no48x24),
        "test-png48x24.ico": icon_file(png48),
        "test-duplicate.ico": icon_file(six + [second32]),
        "test-bitcount0.ico": icon_file(zero_bits),
        "test-with256png.ico": icon_file(six + [big]),
        "test-cursor.cur": icon_file([cursor], kind=2),
        "test-truncated.ico": truncated,
    }
    for name, data in tests.items():
        write(os.path.join(outdir, name), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
