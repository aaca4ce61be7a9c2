#!/usr/bin/env python3
"""same_png.py A B - status 0 when the two 8-bit indexed PNGs hold the same size, palette and
pixels, however each was compressed; otherwise one line saying how they differ, status 1."""
import struct
import sys
import zlib


def indexed(path):
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("same_png: %s is not a PNG" % path)
    pos, idat, palette, header = 8, b"", b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if not header or header[2:5] != (8, 3, 0) or header[6] != 0:
        sys.exit("same_png: %s is not an 8-bit indexed PNG without interlacing" % path)
    width, height = header[:2]
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b, c = prev[x], prev[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        prev = row
    return (width, height), palette, b"".join(rows)


a, b = indexed(sys.argv[1]), indexed(sys.argv[2])
for what, x, y in zip(("size", "palette", "pixels"), a, b):
    if x != y:
        sys.exit("%s and %s differ in their %s" % (sys.argv[1], sys.argv[2], what))
