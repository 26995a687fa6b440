#!/usr/bin/env python3
"""Draws the sample picture the Styles pane shows instant effects on into
../instanteffect.png: 64 x 64 pixels with an alpha channel, a blue rounded
square (corners of radius 12) from 12 to 52 with a soft one-pixel edge on a
transparent ground, and a lighter band across its top half. Run it again
after changing the picture."""

import math
import os
import struct
import zlib

SIDE = 64


def pixel(x, y):
    dx = max(0.0, abs(x + 0.5 - 32.0) - 8.0)
    dy = max(0.0, abs(y + 0.5 - 32.0) - 8.0)
    a = min(1.0, max(0.0, 12.0 - math.hypot(dx, dy) + 0.5))
    light = y < 30
    r, g, b = (90, 150, 230) if light else (40, 100, 200)
    return bytes((r, g, b, round(a * 255)))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(SIDE)) for y in range(SIDE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "instanteffect.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
