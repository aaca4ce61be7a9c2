"""indexed_png.py - reads an 8-bit indexed PNG, as the capture tool writes them, for the scripted
tests: its size, palette and pixels, whatever filters and compression its writer chose."""
import struct
import zlib


def read(path):
    """(width, height, palette, pixels): palette a list of (r, g, b), pixels one index a byte,
    row by row. Raises ValueError for anything else."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, palette, header = 8, b"", [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if not header or header[2:5] != (8, 3, 0) or header[6] != 0:
        raise ValueError("%s is not an 8-bit indexed PNG without interlacing" % path)
    width, height = header[:2]
    try:
        raw = zlib.decompress(idat)
    except zlib.error as e:
        raise ValueError("%s: its pixels do not inflate: %s" % (path, e))
    pixels, prev = bytearray(), bytearray(width)
    for y in range(height):
        kind, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a = line[x - 1] if x else 0
            b, c = prev[x], prev[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels += line
        prev = line
    return width, height, palette, bytes(pixels)
