#!/usr/bin/env python3
"""Draws the tools' cursors as 32 x 32 two-colour cursor files beside this
script: black strokes with a white rim on a clear ground, so that each shows
on light and dark drawings alike. Run it again after changing a picture;
the resource script (Cursors.rc2) names the files by cursor id."""

import os
import struct

SIZE = 32

# Small pictures on a 32 x 32 grid: lists of strokes (x0, y0, x1, y1) and
# boxes (x0, y0, x1, y1, filled), put together below.
ARROW = [(0, 0, 0, 15), (0, 0, 10, 10), (0, 15, 4, 11), (4, 11, 7, 17), (7, 17, 9, 16), (9, 16, 6, 10),
         (6, 10, 10, 10)]
CROSS = [(7, 0, 7, 14), (0, 7, 14, 7)]


def arrowheads(cx, cy, reach, horizontal=True, vertical=True):
    strokes = []
    if horizontal:
        strokes += [(cx - reach, cy, cx + reach, cy), (cx - reach, cy, cx - reach + 2, cy - 2),
                    (cx - reach, cy, cx - reach + 2, cy + 2), (cx + reach, cy, cx + reach - 2, cy - 2),
                    (cx + reach, cy, cx + reach - 2, cy + 2)]
    if vertical:
        strokes += [(cx, cy - reach, cx, cy + reach), (cx, cy - reach, cx - 2, cy - reach + 2),
                    (cx, cy - reach, cx + 2, cy - reach + 2), (cx, cy + reach, cx - 2, cy + reach - 2),
                    (cx, cy + reach, cx + 2, cy + reach - 2)]
    return strokes


def circle(cx, cy, r):
    strokes, points = [], []
    for i in range(17):
        import math
        a = 2 * math.pi * i / 16
        points.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        strokes.append((x0, y0, x1, y1))
    return strokes


NIB = [(12, 12, 20, 20), (12, 12, 14, 19), (12, 12, 19, 14), (14, 19, 19, 14)]

# id: (hot spot, strokes, boxes)
CURSORS = {
    144: ((0, 0), ARROW + arrowheads(17, 19, 5), []),                   # over the selection: move
    147: ((7, 7), CROSS, [(11, 11, 19, 17, False)]),                     # QuickShape: drag out a shape
    148: ((0, 0), ARROW, [(12, 15, 16, 19, False)]),                     # node tool: a node
    157: ((7, 7), CROSS + NIB, []),                                      # pen: start a line
    158: ((7, 7), CROSS + NIB + [(20, 22, 26, 22)], []),                 # pen: go on from the end
    159: ((7, 7), CROSS + NIB + circle(23, 23, 3), []),                  # pen: close on the first node
    172: ((7, 7), CROSS + [(12, 11, 20, 11), (16, 11, 16, 21)], []),    # text: a new text
    206: ((0, 0), ARROW + arrowheads(18, 20, 6), []),                   # characters: move or turn
    212: ((7, 7), CROSS + [(16, 10, 20, 14), (20, 14, 16, 18), (16, 18, 12, 14), (12, 14, 16, 10)], []),
    236: ((0, 0), ARROW + circle(15, 19, 3), []),                        # node on the other end: closes
    237: ((0, 0), ARROW + circle(15, 19, 3) + circle(15, 19, 1), []),
    238: ((0, 0), ARROW, [(13, 16, 15, 18, True)]),                      # node dragged: snapped
    439: ((11, 11), arrowheads(11, 11, 10), [(9, 9, 13, 13, False)]),     # pan: the page moves
    528: ((0, 0), ARROW + arrowheads(18, 20, 7, vertical=False) + [(18, 15, 18, 25)], []),  # measure
    529: ((0, 0), ARROW + arrowheads(18, 20, 7, vertical=False), []),   # letter spacing
    530: ((0, 0), ARROW + arrowheads(17, 20, 7, horizontal=False), []),  # leading
}


def line(pixels, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels.add((x, y))


def picture(strokes, boxes):
    ink = set()
    for s in strokes:
        line(ink, *s)
    for x0, y0, x1, y1, filled in boxes:
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if filled or x in (x0, x1) or y in (y0, y1):
                    ink.add((x, y))
    rim = {(x + dx, y + dy) for x, y in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - ink
    rim = {(x, y) for x, y in rim if 0 <= x < SIZE and 0 <= y < SIZE}
    return ink, rim


def cursor_file(hot, ink, rim):
    # Colour bits: 1 white (the rim), 0 black; mask bits: 1 clear.
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            bit = 1 << (31 - x)
            if (x, y) in rim:
                xor_bits |= bit
            elif (x, y) not in ink:
                and_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for number, (hot, strokes, boxes) in sorted(CURSORS.items()):
        ink, rim = picture(strokes, boxes)
        with open(os.path.join(folder, "cursor%d.cur" % number), "wb") as f:
            f.write(cursor_file(hot, ink, rim))


if __name__ == "__main__":
    main()
