"""Icon and cursor files for the build's drawings and the tests' fixtures: the one writer of the
.ico layout (header, 16-byte directory entries, image data) and of a bitmap image's header."""
import struct


def dib_header(size, bits, image_bytes=0, colours_used=0):
    """BITMAPINFOHEADER of a square icon image: the height counts the XOR and the AND rows."""
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, colours_used, 0)


class Entry:
    """One image of the file. listed_bits is what the directory says (0 in many real files);
    colours None lists 2^bits below 8 bits; hotspot (x, y) makes it a cursor's entry."""

    def __init__(self, size, bits, data, listed_bits=None, hotspot=None, colours=None):
        self.size, self.bits, self.data = size, bits, data
        self.listed_bits = bits if listed_bits is None else listed_bits
        self.hotspot = hotspot
        self.colours = ((1 << bits) if bits < 8 else 0) if colours is None else colours


def icon_file(entries, kind=1, declared_extra=0):
    """An .ico (kind 1) or .cur (kind 2) file; declared_extra overstates every image's size."""
    out = bytearray(struct.pack("<HHH", 0, kind, len(entries)))
    offset = 6 + 16 * len(entries)
    for e in entries:
        dim = e.size if e.size < 256 else 0
        planes, bits = e.hotspot if e.hotspot is not None else (1, e.listed_bits)
        out += struct.pack("<BBBBHHII", dim, dim, e.colours, 0, planes, bits, len(e.data) + declared_extra, offset)
        offset += len(e.data)
    for e in entries:
        out += e.data
    return bytes(out)
