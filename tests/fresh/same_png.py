#!/usr/bin/env python3
"""same_png.py A B - status 0 when the two 8-bit indexed PNGs hold the same size, palette and
pixels, however each was compressed; otherwise one line saying how they differ, status 1."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import indexed_png  # noqa: E402

try:
    a, b = indexed_png.read(sys.argv[1]), indexed_png.read(sys.argv[2])
except (OSError, ValueError) as e:
    sys.exit("same_png: %s" % e)
for what, x, y in (("size", a[:2], b[:2]), ("palette", a[2], b[2]), ("pixels", a[3], b[3])):
    if x != y:
        sys.exit("%s and %s differ in their %s" % (sys.argv[1], sys.argv[2], what))
