#!/usr/bin/env python3
"""Draws the pictures of the curve-text and envelope wizards into this
folder: the side pictures at the left of their pages (5100 curve text, 5085
envelope) and the cell strips of their choice lists: 5102, the curve styles
from the second entry of the program's curve-style list, fourteen cells in
one row; 5093, the twenty-four default envelope shapes, four columns by six
rows, in the order of the default envelope styles; and the side pictures of
the logo, watermark and border wizards' pages (5030, 5084, 5090). The shapes follow the
tables of vectrine/model/tables/gallery/CurveStyles.cpp and
libs/geometry/src/Q2DEnvelopeStyles.cpp: change them together. Run it again
after changing a picture."""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = 36
WHITE = (255, 255, 255)
INK = (0x10, 0x30, 0x90)
GREY = (0xC0, 0xC0, 0xC0)


class Pic:
    def __init__(self, w, h, c=WHITE):
        self.w, self.h = w, h
        self.px = [[c] * w for _ in range(h)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def thick(self, x, y, c):
        for dx in (0, 1):
            for dy in (0, 1):
                self.dot(x + dx - 0.5, y + dy - 0.5, c)

    def line(self, a, b, c):
        n = max(1, int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2))
        for i in range(n + 1):
            t = i / n
            self.thick(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, c)

    def polyline(self, pts, c):
        for a, b in zip(pts, pts[1:]):
            self.line(a, b, c)

    def fill_rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c


def bezier(p0, p1, p2, p3, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


# The curve styles: lists of segments ('C', x1, y1, x2, y2, x3, y3) or ('L', x, y) from a start point.
CURVES = [
    ((0, 0), [('C', 0, -4600, 7000, -4600, 7000, 0)]),
    ((0, 0), [('L', 7000, 0)]),
    ((0, 0), [('C', 0, -4600, 7000, -4600, 7000, 0), ('C', 7000, 4600, 0, 4600, 0, 0)]),
    ((0, 0), [('C', 0, -4600, 7000, -4600, 7000, 0)]),
    ((0, 0), [('C', 0, 4600, 7000, 4600, 7000, 0)]),
    ((0, 0), [('C', 0, -4600, 7000, -4600, 7000, 0), ('C', 7000, 4600, 0, 4600, 0, 0)]),
    ((0, 0), [('C', 3000, -3000, 3000, 3000, 7000, 0)]),
    ((0, 0), [('C', 3000, 0, 3000, 0, 3000, 2000)]),
    ((0, 0), [('C', 0, -2000, 0, -2000, 3000, -2000)]),
    ((0, 0), [('C', 0, -4600, 7000, -4600, 7000, 0), ('C', 7000, 4600, 0, 4600, 0, 0)]),
    ((0, 0), [('C', -1000, 1000, -2000, 0, -2000, -1000), ('C', -2000, -2000, -1000, -3000, 0, -2000)]),
    ((0, 0), [('C', 1000, 1000, 2000, 0, 2000, -1000), ('C', 2000, -2000, 1000, -3000, 0, -2000)]),
    ((0, 0), [('C', 3000, 0, 3000, 0, 3000, -2000)]),
    ((0, 0), [('C', 0, 2000, 0, 2000, 3000, 2000)]),
    ((0, 1000), [('L', 500, 500), ('L', 1000, 0)]),
]

# Entries 5 (a spiral) and 9 (a badge) are built from the text itself: the
# cells show what they become.
SPIRAL, BADGE = 5, 9


def curve_points(index):
    if index == SPIRAL:
        pts = []
        for i in range(0, 720, 10):
            a = math.radians(i)
            r = 200 + 900 * i / 720
            pts.append((math.sin(a) * r, -math.cos(a) * r))
        return [pts]
    if index == BADGE:
        top = [(math.cos(math.radians(a)) * 1000, -math.sin(math.radians(a)) * 1000) for a in range(160, 19, -5)]
        bottom = [(math.cos(math.radians(a)) * 1000, math.sin(math.radians(a)) * 1000) for a in range(160, 19, -5)]
        return [top, bottom]
    start, segments = CURVES[index]
    pts = [start]
    at = start
    for s in segments:
        if s[0] == 'L':
            at = (s[1], s[2])
            pts.append(at)
        else:
            p = bezier(at, (s[1], s[2]), (s[3], s[4]), (s[5], s[6]))
            pts.extend(p[1:])
            at = (s[5], s[6])
    return [pts]


def draw_fitted(pic, x0, y0, size, paths, c=INK, margin=5):
    xs = [p[0] for path in paths for p in path]
    ys = [p[1] for path in paths for p in path]
    w = max(max(xs) - min(xs), 1)
    h = max(max(ys) - min(ys), 1)
    inner = size - 2 * margin
    scale = inner / max(w, h)
    ox = x0 + margin + (inner - w * scale) / 2 - min(xs) * scale
    oy = y0 + margin + (inner - h * scale) / 2 - min(ys) * scale
    for path in paths:
        pic.polyline([(ox + x * scale, oy + y * scale) for x, y in path], c)


def curve_strip():
    pic = Pic(CELL * 14, CELL)
    for cell in range(14):
        draw_fitted(pic, cell * CELL, 0, CELL, curve_points(cell + 1))
    return pic


def sides(t0, t1, r0, r1, b0, b1, l0, l1):
    return ([[0, 0]] * 4, [[t0, t1], [r0, r1], [b0, b1], [l0, l1]])


def corners(*c):
    return ([[c[0], c[1]], [c[2], c[3]], [c[4], c[5]], [c[6], c[7]]], [[0, 0]] * 4)


def with_sides(base, s):
    return (base[0], s[1])


ENVELOPES = [
    sides(0.4, 0.4, 0, 0, 0, 0, 0, 0),
    sides(0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15),
    sides(-0.4, -0.4, 0, 0, 0, 0, 0, 0),
    sides(0.35, 0.35, 0, 0, 0.35, 0.35, 0, 0),
    sides(-0.35, -0.35, 0, 0, -0.35, -0.35, 0, 0),
    sides(0.35, -0.35, 0, 0, 0.35, -0.35, 0, 0),
    sides(0.35, -0.35, 0, 0, -0.35, 0.35, 0, 0),
    corners(0, 0, 0, 0, -0.25, 0, 0.25, 0),
    corners(0.25, 0, -0.25, 0, 0, 0, 0, 0),
    corners(0.15, 0, 0.15, 0, -0.15, 0, -0.15, 0),
    corners(-0.15, 0, -0.15, 0, 0.15, 0, 0.15, 0),
    sides(0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3),
    sides(-0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3),
    sides(0.4, 0.4, 0, 0, -0.4, -0.4, 0, 0),
    sides(-0.4, -0.4, 0, 0, 0.4, 0.4, 0, 0),
    corners(0, 0.3, 0, 0, 0, 0, 0, -0.3),
    corners(0, 0, 0, 0.3, 0, -0.3, 0, 0),
    sides(0, 0, 0, 0, 0, 0, 0.45, 0.45),
    sides(0, 0, 0.45, 0.45, 0, 0, 0, 0),
    sides(0.3, -0.3, 0.2, 0.2, 0.3, -0.3, 0.2, 0.2),
    with_sides(corners(0, 0.25, 0, 0.25, 0, -0.25, 0, -0.25), sides(0.5, 0.5, 0, 0, 0.5, 0.5, 0, 0)),
    sides(-0.4, 0.4, 0, 0, 0, 0, 0, 0),
    with_sides(corners(0, 0, 0, 0.3, 0, -0.3, 0, 0), sides(0, 0, 0, 0, 0, 0, 0.4, 0.4)),
    sides(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5),
]


def envelope_outline(design):
    moved, out = design
    square = [(0, 0), (1, 0), (1, 1), (0, 1)]
    outward = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    unit = [(square[i][0] + moved[i][0], square[i][1] + moved[i][1]) for i in range(4)]
    pts = [unit[0]]
    for side in range(4):
        a, b = unit[side], unit[(side + 1) & 3]
        controls = []
        for k in range(2):
            t = (k + 1) / 3.0
            o = out[side][k]
            controls.append((a[0] + (b[0] - a[0]) * t + outward[side][0] * o,
                             a[1] + (b[1] - a[1]) * t + outward[side][1] * o))
        pts.extend(bezier(a, controls[0], controls[1], b)[1:])
    return pts


def envelope_strip():
    pic = Pic(CELL * 4, CELL * 6)
    for index, design in enumerate(ENVELOPES):
        x0, y0 = (index % 4) * CELL, (index // 4) * CELL
        outline = envelope_outline(design)
        # A few lines of "text" inside, bent as the shape bends them.
        draw_fitted(pic, x0, y0, CELL, [outline], margin=4)
    return pic


def side_picture(kind):
    """80 x 140 dialog units at the left of a page: a gradient with the
    wizard's emblem."""
    w, h = 120, 228
    pic = Pic(w, h)
    for y in range(h):
        t = y / (h - 1)
        c = (int(0x20 + 0x50 * t), int(0x40 + 0x70 * t), int(0xA0 + 0x50 * t))
        for x in range(w):
            pic.px[y][x] = c
    light = (0xFF, 0xF0, 0xA0)
    if kind == 'curve':
        # Letters on an arc.
        pts = [(60 + math.cos(math.radians(a)) * 40, 110 - math.sin(math.radians(a)) * 40) for a in range(170, 9, -4)]
        pic.polyline(pts, WHITE)
        for a in range(160, 19, -28):
            x = 60 + math.cos(math.radians(a)) * 48
            y = 110 - math.sin(math.radians(a)) * 48
            pic.fill_rect(int(x) - 4, int(y) - 6, int(x) + 4, int(y) + 6, light)
    elif kind == 'logo':
        # A badge with a star.
        pts = [(60 + math.cos(math.radians(a)) * 36, 100 + math.sin(math.radians(a)) * 36) for a in range(0, 361, 6)]
        pic.polyline(pts, WHITE)
        star = []
        for i in range(11):
            r = 26 if i % 2 == 0 else 11
            a = math.radians(-90 + i * 36)
            star.append((60 + math.cos(a) * r, 100 + math.sin(a) * r))
        pic.polyline(star, light)
    elif kind == 'border':
        # A framed page with corner pieces.
        pic.polyline([(25, 55), (95, 55), (95, 165), (25, 165), (25, 55)], WHITE)
        pic.polyline([(31, 61), (89, 61), (89, 159), (31, 159), (31, 61)], WHITE)
        for x, y in ((25, 55), (87, 55), (25, 157), (87, 157)):
            pic.fill_rect(x, y, x + 9, y + 9, light)
    elif kind == 'watermark':
        # A faint page with a mark across it.
        pic.polyline([(30, 50), (90, 50), (90, 160), (30, 160), (30, 50)], WHITE)
        pic.polyline([(36, 150), (84, 60)], (0xB0, 0xC8, 0xF0))
        pic.polyline([(40, 150), (88, 60)], (0xB0, 0xC8, 0xF0))
    else:
        outline = envelope_outline(ENVELOPES[11])
        pic.polyline([(25 + x * 70, 75 + y * 70) for x, y in outline], WHITE)
        for row in range(3):
            y = 92 + row * 16
            pic.fill_rect(40, y, 80, y + 8, light)
    return pic


def write_bmp(path, p):
    stride = (p.w * 3 + 3) & ~3
    rows = []
    for y in reversed(range(p.h)):
        row = bytearray()
        for x in range(p.w):
            r, g, b = p.px[y][x]
            row += bytes((b, g, r))
        row += b'\0' * (stride - len(row))
        rows.append(bytes(row))
    pixels = b''.join(rows)
    header = struct.pack('<IiiHHIIiiII', 40, p.w, p.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        f.write(header)
        f.write(pixels)


if __name__ == '__main__':
    write_bmp(os.path.join(HERE, 'curvestyles.bmp'), curve_strip())
    write_bmp(os.path.join(HERE, 'envelopestyles.bmp'), envelope_strip())
    write_bmp(os.path.join(HERE, 'curvetextside.bmp'), side_picture('curve'))
    write_bmp(os.path.join(HERE, 'envelopeside.bmp'), side_picture('envelope'))
    write_bmp(os.path.join(HERE, 'logoside.bmp'), side_picture('logo'))
    write_bmp(os.path.join(HERE, 'watermarkside.bmp'), side_picture('watermark'))
    write_bmp(os.path.join(HERE, 'borderside.bmp'), side_picture('border'))
