#!/usr/bin/env python3
"""Draws the tools' cursors as 32 x 32 two-colour cursor files beside this
script: black strokes with a white rim on a clear ground, so that each shows
on light and dark drawings alike. Run it again after changing a picture;
the resource script (Cursors.rc2) names the files by cursor id. Given a
path, it also draws all of them into one PNG picture there."""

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


def arc(cx, cy, r, start, end, steps=8):
    import math
    points = [(round(cx + r * math.cos(math.radians(start + (end - start) * i / steps))),
               round(cy - r * math.sin(math.radians(start + (end - start) * i / steps)))) for i in range(steps + 1)]
    return [(x0, y0, x1, y1) for (x0, y0), (x1, y1) in zip(points, points[1:])]


def plus(cx, cy):
    return [(cx - 2, cy, cx + 2, cy), (cx, cy - 2, cx, cy + 2)]


def diagonal(cx, cy, reach, falling=True):
    # A double arrow along a diagonal through the centre.
    s = 1 if falling else -1
    a, b = (cx - reach, cy - s * reach), (cx + reach, cy + s * reach)
    return [(a[0], a[1], b[0], b[1]), (a[0], a[1], a[0] + 3, a[1]), (a[0], a[1], a[0], a[1] + 3 * s),
            (b[0], b[1], b[0] - 3, b[1]), (b[0], b[1], b[0], b[1] - 3 * s)]


NIB = [(12, 12, 20, 20), (12, 12, 14, 19), (12, 12, 19, 14), (14, 19, 19, 14)]
PENCIL = [(10, 10, 11, 14), (10, 10, 14, 11), (11, 14, 21, 24), (14, 11, 24, 21), (21, 24, 24, 21), (12, 12, 22, 22)]
BRUSH = [(15, 15, 26, 26), (16, 14, 27, 25), (26, 26, 27, 25)]
RULE = [(12, 22, 24, 10)]
# Marks beside a line tool's picture: extend from an end, close, redraw a stretch.
EXTEND = [(18, 4, 26, 4)]
CLOSES = circle(24, 5, 3)
STRETCH = [(17, 6, 20, 2), (20, 2, 23, 6), (23, 6, 26, 2)]
ROTATE = arc(18, 20, 7, 200, 340) + [(12, 23, 11, 19), (12, 23, 15, 23), (24, 23, 25, 19), (24, 23, 21, 23)]
SHEAR = [(12, 17, 24, 17), (24, 17, 21, 14), (14, 23, 26, 23), (14, 23, 17, 26)]
LOCK = arc(18, 17, 3, 0, 180, 6)
PAGE = [(13, 13, 20, 13), (20, 13, 24, 17), (24, 17, 24, 26), (24, 26, 13, 26), (13, 26, 13, 13), (20, 13, 20, 17),
        (20, 17, 24, 17)]
SEGMENT = arc(20, 26, 7, 30, 150)
LENS = circle(10, 10, 7) + [(15, 15, 22, 22), (16, 15, 23, 22)]


def hand(tops, bottom):
    """A hand seen from its back: four fingers between x = 9 and 21 rising to
    their tops, the palm below them, the thumb on the left."""
    edges = [9, 12, 15, 18, 21]
    strokes = []
    for (a, b), top in zip(zip(edges, edges[1:]), tops):
        strokes += [(a + 1, top, b - 1, top), (a, top + 1, a, bottom), (b, top + 1, b, bottom)]
    return strokes + [(9, bottom, 9, 22), (21, bottom, 21, 22), (9, 22, 11, 25), (21, 22, 19, 25), (11, 25, 19, 25)]


# The open hand over a picture that can be moved, and the hand holding it.
OPEN_HAND = hand([7, 5, 5, 7], 15) + [(9, 18, 6, 15), (6, 15, 5, 16), (5, 16, 9, 21)]
CLOSED_HAND = hand([12, 11, 11, 12], 14) + [(9, 17, 13, 17), (13, 17, 13, 15)]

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
    # Zoom in and out.
    133: ((10, 10), LENS + plus(10, 10), []),
    134: ((10, 10), LENS + [(7, 10, 13, 10)], []),
    # Rotate and shear handles; Ctrl held makes a copy (the plus); the helpful
    # forms stand on a cross at the pointer.
    141: ((0, 0), ARROW + ROTATE, []),
    142: ((0, 0), ARROW + SHEAR, []),
    205: ((7, 7), CROSS + ROTATE, []),
    209: ((7, 7), CROSS + SHEAR, []),
    256: ((0, 0), ARROW + ROTATE + plus(27, 12), []),
    257: ((0, 0), ARROW + SHEAR + plus(27, 12), []),
    258: ((7, 7), CROSS + SHEAR + plus(27, 12), []),
    261: ((7, 7), CROSS + ROTATE + plus(27, 12), []),
    # The selection dragged as an outline.
    145: ((0, 0), ARROW, [(13, 16, 22, 24, False)]),
    # Straight line: draw, extend from an end, close, redraw a stretch.
    150: ((7, 7), CROSS + RULE, [(11, 21, 13, 23, True), (23, 9, 25, 11, True)]),
    149: ((7, 7), CROSS + RULE + EXTEND, [(11, 21, 13, 23, True), (23, 9, 25, 11, True)]),
    151: ((7, 7), CROSS + RULE + CLOSES, [(11, 21, 13, 23, True), (23, 9, 25, 11, True)]),
    435: ((7, 7), CROSS + RULE + STRETCH, [(11, 21, 13, 23, True), (23, 9, 25, 11, True)]),
    # Pencil: draw, extend from an end, close, redraw a stretch.
    160: ((7, 7), CROSS + PENCIL, []),
    162: ((7, 7), CROSS + PENCIL + EXTEND, []),
    163: ((7, 7), CROSS + PENCIL + CLOSES, []),
    270: ((7, 7), CROSS + PENCIL + STRETCH, []),
    # Paintbrush.
    723: ((7, 7), CROSS + BRUSH, [(10, 10, 15, 15, True)]),
    # Resizing by a handle: up-down, falling diagonal, sideways, rising diagonal.
    201: ((15, 15), arrowheads(15, 15, 10, horizontal=False), []),
    202: ((15, 15), diagonal(15, 15, 8), []),
    203: ((15, 15), arrowheads(15, 15, 10, vertical=False), []),
    204: ((15, 15), diagonal(15, 15, 8, falling=False), []),
    # A guide moved up and down, or sideways.
    207: ((15, 15), arrowheads(15, 15, 9, horizontal=False) + [(5, 15, 25, 15)], []),
    208: ((15, 15), arrowheads(15, 15, 9, vertical=False) + [(15, 5, 15, 25)], []),
    # A page hint.
    216: ((0, 0), ARROW + PAGE, []),
    # A locked selection.
    247: ((0, 0), ARROW + LOCK, [(14, 19, 22, 25, False)]),
    248: ((7, 7), CROSS + LOCK, [(14, 19, 22, 25, True)]),
    # Picking a picture's transparent colour: a dropper, its tip the hot spot.
    502: ((0, 15), [(0, 15, 4, 11), (0, 15, 1, 12), (0, 15, 3, 14), (4, 11, 10, 5), (2, 13, 8, 7), (6, 9, 3, 12),
                    (8, 3, 12, 7), (10, 5, 14, 1), (12, 7, 14, 5)], [(12, 1, 15, 4, True)]),
    # A curve's segment: bend it.
    268: ((0, 0), ARROW + SEGMENT, []),
    269: ((0, 0), ARROW + SEGMENT + arrowheads(20, 19, 3, horizontal=False), []),
    # A fill or transparency dragged from the studio: over an object it lands
    # there (a filled swatch, a chequered one), over empty space nowhere.
    275: ((0, 0), ARROW, [(12, 16, 24, 26, True)]),
    433: ((0, 0), ARROW, [(12, 16, 24, 26, False), (12, 16, 18, 21, True), (18, 21, 24, 26, True)]),
    434: ((0, 0), ARROW + circle(19, 21, 6) + [(15, 17, 23, 25)], []),
    # A style dragged from a pane over the drawing: a line style over an
    # object, a filter effect over an object.
    423: ((0, 0), ARROW + [(12, 24, 26, 17), (12, 25, 26, 18), (12, 26, 26, 19)], []),
    # A font dragged over an object that takes it: a letter T.
    422: ((0, 0), ARROW + [(13, 16, 25, 16), (13, 17, 25, 17), (19, 16, 19, 27), (18, 16, 18, 27)], []),
    548: ((0, 0), ARROW, [(13, 15, 22, 24, False), (15, 17, 24, 26, True)]),
    # Panning the export previews: the open hand over the picture, the closed one while it moves.
    456: ((15, 15), OPEN_HAND, []),
    455: ((15, 15), CLOSED_HAND, []),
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


def sheet(path):
    # Every cursor on a grey ground, eight to a row, three times its size,
    # the hot spot red: a picture to look at them by.
    import zlib
    scale, cell, columns = 3, 32 * 3 + 8, 8
    ids = sorted(CURSORS)
    rows = (len(ids) + columns - 1) // columns
    width, height = columns * cell, rows * cell
    pixels = [[(160, 160, 160)] * width for _ in range(height)]
    for i, number in enumerate(ids):
        hot, strokes, boxes = CURSORS[number]
        ink, rim = picture(strokes, boxes)
        ox, oy = (i % columns) * cell + 4, (i // columns) * cell + 4
        for (x, y), colour in [(p, (0, 0, 0)) for p in ink] + [(p, (255, 255, 255)) for p in rim] + [(hot, (230, 0, 0))]:
            for dy in range(scale):
                for dx in range(scale):
                    pixels[oy + y * scale + dy][ox + x * scale + dx] = colour
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    import sys
    folder = os.path.dirname(os.path.abspath(__file__))
    for number, (hot, strokes, boxes) in sorted(CURSORS.items()):
        ink, rim = picture(strokes, boxes)
        with open(os.path.join(folder, "cursor%d.cur" % number), "wb") as f:
            f.write(cursor_file(hot, ink, rim))
    if len(sys.argv) > 1:
        sheet(sys.argv[1])


if __name__ == "__main__":
    main()
