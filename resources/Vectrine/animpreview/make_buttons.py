#!/usr/bin/env python3
"""Draws the pictures of the Animation Preview dialog's transport buttons:
play, stop, back and forward, each normal, pressed, disabled and lit, as
20 x 20 bitmaps of 24 bits named by their resource ids. Run it again after
changing a picture."""

import os
import struct

SIZE = 20
FACE = (0xC0, 0xC0, 0xC0)
LIGHT = (0xFF, 0xFF, 0xFF)
SHADOW = (0x80, 0x80, 0x80)
DARK = (0x40, 0x40, 0x40)
GREEN = (0x20, 0x90, 0x30)
LIT = (0x30, 0xC0, 0x40)
RED = (0xC0, 0x20, 0x20)
LIT_RED = (0xF0, 0x40, 0x40)
GREY = (0xA0, 0xA0, 0xA0)


def blank():
    return [[FACE] * SIZE for _ in range(SIZE)]


def frame(px, pressed):
    top, bottom = (SHADOW, LIGHT) if pressed else (LIGHT, SHADOW)
    for i in range(SIZE):
        px[0][i] = px[i][0] = top
        px[SIZE - 1][i] = px[i][SIZE - 1] = bottom


def triangle(px, x0, pointing_right, colour, shift):
    # A triangle 7 wide and 11 high, its point to one side.
    for col in range(7):
        half = 5 - (col * 5) // 6 if pointing_right else (col * 5) // 6
        for y in range(10 - half + shift - 5, 10 + half + shift - 5 + 1):
            px[y][x0 + col + shift] = colour


def bar(px, x0, colour, shift):
    for y in range(5 + shift, 16 + shift):
        for x in range(x0 + shift, x0 + 2 + shift):
            px[y][x] = colour


def picture(kind, state):
    px = blank()
    pressed = state == "down"
    frame(px, pressed)
    shift = 1 if pressed else 0
    colour = {"normal": GREEN, "down": GREEN, "off": GREY, "hot": LIT}[state]
    if kind == "stop":
        colour = {"normal": RED, "down": RED, "off": GREY, "hot": LIT_RED}[state]
        for y in range(6 + shift, 14 + shift):
            for x in range(6 + shift, 14 + shift):
                px[y][x] = colour
    elif kind == "play":
        triangle(px, 7, True, colour, shift)
    elif kind == "back":
        bar(px, 5, DARK if state != "off" else GREY, shift)
        triangle(px, 8, False, colour, shift)
    else:
        triangle(px, 5, True, colour, shift)
        bar(px, 13, DARK if state != "off" else GREY, shift)
    return px


def write_bmp(path, px):
    row_bytes = (SIZE * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


IDS = {
    "play": (366, 368, 369, 370),
    "stop": (372, 375, 376, 374),
    "back": (377, 378, 380, 379),
    "forward": (381, 382, 384, 383),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for kind, ids in IDS.items():
        for state, rid in zip(("normal", "down", "off", "hot"), ids):
            write_bmp(os.path.join(here, "%d.bmp" % rid), picture(kind, state))
