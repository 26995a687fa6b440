#!/usr/bin/env python3
"""Draws the command pictures of the toolbars: one 16 x 15 image per command,
side by side in ../toolbar.bmp (24 bits, the button-face grey 0xC0C0C0 shows
the bar through), and the TOOLBAR resource ../Toolbar.rc2 that lists the
commands in the strip's order. It also draws the pictures of the status
bars' buttons, one bitmap each in ../statusbar/, listed by
../StatusBar.rc2, and the command pictures the toolbar manager is given by
bitmap resource (COMMAND_PICTURES, the program's command-to-picture table),
one bitmap each in ../toolbar/pictures/, listed by ../ToolbarPictures.rc2:
a resource shared by several commands shows the first of them that has a
picture. Run it again after changing a picture."""

import math
import os
import struct

W, H = 16, 15
FACE = (0xC0, 0xC0, 0xC0)
K = (0, 0, 0)            # outline
D = (0x60, 0x60, 0x60)   # dark grey
L = (0xE8, 0xE8, 0xE8)   # light
WH = (0xFF, 0xFF, 0xFF)
B = (0x20, 0x50, 0xC0)   # blue
LB = (0x90, 0xB8, 0xF0)
R = (0xD0, 0x20, 0x20)
G = (0x20, 0x90, 0x30)
Y = (0xF0, 0xD0, 0x20)
O = (0xF0, 0x80, 0x20)
P = (0x90, 0x40, 0xB0)


class Pic:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.px = [[FACE] * w for _ in range(h)]

    def dot(self, x, y, c=K):
        if c is not None and 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c
        return self

    def line(self, x0, y0, x1, y1, c=K):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return self
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, pts, c=K, closed=True):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            self.line(a[0], a[1], b[0], b[1], c)
        return self

    def fill_poly(self, pts, c, edge=K):
        for y in range(self.h):
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.dot(x, y, c)
        if edge:
            self.poly(pts, edge)
        return self

    def rect(self, x0, y0, x1, y1, fill=None, edge=K):
        if fill:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.dot(x, y, fill)
        if edge:
            self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], edge)
        return self

    def ellipse(self, cx, cy, rx, ry, fill=None, edge=K):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) / (rx + 0.5)) ** 2 + ((y - cy) / (ry + 0.5)) ** 2
                if d <= 1:
                    inner = ((x - cx) / max(rx - 0.5, 0.1)) ** 2 + ((y - cy) / max(ry - 0.5, 0.1)) ** 2
                    if edge and inner > 1:
                        self.dot(x, y, edge)
                    elif fill:
                        self.dot(x, y, fill)
        return self

    def text(self, x, y, s, c=K):
        for ch in s:
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == '#':
                        self.dot(x + i, y + j, c)
            x += len(rows[0]) + 1
        return self

    def arrow(self, x0, y0, x1, y1, c=K, head=2):
        self.line(x0, y0, x1, y1, c)
        a = math.atan2(y1 - y0, x1 - x0)
        for s in (-1, 1):
            b = a + math.pi - s * math.pi / 4
            self.line(x1, y1, round(x1 + head * math.cos(b)), round(y1 + head * math.sin(b)), c)
        return self


FONT = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'U': ['#.#', '#.#', '#.#', '#.#', '###'],
    'D': ['##.', '#.#', '#.#', '#.#', '##.'], '3': ['###', '..#', '.##', '..#', '###'],
    '1': ['.#', '##', '.#', '.#', '.#'], ':': ['.', '#', '.', '#', '.'], 'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'S': ['###', '#..', '###', '..#', '###'], 'F': ['###', '#..', '##.', '#..', '#..'],
    'P': ['##.', '#.#', '##.', '#..', '#..'], '+': ['...', '.#.', '###', '.#.', '...'],
    '-': ['...', '...', '###', '...', '...'], 'x': ['...', '#.#', '.#.', '#.#', '...'],
    'W': ['#...#', '#...#', '#.#.#', '#.#.#', '.#.#.'], 'C': ['###', '#..', '#..', '#..', '###'],
}

# Pieces several pictures share.


def page(p, x0=3, y0=1, x1=12, y1=13, fold=True):
    p.rect(x0, y0, x1, y1, WH)
    if fold:
        p.fill_poly([(x1 - 3, y0), (x1, y0 + 3), (x1 - 3, y0 + 3)], L)
    return p


def magnifier(p, sign=None):
    p.ellipse(6, 6, 4, 4, LB)
    p.line(9, 9, 13, 13, D).line(10, 9, 14, 13, D).line(9, 10, 13, 14, D)
    if sign:
        p.line(4, 6, 8, 6, K)
        if sign == '+':
            p.line(6, 4, 6, 8, K)
    return p


def pointer(p, x=3, y=1, c=K, fill=WH):
    return p.fill_poly([(x, y), (x, y + 10), (x + 3, y + 7), (x + 5, y + 11), (x + 6, y + 10), (x + 4, y + 7),
                        (x + 7, y + 7)], fill, c)


def nodes_curve(p):
    p.line(1, 12, 4, 7, K).line(4, 7, 8, 5, K).line(8, 5, 12, 6, K).line(12, 6, 14, 3, K)
    return p


def node(p, x, y, fill=WH):
    return p.rect(x - 1, y - 1, x + 1, y + 1, fill)


def square(p, x0, y0, x1, y1, c):
    return p.rect(x0, y0, x1, y1, c)


def line_corner(p, kind):
    if kind == 'straight':
        p.line(1, 12, 14, 3)
        node(p, 1, 12), node(p, 14, 3)
        return p
    p.line(2, 12, 7, 4)
    if kind == 'sharp':
        p.line(7, 4, 13, 12)
    elif kind == 'smooth':
        p.line(7, 4, 10, 6).line(10, 6, 13, 12)
    elif kind == 'symmetric':
        p.line(7, 4, 10, 5).line(10, 5, 12, 8).line(12, 8, 13, 12)
        p.line(3, 4, 11, 4, B)
    elif kind == 'smart':
        p.line(7, 4, 11, 6).line(11, 6, 13, 12)
        p.dot(4, 4, B).dot(10, 4, B)
    node(p, 7, 4, B)
    return p


def layers(p, top, fill_top=B):
    back = (5, 1, 14, 9)
    front = (1, 5, 10, 13)
    first, second = (back, front) if top == 'front' else (front, back)
    p.rect(*first, L)
    p.rect(*second, fill_top)
    return p


def align(p, kind):
    bars = {
        'top': [(2, 2, 5, 12), (7, 2, 10, 8), (12, 2, 13, 10)],
        'bottom': [(2, 2, 5, 12), (7, 6, 10, 12), (12, 4, 13, 12)],
        'left': [(2, 2, 12, 4), (2, 6, 8, 8), (2, 10, 10, 12)],
        'right': [(3, 2, 13, 4), (7, 6, 13, 8), (5, 10, 13, 12)],
        'hcentre': [(3, 2, 12, 4), (5, 6, 10, 8), (2, 10, 13, 12)],
        'vcentre': [(2, 2, 4, 12), (6, 4, 8, 10), (10, 1, 12, 13)],
        'hdist': [(1, 4, 3, 10), (7, 2, 9, 12), (13, 5, 14, 9)],
        'vdist': [(3, 1, 11, 2), (2, 6, 13, 8), (4, 12, 10, 13)],
    }[kind]
    for box in bars:
        p.rect(*box, LB, B)
    guide = {'top': (0, 1, 15, 1), 'bottom': (0, 13, 15, 13), 'left': (1, 0, 1, 14), 'right': (14, 0, 14, 14),
             'hcentre': (7, 0, 7, 14), 'vcentre': (0, 7, 15, 7)}.get(kind)
    if guide:
        p.line(*guide, R)
    return p


def text_lines(p, kind):
    for i, y in enumerate((2, 5, 8, 11)):
        length = 12 if i % 2 == 0 else 8
        if kind == 'justify':
            x0, x1 = 2, 13
        elif kind == 'left':
            x0, x1 = 2, 1 + length
        elif kind == 'right':
            x0, x1 = 14 - length, 13
        else:
            x0 = 2 + (12 - length) // 2
            x1 = x0 + length - 1
        p.line(x0, y, x1, y)
    return p


def frame_strip(p, mark=None):
    p.rect(1, 3, 14, 11, D)
    for x in range(2, 14, 3):
        p.dot(x, 4, WH).dot(x, 10, WH)
    p.rect(4, 5, 11, 9, LB, None)
    if mark:
        mark(p)
    return p


def hotspot(p, shape):
    if shape == 'rect':
        p.rect(2, 3, 13, 11, LB, B)
    elif shape == 'circle':
        p.ellipse(7, 7, 6, 5, LB, B)
    else:
        p.fill_poly([(2, 6), (7, 2), (13, 5), (12, 12), (4, 12)], LB, B)
    for x, y in ((2, 3), (13, 3), (2, 11), (13, 11)):
        p.dot(x, y, R)
    return p


def combine_shapes(p, op):
    a = [(1, 3), (9, 3), (9, 11), (1, 11)]
    if op == 'add':
        p.ellipse(9, 7, 5, 5, B, None)
        p.rect(1, 3, 9, 11, B, None)
        p.poly([(1, 3), (9, 3), (9, 2)], K, closed=False)
        p.ellipse(9, 7, 5, 5, None, K)
        p.rect(1, 3, 9, 11, None, K)
        p.rect(2, 4, 9, 10, B, None)
        p.ellipse(9, 7, 4, 4, B, None)
    elif op == 'subtract':
        p.rect(1, 3, 9, 11, B)
        p.ellipse(10, 7, 4, 4, FACE, K)
    else:
        p.rect(1, 3, 9, 11, None, D)
        p.ellipse(10, 7, 5, 5, None, D)
        for y in range(H):
            for x in range(W):
                if 1 <= x <= 9 and 3 <= y <= 11 and ((x - 10) / 5.5) ** 2 + ((y - 7) / 5.5) ** 2 <= 1:
                    p.dot(x, y, B)
    return p


def star(p, cx, cy, r, fill, n=5):
    pts = []
    for i in range(2 * n):
        rr = r if i % 2 == 0 else r * 0.45
        a = -math.pi / 2 + i * math.pi / n
        pts.append((round(cx + rr * math.cos(a)), round(cy + rr * math.sin(a))))
    return p.fill_poly(pts, fill)


def pen_nib(p, x=7, y=1, fill=Y):
    p.fill_poly([(x + 4, y), (x + 7, y + 3), (x + 2, y + 9), (x - 1, y + 10), (x, y + 7)], fill)
    return p.dot(x + 1, y + 8, K)


def big_a(p):
    p.line(2, 13, 7, 1).line(3, 13, 8, 1).line(8, 1, 13, 13).line(7, 1, 12, 13).line(5, 9, 10, 9)
    return p


def swatch(p, c, under=None):
    p.rect(2, 1, 13, 10, c)
    if under:
        p.rect(1, 12, 14, 13, under, None)
    return p


# command id: (what it is, picture)
def pictures():
    pics = []

    def add(cmd, name, draw):
        p = Pic()
        draw(p)
        pics.append((cmd, name, p))

    # Standard toolbar.
    add(57600, "New Drawing", lambda p: (page(p), star(p, 12, 3, 3, Y)))
    add(57601, "Open", lambda p: (p.fill_poly([(1, 4), (5, 4), (6, 5), (12, 5), (12, 12), (1, 12)], Y),
                                  p.fill_poly([(3, 7), (15, 7), (12, 12), (1, 12)], O)))
    add(57603, "Save", lambda p: (p.rect(1, 1, 14, 13, B), p.rect(4, 1, 11, 5, WH), p.rect(4, 9, 11, 13, D),
                                  p.dot(9, 2, K).dot(9, 3, K)))
    add(57604, "Save As", lambda p: (p.rect(1, 1, 11, 13, B), p.rect(3, 1, 9, 4, WH), p.rect(3, 9, 9, 13, D),
                                     pen_nib(p, 8, 3)))
    add(57607, "Print", lambda p: (p.rect(4, 1, 11, 6, WH), p.rect(1, 6, 14, 11, L), p.rect(4, 10, 11, 14, WH),
                                   p.dot(12, 8, G), p.line(5, 12, 10, 12, D)))
    add(57609, "Print Preview", lambda p: (page(p, 1, 1, 10, 13), p.line(3, 5, 7, 5, D).line(3, 8, 8, 8, D),
                                           p.ellipse(10, 8, 3, 3, LB), p.line(12, 11, 14, 13, K)))
    add(57605, "Page Setup", lambda p: (page(p, 2, 1, 11, 13), p.rect(4, 3, 9, 11, None, B),
                                        p.arrow(13, 12, 13, 2, R)))
    add(57635, "Cut", lambda p: (p.ellipse(4, 11, 2, 2, None, R), p.ellipse(11, 11, 2, 2, None, R),
                                 p.line(5, 9, 10, 1, K).line(10, 9, 5, 1, K)))
    add(57634, "Copy", lambda p: (page(p, 1, 1, 9, 10, False), p.line(3, 4, 7, 4, D).line(3, 6, 7, 6, D),
                                  page(p, 6, 4, 14, 13, False), p.line(8, 7, 12, 7, B).line(8, 9, 12, 9, B)))
    add(57637, "Paste", lambda p: (p.rect(2, 2, 11, 13, O), p.rect(5, 1, 8, 3, D), page(p, 7, 6, 14, 14, False),
                                   p.line(9, 9, 12, 9, B).line(9, 11, 12, 11, B)))
    add(33148, "Format Painter", lambda p: (p.rect(2, 1, 13, 5, Y), p.line(7, 6, 7, 8, D).line(7, 8, 3, 8, D),
                                            p.rect(2, 9, 4, 14, D)))
    add(33382, "Synchronize Defaults", lambda p: (p.rect(1, 1, 6, 6, B), p.rect(9, 8, 14, 13, B),
                                                  p.arrow(8, 3, 12, 3, G).arrow(12, 4, 12, 6, G),
                                                  p.arrow(7, 11, 3, 11, G).arrow(3, 10, 3, 8, G)))
    add(33383, "Reset Current Object Defaults", lambda p: (p.rect(3, 4, 12, 13, LB, B),
                                                           p.line(5, 2, 10, 2, R).arrow(10, 2, 12, 4, R, 1),
                                                           p.arrow(5, 2, 3, 4, R, 1)))
    add(57643, "Undo", lambda p: (p.line(12, 12, 12, 7).line(12, 7, 10, 5).line(10, 5, 4, 5), p.arrow(6, 5, 2, 5, B, 3)))
    add(57644, "Redo", lambda p: (p.line(3, 12, 3, 7).line(3, 7, 5, 5).line(5, 5, 11, 5), p.arrow(9, 5, 13, 5, B, 3)))
    add(32835, "Flip Horizontal", lambda p: (p.fill_poly([(1, 12), (6, 12), (6, 3)], B), p.line(7, 1, 7, 14, D),
                                             p.fill_poly([(9, 3), (9, 12), (14, 12)], None, K)))
    add(32836, "Flip Vertical", lambda p: (p.fill_poly([(2, 1), (13, 6), (2, 6)], B), p.line(0, 7, 15, 7, D),
                                           p.fill_poly([(2, 8), (13, 8), (2, 13)], None, K)))
    add(32840, "Rotate 90", lambda p: (p.rect(1, 8, 7, 13, B), p.line(4, 5, 4, 3).line(4, 3, 9, 3),
                                       p.arrow(9, 3, 12, 6, R).rect(9, 7, 14, 13, None, D)))
    add(32793, "Bring to Front", lambda p: layers(p, 'front'))
    add(32794, "Send to Back", lambda p: layers(p, 'back'))
    add(32802, "Group/Ungroup", lambda p: (p.rect(1, 1, 14, 13, None, D), p.rect(3, 3, 7, 7, B),
                                           p.ellipse(10, 9, 3, 3, R), [node(p, x, y, K) for x, y in ((1, 1), (14, 1), (1, 13), (14, 13))]))
    add(32819, "Combine/Break Apart", lambda p: (p.rect(1, 2, 13, 12, B), p.ellipse(7, 7, 3, 3, FACE, K)))
    add(1540, "Crop/Uncrop", lambda p: (p.line(3, 0, 3, 11).line(3, 11, 14, 11), p.line(0, 3, 11, 3).line(11, 3, 11, 14),
                                        p.rect(4, 4, 10, 10, LB, None)))
    add(33170, "Add", lambda p: combine_shapes(p, 'add'))
    add(33171, "Subtract", lambda p: combine_shapes(p, 'subtract'))
    add(33172, "Intersect", lambda p: combine_shapes(p, 'intersect'))

    # Drawing toolbar.
    add(32786, "Pointer Tool", lambda p: pointer(p, 5, 2))
    add(32799, "Rotate Tool", lambda p: (p.ellipse(7, 7, 5, 5, None, D), p.arrow(11, 10, 8, 12, R),
                                         p.arrow(3, 4, 6, 2, R), p.dot(7, 7, K)))
    add(32803, "Node Tool", lambda p: (nodes_curve(p), node(p, 4, 7, B), node(p, 12, 6, WH), pointer(p, 8, 6)))
    add(1362, "Pencil Tool", lambda p: (p.fill_poly([(2, 13), (3, 10), (11, 2), (13, 4), (5, 12)], Y),
                                        p.line(2, 13, 3, 12, K), p.line(10, 3, 12, 5, R)))
    add(1749, "Paintbrush Tool", lambda p: (p.line(12, 1, 7, 7, O).line(13, 2, 8, 8, O),
                                            p.fill_poly([(6, 7), (8, 9), (5, 13), (2, 13)], B)))
    add(1364, "Pen Tool", lambda p: (pen_nib(p, 5, 2), p.line(1, 13, 14, 13, D)))
    add(32977, "Line Tools", lambda p: (p.line(1, 12, 5, 4).line(5, 4, 10, 10).line(10, 10, 14, 2), node(p, 5, 4, WH),
                                        node(p, 10, 10, WH), p.dot(14, 14, K).dot(13, 14, K).dot(14, 13, K)))
    add(32801, "QuickShapes", lambda p: (p.rect(1, 1, 8, 7, B), p.ellipse(10, 9, 4, 4, R),
                                         p.dot(14, 14, K).dot(13, 14, K).dot(14, 13, K)))
    add(32875, "Text Tool", lambda p: big_a(p))
    add(32978, "Insert Picture", lambda p: (p.rect(1, 2, 14, 12, LB), p.fill_poly([(2, 11), (6, 6), (9, 9), (11, 7), (13, 11)], G),
                                            p.ellipse(11, 4, 1, 1, Y, None)))
    add(1080, "Fill Tool", lambda p: (p.fill_poly([(2, 7), (7, 2), (12, 7), (7, 12)], L), p.fill_poly([(3, 8), (12, 8), (7, 12)], B),
                                      p.line(12, 8, 13, 12, B).line(13, 12, 14, 11, B)))
    add(1081, "Transparency Tool", lambda p: (p.rect(1, 1, 9, 9, B), [p.dot(x, y, (0x80, 0xA8, 0xE0)) for x in range(6, 15)
                                                                      for y in range(5, 14) if (x + y) % 2 == 0],
                                              p.rect(5, 5, 14, 13, None, D)))
    add(1485, "Shadow Tool", lambda p: (p.rect(4, 4, 14, 13, D, None), p.rect(1, 1, 11, 10, Y)))
    add(1867, "Envelope Tool", lambda p: (p.fill_poly([(1, 3), (7, 5), (14, 2), (12, 8), (14, 13), (7, 11), (1, 13), (3, 8)], LB, B),
                                          [node(p, x, y, WH) for x, y in ((1, 3), (14, 2), (14, 13), (1, 13))]))
    add(1866, "Perspective Tool", lambda p: (p.fill_poly([(4, 2), (11, 2), (14, 13), (1, 13)], LB, B),
                                             p.line(7, 2, 6, 13, B).line(8, 2, 9, 13, B).line(3, 7, 12, 7, B)))
    add(1082, "Blend Tool", lambda p: (p.rect(1, 1, 5, 5, R), p.rect(5, 5, 9, 9, P), p.rect(10, 9, 14, 13, B)))
    add(1548, "Roughen Tool", lambda p: p.fill_poly([(2, 3), (4, 1), (6, 3), (8, 1), (10, 3), (13, 2), (12, 6), (14, 8), (12, 10),
                                                     (13, 13), (9, 12), (7, 14), (5, 12), (2, 13), (3, 9), (1, 7), (3, 5)], O))
    add(1549, "Filter Effects", lambda p: (p.rect(1, 1, 14, 13, LB), star(p, 7, 7, 5, Y), p.line(1, 1, 14, 13, WH)))
    add(1557, "Instant 3D", lambda p: (p.fill_poly([(1, 5), (5, 1), (14, 1), (10, 5)], LB), p.fill_poly([(10, 5), (14, 1), (14, 10), (10, 14)], D),
                                       p.rect(1, 5, 10, 14, B)))

    # Animation toolbar.
    add(33227, "New Frame", lambda p: frame_strip(p, lambda q: star(q, 12, 3, 3, Y)))
    add(33228, "Clone Frame", lambda p: (p.rect(4, 1, 14, 8, D), p.rect(1, 5, 11, 13, D), p.rect(3, 7, 9, 11, LB, None)))
    add(33229, "Delete Frame", lambda p: frame_strip(p, lambda q: q.line(3, 2, 12, 12, R).line(12, 2, 3, 12, R)))
    add(1077, "Previous Frame", lambda p: (p.line(3, 3, 3, 11), p.fill_poly([(12, 2), (12, 12), (5, 7)], B)))
    add(1076, "Next Frame", lambda p: (p.line(12, 3, 12, 11), p.fill_poly([(3, 2), (3, 12), (10, 7)], B)))
    add(1078, "Preview Animation", lambda p: (p.rect(1, 1, 14, 13, WH), p.fill_poly([(5, 3), (5, 11), (11, 7)], G)))
    add(33230, "Frame Properties", lambda p: frame_strip(p, lambda q: q.rect(9, 7, 14, 13, WH).line(10, 9, 13, 9).line(10, 11, 13, 11)))
    add(1079, "Animation Properties", lambda p: (p.rect(1, 1, 10, 9, D), p.fill_poly([(4, 3), (4, 7), (7, 5)], WH, None),
                                                 p.rect(8, 7, 14, 13, WH), p.line(9, 9, 13, 9).line(9, 11, 13, 11)))
    add(33208, "Export Animation", lambda p: (frame_strip(p), p.arrow(8, 7, 14, 13, R)))

    # View toolbar.
    add(32356, "Zoom Out", lambda p: magnifier(p, '-'))
    add(32784, "Zoom", lambda p: (magnifier(p), p.fill_poly([(10, 1), (14, 1), (12, 3)], K)))
    add(32349, "Zoom In", lambda p: magnifier(p, '+'))
    add(32787, "Zoom Tool", lambda p: magnifier(p))
    add(1313, "Pan Tool", lambda p: (p.fill_poly([(4, 13), (2, 8), (3, 6), (4, 7), (4, 2), (6, 2), (6, 6), (6, 1), (8, 1), (8, 6),
                                                  (8, 2), (10, 2), (10, 7), (10, 4), (12, 4), (12, 10), (10, 13)], L)))
    add(32352, "Actual Size", lambda p: (p.rect(1, 2, 14, 12, WH), p.text(3, 5, '1:1', B)))
    add(32783, "Fit Page", lambda p: (page(p, 4, 3, 11, 11, False), p.arrow(2, 2, 0, 0, B, 1).arrow(13, 2, 15, 0, B, 1),
                                      p.arrow(2, 12, 0, 14, B, 1).arrow(13, 12, 15, 14, B, 1)))
    add(32994, "Zoom to Selection", lambda p: (magnifier(p), p.rect(4, 4, 8, 8, B)))

    # Context toolbar and the tools' context buttons.
    add(2010, "Snapping", lambda p: ([p.dot(x, y, D) for x in range(1, 15, 3) for y in range(1, 14, 3)],
                                     p.fill_poly([(4, 13), (4, 7), (10, 7), (10, 13), (8, 13), (8, 9), (6, 9), (6, 13)], R)))
    add(2012, "Drawing Scale", lambda p: (p.rect(0, 9, 15, 13, Y), [p.line(x, 9, x, 11 if x % 4 else 12) for x in range(1, 15, 2)],
                                          p.text(2, 1, '1:1', B)))
    add(32974, "Options", lambda p: (p.ellipse(7, 7, 5, 5, D), p.ellipse(7, 7, 2, 2, FACE),
                                     [p.rect(x, y, x + 1, y + 1, D, None) for x, y in ((6, 0), (6, 13), (0, 6), (13, 6))]))
    add(1787, "Portrait", lambda p: page(p, 4, 1, 11, 13))
    add(1786, "Landscape", lambda p: page(p, 1, 3, 14, 11))
    add(1555, "Add/Delete Pages", lambda p: (page(p, 1, 1, 8, 11, False), page(p, 4, 3, 11, 13, False),
                                             p.line(12, 3, 12, 7, G).line(10, 5, 14, 5, G)))
    add(32833, "Align Objects", lambda p: (align(p, 'left'), p.line(14, 1, 14, 13, G)))
    add(1753, "Align Top", lambda p: align(p, 'top'))
    add(1754, "Align Bottom", lambda p: align(p, 'bottom'))
    add(1755, "Align Left", lambda p: align(p, 'left'))
    add(1756, "Align Right", lambda p: align(p, 'right'))
    add(1757, "Horizontal Centre", lambda p: align(p, 'hcentre'))
    add(1758, "Vertical Centre", lambda p: align(p, 'vcentre'))
    add(1759, "Horizontal Distribute", lambda p: align(p, 'hdist'))
    add(1760, "Vertical Distribute", lambda p: align(p, 'vdist'))
    add(1199, "Line Colour", lambda p: (p.line(1, 10, 13, 2, R).line(2, 10, 14, 2, R), p.rect(1, 12, 14, 13, R, None)))
    add(183, "Line Width", lambda p: (p.line(1, 2, 14, 2), p.rect(1, 5, 14, 6, K, None), p.rect(1, 9, 14, 12, K, None)))
    add(184, "Line Style", lambda p: (p.line(1, 2, 14, 2), [p.line(x, 7, x + 2, 7) for x in range(1, 14, 5)],
                                      [p.dot(x, 12) for x in range(1, 15, 2)]))
    add(1748, "Line Start", lambda p: (p.line(3, 7, 14, 7), p.fill_poly([(1, 7), (5, 3), (5, 11)], K)))
    add(1747, "Line End", lambda p: (p.line(1, 7, 12, 7), p.fill_poly([(14, 7), (10, 3), (10, 11)], K)))
    add(1872, "Brush", lambda p: (p.fill_poly([(1, 9), (5, 5), (10, 8), (14, 4), (14, 7), (10, 11), (5, 8), (1, 12)], B),))
    add(1928, "Brush Colour", lambda p: (p.fill_poly([(1, 6), (5, 2), (10, 5), (14, 1), (14, 4), (10, 8), (5, 5), (1, 9)], B),
                                         p.rect(1, 11, 14, 13, B, None)))
    add(1879, "Brush Width", lambda p: (p.fill_poly([(1, 4), (14, 2), (14, 12), (1, 10)], B), p.arrow(7, 5, 7, 1, WH, 1),
                                        p.arrow(7, 8, 7, 12, WH, 1)))
    add(1877, "Brush Opacity", lambda p: (p.rect(1, 3, 14, 11, None, D), [p.dot(x, y, B) for x in range(2, 14)
                                                                          for y in range(4, 11) if (x + y) % 2 or x < 6]))
    add(32891, "Close Curve", lambda p: (p.ellipse(7, 7, 6, 5, None, K), node(p, 7, 2, R)))
    add(32892, "Break Curve", lambda p: (p.ellipse(7, 7, 6, 5, None, K), p.rect(5, 0, 9, 4, FACE, None),
                                         node(p, 4, 3, R), node(p, 10, 3, R)))
    add(32890, "Delete Node", lambda p: (nodes_curve(p), node(p, 8, 5, B), p.line(10, 9, 14, 13, R).line(14, 9, 10, 13, R)))
    add(32896, "Straighten Line", lambda p: line_corner(p, 'straight'))
    add(32893, "Sharp Corner", lambda p: line_corner(p, 'sharp'))
    add(32894, "Smooth Corner", lambda p: line_corner(p, 'smooth'))
    add(32895, "Symmetric Corner", lambda p: line_corner(p, 'symmetric'))
    add(1606, "Smart Corner", lambda p: line_corner(p, 'smart'))
    add(1802, "Reset QuickShape", lambda p: (p.rect(2, 5, 11, 13, LB, B), p.line(4, 2, 12, 2, R), p.arrow(12, 2, 13, 4, R, 1),
                                             p.arrow(4, 2, 3, 4, R, 1)))
    add(32901, "Bold", lambda p: (p.rect(4, 2, 6, 12, K, None), p.line(7, 2, 10, 2).line(7, 3, 11, 3).line(10, 4, 11, 6),
                                  p.line(9, 4, 9, 6).line(7, 7, 11, 7).line(10, 8, 12, 10).line(9, 8, 9, 10).line(11, 8, 11, 11),
                                  p.line(7, 11, 11, 11).line(7, 12, 10, 12)))
    add(32902, "Italic", lambda p: p.line(9, 3, 6, 11).line(10, 3, 7, 11).line(8, 3, 11, 3).line(5, 11, 8, 11))
    add(179, "Underline", lambda p: (p.line(4, 2, 4, 8).line(5, 2, 5, 8).line(10, 2, 10, 8).line(11, 2, 11, 8),
                                     p.line(5, 9, 10, 9).line(6, 10, 9, 10), p.line(3, 12, 12, 12)))
    add(1580, "Align Text Left", lambda p: text_lines(p, 'left'))
    add(1581, "Centre Text", lambda p: text_lines(p, 'centre'))
    add(1582, "Align Text Right", lambda p: text_lines(p, 'right'))
    add(1583, "Justify Text", lambda p: text_lines(p, 'justify'))
    add(2047, "Reset Centre of Rotation", lambda p: (p.ellipse(7, 7, 4, 4, None, D), p.line(7, 1, 7, 13, R).line(1, 7, 13, 7, R),
                                                     p.ellipse(7, 7, 1, 1, WH, K)))
    add(1752, "Select-on-Create", lambda p: (p.rect(2, 2, 10, 8, None, D), [node(p, x, y, K) for x, y in ((2, 2), (10, 2), (2, 8), (10, 8))],
                                             pointer(p, 8, 4)))
    add(1620, "Straight Line Mode", lambda p: (p.line(1, 12, 6, 3).line(6, 3, 14, 10), node(p, 6, 3, WH)))
    add(1619, "Bezier Mode", lambda p: (p.line(1, 12, 3, 7).line(3, 7, 7, 4).line(7, 4, 11, 6).line(11, 6, 14, 11),
                                        p.line(2, 4, 12, 4, B), node(p, 7, 4, WH), p.dot(2, 4, B).dot(12, 4, B)))
    add(1618, "Smart Mode", lambda p: (p.line(1, 12, 3, 7).line(3, 7, 7, 4).line(7, 4, 11, 6).line(11, 6, 14, 11),
                                       node(p, 7, 4, Y), star(p, 12, 2, 2, Y)))
    add(8080, "Remove 3D Effects", lambda p: (p.fill_poly([(1, 5), (5, 1), (14, 1), (10, 5)], L), p.rect(1, 5, 10, 14, LB),
                                              p.line(2, 2, 13, 13, R).line(13, 2, 2, 13, R)))
    add(1535, "Remove Perspective", lambda p: (p.fill_poly([(4, 2), (11, 2), (14, 13), (1, 13)], LB, B),
                                               p.line(2, 2, 13, 13, R).line(13, 2, 2, 13, R)))
    add(1868, "Perspective Presets", lambda p: (p.fill_poly([(3, 1), (7, 1), (8, 6), (2, 6)], LB, B),
                                                p.fill_poly([(8, 1), (14, 1), (14, 6), (9, 4)], LB, B),
                                                p.fill_poly([(2, 8), (8, 8), (7, 13), (3, 13)], LB, B),
                                                p.fill_poly([(9, 8), (14, 10), (14, 13), (9, 13)], LB, B)))
    add(32848, "Remove Envelope", lambda p: (p.fill_poly([(1, 3), (7, 5), (14, 2), (12, 8), (14, 13), (7, 11), (1, 13), (3, 8)], LB, B),
                                             p.line(2, 2, 13, 13, R).line(13, 2, 2, 13, R)))
    add(1176, "Preset Envelopes", lambda p: (p.fill_poly([(1, 1), (7, 2), (6, 6), (2, 6)], LB, B),
                                             p.fill_poly([(8, 2), (14, 1), (13, 6), (9, 6)], LB, B),
                                             p.fill_poly([(1, 8), (6, 9), (7, 13), (2, 13)], LB, B),
                                             p.fill_poly([(9, 9), (14, 8), (14, 13), (8, 12)], LB, B)))
    add(33068, "Curve Text Presets", lambda p: (p.poly([(1, 12), (3, 6), (7, 3), (11, 4), (14, 9)], LB, False),
                                                p.text(3, 8, 'A', B), p.text(8, 6, 'B', B)))

    # Web toolbar.
    add(1318, "Image Slice Tool", lambda p: (p.rect(1, 1, 14, 13, LB), p.line(6, 1, 6, 13, R).line(1, 8, 14, 8, R)))
    add(1860, "Hotspot Rectangle", lambda p: hotspot(p, 'rect'))
    add(1862, "Hotspot Circle", lambda p: hotspot(p, 'circle'))
    add(1864, "Hotspot Polygon", lambda p: hotspot(p, 'polygon'))
    add(2235, "Show/Hide Web Objects", lambda p: (p.ellipse(7, 7, 6, 6, LB, B), p.line(1, 7, 13, 7, B), p.ellipse(7, 7, 2, 6, None, B),
                                                  p.line(12, 1, 2, 13, R)))
    return pics


def status_pictures():
    """The status bars' buttons: (bitmap id, name, picture). The page
    buttons are narrow: the bar gives them their own sizes."""
    pics = []

    def add(bid, name, draw, w=W, h=H):
        p = Pic(w, h)
        draw(p)
        pics.append((bid, name, p))

    def triangle(p, left, x0, x1, cy, half, c=B):
        tip, base = (x0, x1) if left else (x1, x0)
        p.fill_poly([(tip, cy), (base, cy - half), (base, cy + half)], c, K)
        return p

    # First and last page: a stop bar and a triangle, 7 x 16.
    add(637, "First Page", lambda p: (p.rect(0, 3, 1, 12, K, K), triangle(p, True, 2, 6, 7, 4)), 7, 16)
    add(638, "Last Page", lambda p: (p.rect(5, 3, 6, 12, K, K), triangle(p, False, 0, 4, 7, 4)), 7, 16)
    # Previous and next page: a triangle alone, 9 x 14.
    add(636, "Previous Page", lambda p: triangle(p, True, 1, 7, 6, 5), 9, 14)
    add(639, "Next Page", lambda p: triangle(p, False, 1, 7, 6, 5), 9, 14)
    add(640, "Add/Delete Pages", lambda p: (page(p, 1, 1, 8, 11, False), page(p, 4, 3, 11, 13, False),
                                            p.line(11, 3, 15, 3, G).line(13, 1, 13, 5, G)))
    add(641, "Zoom Out", lambda p: magnifier(p, '-'))
    add(642, "Zoom In", lambda p: magnifier(p, '+'))
    add(643, "Actual Size", lambda p: (page(p, 2, 1, 13, 13), p.text(4, 5, '1:1')))
    add(644, "Fit Page", lambda p: (page(p, 3, 2, 12, 12, False), p.arrow(7, 7, 1, 1, D, 2), p.arrow(8, 7, 14, 13, D, 2)))
    add(645, "Zoom Tool", lambda p: magnifier(p))
    add(748, "Close Preview", lambda p: (page(p, 2, 1, 11, 13), p.line(6, 5, 13, 12, R).line(7, 5, 14, 12, R)
                                         .line(13, 5, 6, 12, R).line(14, 5, 7, 12, R)))
    add(749, "Print Document", lambda p: (p.rect(4, 1, 11, 6, WH), p.rect(1, 6, 14, 11, L), p.rect(4, 10, 11, 14, WH),
                                          p.dot(12, 8, G)))
    add(764, "Show/Hide Studio Tabs", lambda p: (p.rect(1, 2, 14, 13, WH), p.rect(9, 2, 14, 13, LB, K),
                                                 p.rect(9, 4, 14, 6, B, None), p.line(10, 8, 13, 8, B).line(10, 10, 13, 10, B)))
    return pics


def strip(pics):
    """The pictures side by side, as one picture."""
    out = Pic(sum(p.w for p in pics), max(p.h for p in pics))
    x0 = 0
    for p in pics:
        for y in range(p.h):
            out.px[y][x0:x0 + p.w] = p.px[y]
        x0 += p.w
    return out


def write_bmp(path, pics):
    write_one_bmp(path, strip([p for _, _, p in pics]))


def write_rc(path, pics):
    with open(path, 'w') as f:
        f.write('// The commands whose pictures toolbar.bmp holds, in the strip\'s order\n'
                '// (toolbar/make_toolbar.py writes both). Included by the program\'s\n'
                '// resource script.\n\n')
        f.write('IDR_MAINFRAME TOOLBAR %d, %d\nBEGIN\n' % (W, H))
        for cmd, name, _ in pics:
            f.write('    BUTTON      %d  // %s\n' % (cmd, name))
        f.write('END\n')


def write_one_bmp(path, p):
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
        f.write(struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        f.write(header)
        f.write(pixels)


def write_status(here, pics):
    folder = os.path.join(here, '..', 'statusbar')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(here, '..', 'StatusBar.rc2'), 'w') as f:
        f.write('// The pictures of the status bars\' buttons (toolbar/make_toolbar.py\n'
                '// writes them). Included by the program\'s resource script.\n\n')
        for bid, name, p in pics:
            write_one_bmp(os.path.join(folder, '%d.bmp' % bid), p)
            f.write('%d BITMAP "statusbar/%d.bmp"  // %s\n' % (bid, bid, name))


# The program's command-to-picture table: command, bitmap resource.
COMMAND_PICTURES = [
    (57600, 584), (57601, 585), (57603, 586), (57604, 588), (57607, 591), (57609, 592), (57605, 652), (1787, 654),
    (1786, 655), (1555, 656), (57635, 590), (57634, 589), (57637, 587), (57643, 595), (57644, 594), (1199, 657),
    (1928, 657), (33382, 719), (33383, 720), (32835, 597), (32836, 596), (32840, 598), (32794, 745), (32793, 744),
    (32795, 600), (32796, 601), (1362, 605), (1364, 657), (1363, 606), (1749, 556), (1856, 699), (1315, 698),
    (1365, 703), (1366, 702), (1367, 701), (1368, 700), (1369, 696), (1370, 694), (1371, 695), (1372, 758),
    (32875, 607), (1080, 608), (1081, 609), (1485, 611), (32787, 647), (1313, 651), (1867, 718), (1866, 722),
    (32994, 747), (32978, 610), (1620, 614), (1619, 613), (1618, 619), (1804, 667), (8063, 664), (8062, 663),
    (8060, 660), (8059, 659), (8061, 633), (8066, 668), (8079, 661), (8067, 658), (8064, 666), (8026, 665),
    (8024, 662), (8025, 683), (32891, 612), (32892, 616), (32890, 615), (32896, 614), (32893, 618), (32894, 613),
    (32895, 617), (1606, 619), (1321, 618), (1322, 613), (1323, 617), (1331, 620), (1332, 615), (1330, 622),
    (1336, 621), (32356, 648), (32349, 649), (32352, 646), (32783, 650), (32974, 653), (2010, 760), (2012, 759),
    (1752, 721), (32902, 625), (32901, 624), (179, 623), (1580, 629), (1581, 627), (1582, 626), (1583, 628),
    (1802, 595), (33031, 684), (33080, 689), (1837, 686), (1838, 685), (1849, 686), (1851, 685), (1517, 705),
    (1518, 704), (1338, 695), (1341, 694), (1340, 696), (1339, 697), (32833, 714), (1753, 706), (1754, 709),
    (1755, 712), (1756, 713), (1757, 710), (1758, 707), (1759, 711), (1760, 708), (1860, 715), (1862, 716),
    (1864, 717), (2235, 765), (32848, 718), (1535, 722), (1549, 731), (1557, 730), (8080, 730), (33227, 751),
    (33228, 748), (33229, 753), (1077, 750), (1076, 756), (1078, 757), (33230, 755), (1079, 749), (33208, 754),
]


def write_command_pictures(here, pics, taken):
    """taken: bitmap resources written already (the status bars' share a
    few numbers with the table, and their pictures serve both)."""
    drawn = {cmd: (name, p) for cmd, name, p in pics}
    chosen = {}
    for cmd, bid in COMMAND_PICTURES:
        if bid not in chosen and bid not in taken and cmd in drawn:
            chosen[bid] = drawn[cmd]
    folder = os.path.join(here, 'pictures')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(here, '..', 'ToolbarPictures.rc2'), 'w') as f:
        f.write('// The command pictures of the toolbars by bitmap resource (toolbar/\n'
                '// make_toolbar.py writes them). Included by the program\'s resource script.\n\n')
        for bid in sorted(chosen):
            name, p = chosen[bid]
            write_one_bmp(os.path.join(folder, '%d.bmp' % bid), p)
            f.write('%d BITMAP "toolbar/pictures/%d.bmp"  // %s\n' % (bid, bid, name))
    return len(chosen)


def quickshape_pictures():
    """The QuickShape flyout's entries in its order, one picture each."""
    def poly(pts, c=LB):
        return lambda p: p.fill_poly(pts, c)

    def donut(p):
        p.ellipse(7, 7, 6, 6, LB)
        p.ellipse(7, 7, 2, 2, FACE)

    def chevron(p):
        p.fill_poly([(1, 2), (9, 2), (14, 7), (9, 12), (1, 12), (6, 7)], LB)

    def heart(p):
        p.ellipse(4, 5, 3, 3, R, None).ellipse(10, 5, 3, 3, R, None)
        p.fill_poly([(1, 6), (13, 6), (7, 13)], R, None)

    def spiral(p):
        pts = []
        for i in range(40):
            a = i * 0.45
            r = 0.4 + i * 0.16
            pts.append((round(7 + r * math.cos(a)), round(7 + r * math.sin(a))))
        p.poly(pts, K, closed=False)

    def petal(p):
        for a in range(0, 360, 72):
            r = math.radians(a)
            p.ellipse(round(7 + 4 * math.cos(r)), round(7 + 4 * math.sin(r)), 2, 2, Y)
        p.ellipse(7, 7, 1, 1, O, None)

    def zigzag(p):
        p.poly([(1, 10), (4, 3), (7, 10), (10, 3), (13, 10)], K, closed=False)

    def wave(p):
        p.poly([(x, round(7 + 3 * math.sin(x * 0.9))) for x in range(1, 15)], B, closed=False)

    def clock(p):
        p.ellipse(7, 7, 6, 6, WH)
        p.line(7, 7, 7, 3).line(7, 7, 10, 7)

    def face(p):
        p.ellipse(7, 7, 6, 6, Y)
        p.dot(5, 5).dot(9, 5).line(4, 9, 5, 10).line(5, 10, 9, 10).line(9, 10, 10, 9)

    def grid(p):
        p.rect(1, 1, 13, 13, WH)
        for v in (5, 9):
            p.line(v, 1, v, 13).line(1, v, 13, v)

    def comb(p):
        p.rect(1, 2, 13, 4, D)
        for x in range(1, 14, 3):
            p.line(x, 5, x, 12)

    def grill(p):
        p.rect(1, 1, 13, 13)
        for x in range(3, 12, 2):
            p.line(x, 2, x, 12, D)

    def thermo(p):
        p.rect(6, 1, 8, 10, WH)
        p.ellipse(7, 11, 2, 2, R)
        p.line(7, 5, 7, 10, R)

    def cylinder(p):
        p.rect(3, 3, 11, 11, LB, None)
        p.line(3, 3, 3, 11).line(11, 3, 11, 11)
        p.ellipse(7, 3, 4, 2, LB).ellipse(7, 11, 4, 2, None)

    def cube(p):
        p.fill_poly([(2, 5), (9, 5), (9, 12), (2, 12)], LB)
        p.fill_poly([(2, 5), (5, 2), (12, 2), (9, 5)], L)
        p.fill_poly([(9, 5), (12, 2), (12, 9), (9, 12)], B)

    def speech(p):
        p.rect(1, 1, 13, 8, WH)
        p.fill_poly([(3, 8), (7, 8), (2, 13)], WH)

    def thought(p):
        p.ellipse(8, 5, 6, 4, WH)
        p.ellipse(3, 11, 1, 1, WH).ellipse(1, 13, 0, 0, WH)

    def cloud(p):
        for cx, cy, r in ((4, 8, 3), (8, 6, 4), (11, 9, 3), (7, 10, 3)):
            p.ellipse(cx, cy, r, r, WH, None)
        p.ellipse(8, 6, 4, 4, None, K)

    def moon(p):
        p.ellipse(7, 7, 6, 6, Y, None)
        p.ellipse(10, 6, 5, 5, FACE, None)

    def tear(p):
        p.ellipse(7, 9, 4, 4, LB)
        p.fill_poly([(4, 7), (10, 7), (7, 1)], LB, None)

    def web(p):
        for a in range(0, 360, 60):
            r = math.radians(a)
            p.line(7, 7, round(7 + 6 * math.cos(r)), round(7 + 6 * math.sin(r)), D)
        p.ellipse(7, 7, 3, 3, None, K)

    shapes = [
        ("Rectangle", lambda p: p.rect(1, 3, 13, 11, LB)),
        ("Ellipse", lambda p: p.ellipse(7, 7, 6, 5, LB)),
        ("Polygon", poly([(7, 1), (13, 5), (11, 13), (3, 13), (1, 5)])),
        ("Arrow", poly([(1, 5), (8, 5), (8, 2), (13, 7), (8, 12), (8, 9), (1, 9)])),
        ("Double Arrow", poly([(1, 7), (5, 2), (5, 5), (9, 5), (9, 2), (13, 7), (9, 12), (9, 9), (5, 9), (5, 12)])),
        ("Star", lambda p: star(p, 7, 7, 6, Y)),
        ("Donut", donut), ("Chevron", chevron), ("Badge", lambda p: star(p, 7, 7, 6, O, 8)),
        ("Heart", heart), ("Spiral", spiral), ("Petal", petal), ("ZigZag", zigzag), ("Wave", wave),
        ("Clock", clock), ("Face", face), ("Grid", grid), ("Comb", comb), ("Grill", grill), ("Thermo", thermo),
        ("Cylinder", cylinder), ("Cube", cube), ("Speech", speech), ("Thought", thought), ("Cloud", cloud),
        ("Corner", poly([(1, 1), (13, 1), (13, 5), (5, 5), (5, 13), (1, 13)])),
        ("Tee", poly([(1, 1), (13, 1), (13, 5), (9, 5), (9, 13), (5, 13), (5, 5), (1, 5)])),
        ("Cross", poly([(5, 1), (9, 1), (9, 5), (13, 5), (13, 9), (9, 9), (9, 13), (5, 13), (5, 9), (1, 9), (1, 5),
                        (5, 5)])),
        ("Moon", moon), ("Tear", tear), ("Web", web),
    ]
    out = []
    for name, draw in shapes:
        p = Pic()
        draw(p)
        out.append((name, p))
    return out


def line_flyout_pictures():
    """The line flyout's entries: the straight line, the connector and the dimension line."""
    straight = Pic().line(2, 12, 13, 2)
    node(straight, 2, 12, WH)
    node(straight, 13, 2, WH)
    connector = Pic().rect(1, 1, 4, 4, LB).rect(10, 10, 13, 13, LB).poly([(4, 3), (7, 3), (7, 11), (10, 11)], K, False)
    dimension = Pic().line(1, 3, 1, 12).line(14, 3, 14, 12).arrow(7, 7, 2, 7).arrow(8, 7, 13, 7)
    return [("Straight Line", straight), ("Connector", connector), ("Dimension Line", dimension)]


# The preset paths text can be put on, as the program's curve-style table
# draws them: each a list of curves, each a start point and segments (two
# points a line, six a cubic), in document units, y down.
CURVE_TEXT_PATHS = [
    [((0, 0), [(0, -4600, 7000, -4600, 7000, 0)])],
    [((0, 0), [(7000, 0)])],
    [((0, 0), [(0, -4600, 7000, -4600, 7000, 0), (7000, 4600, 0, 4600, 0, 0)])],
    [((0, 0), [(0, -4600, 7000, -4600, 7000, 0)])],
    [((0, 0), [(0, 4600, 7000, 4600, 7000, 0)])],
    [((0, 0), [(0, -4600, 7000, -4600, 7000, 0), (7000, 4600, 0, 4600, 0, 0)])],
    [((0, 0), [(3000, -3000, 3000, 3000, 7000, 0)])],
    [((0, 0), [(3000, 0, 3000, 0, 3000, 2000)])],
    [((0, 0), [(0, -2000, 0, -2000, 3000, -2000)])],
    [((0, 0), [(0, -4600, 7000, -4600, 7000, 0), (7000, 4600, 0, 4600, 0, 0)])],
    [((0, 0), [(-1000, 1000, -2000, 0, -2000, -1000), (-2000, -2000, -1000, -3000, 0, -2000)])],
    [((0, 0), [(1000, 1000, 2000, 0, 2000, -1000), (2000, -2000, 1000, -3000, 0, -2000)])],
    [((0, 0), [(3000, 0, 3000, 0, 3000, -2000)])],
    [((0, 0), [(0, 2000, 0, 2000, 3000, 2000)])],
    [((0, 1000), [(500, 500), (1000, 0)])],
]

# The paths of the curve-text flyout's entries 1 to 15, in its order.
CURVE_TEXT_FLYOUT_PATHS = [0, 1, 2, 3, 4, 5, 6, 8, 7, 13, 12, 10, 11, 9, 14]


def path_points(path, steps=12):
    """The path flattened: a list of point runs in document units."""
    runs = []
    for start, segments in path:
        run = [start]
        for seg in segments:
            x0, y0 = run[-1]
            if len(seg) == 2:
                run.append(seg)
                continue
            x1, y1, x2, y2, x3, y3 = seg
            for i in range(1, steps + 1):
                t = i / steps
                u = 1 - t
                run.append((u ** 3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t ** 3 * x3,
                            u ** 3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t ** 3 * y3))
        runs.append(run)
    return runs


def curve_text_flyout_pictures():
    """The curve-text flyout's entries: straight text, then each preset path
    fitted into the picture, with a letter at its start."""
    straight = Pic().line(1, 11, 14, 11, D).text(2, 5, 'ABC', B)
    out = [("Straighten Text", straight)]
    for number, index in enumerate(CURVE_TEXT_FLYOUT_PATHS, 1):
        runs = path_points(CURVE_TEXT_PATHS[index])
        xs = [x for run in runs for x, _ in run]
        ys = [y for run in runs for _, y in run]
        width, height = max(xs) - min(xs) or 1, max(ys) - min(ys) or 1
        scale = min(12 / width, 10 / height)
        ox = 2 + (12 - width * scale) / 2 - min(xs) * scale
        oy = 2 + (10 - height * scale) / 2 - min(ys) * scale
        p = Pic()
        for run in runs:
            points = [(round(ox + x * scale), round(oy + y * scale)) for x, y in run]
            p.poly(points, B, False)
        x, y = round(ox + runs[0][0][0] * scale), round(oy + runs[0][0][1] * scale)
        p.rect(x - 1, y - 1, x + 1, y + 1, K, None)
        out.append(("Preset Path %d" % number, p))
    return out


# The geometry library's envelope shapes, on the unit square: how far each
# corner moves (top-left, top-right, bottom-right, bottom-left) and how far
# each side's two control points stand out from the thirds of the side
# (top, right, bottom, left, each run clockwise; positive is outward).
def envelope_design(index):
    def sides(*out):
        return [[0, 0]] * 4, [out[0:2], out[2:4], out[4:6], out[6:8]]

    def corners(*c):
        return [c[0:2], c[2:4], c[4:6], c[6:8]], [[0, 0]] * 4

    designs = [
        sides(0.4, 0.4, 0, 0, 0, 0, 0, 0), sides(*[0.15] * 8), sides(-0.4, -0.4, 0, 0, 0, 0, 0, 0),
        sides(0.35, 0.35, 0, 0, 0.35, 0.35, 0, 0), sides(-0.35, -0.35, 0, 0, -0.35, -0.35, 0, 0),
        sides(0.35, -0.35, 0, 0, 0.35, -0.35, 0, 0), sides(0.35, -0.35, 0, 0, -0.35, 0.35, 0, 0),
        corners(0, 0, 0, 0, -0.25, 0, 0.25, 0), corners(0.25, 0, -0.25, 0, 0, 0, 0, 0),
        corners(0.15, 0, 0.15, 0, -0.15, 0, -0.15, 0), corners(-0.15, 0, -0.15, 0, 0.15, 0, 0.15, 0),
        sides(*[0.3] * 8), sides(*[-0.3] * 8), sides(0.4, 0.4, 0, 0, -0.4, -0.4, 0, 0),
        sides(-0.4, -0.4, 0, 0, 0.4, 0.4, 0, 0), corners(0, 0.3, 0, 0, 0, 0, 0, -0.3),
        corners(0, 0, 0, 0.3, 0, -0.3, 0, 0), sides(0, 0, 0, 0, 0, 0, 0.45, 0.45),
        sides(0, 0, 0.45, 0.45, 0, 0, 0, 0), sides(0.3, -0.3, 0.2, 0.2, 0.3, -0.3, 0.2, 0.2),
        (corners(0, 0.25, 0, 0.25, 0, -0.25, 0, -0.25)[0], sides(0.5, 0.5, 0, 0, 0.5, 0.5, 0, 0)[1]),
        sides(-0.4, 0.4, 0, 0, 0, 0, 0, 0),
        (corners(0, 0, 0, 0.3, 0, -0.3, 0, 0)[0], sides(0, 0, 0, 0, 0, 0, 0.4, 0.4)[1]),
        sides(*[0.5] * 8),
    ]
    return designs[index]


ENVELOPE_STYLES = 24


def envelope_outline(index, steps=8):
    """An envelope shape as one closed run of points on the unit square, y down."""
    moves, out = envelope_design(index)
    square = [(0, 0), (1, 0), (1, 1), (0, 1)]
    outward = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    unit = [(sx + m[0], sy + m[1]) for (sx, sy), m in zip(square, moves)]
    points = []
    for side in range(4):
        a, b = unit[side], unit[(side + 1) % 4]
        c = []
        for k in range(2):
            t = (k + 1) / 3
            o = out[side][k]
            c.append((a[0] + (b[0] - a[0]) * t + outward[side][0] * o, a[1] + (b[1] - a[1]) * t + outward[side][1] * o))
        for i in range(steps):
            t = i / steps
            u = 1 - t
            points.append(tuple(u ** 3 * a[j] + 3 * u * u * t * c[0][j] + 3 * u * t * t * c[1][j] + t ** 3 * b[j]
                                for j in range(2)))
    return points


def fitted(points, most=10, room=(13, 12)):
    """Points scaled into the picture (a unit at most `most` pixels) and centred."""
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    width, height = max(xs) - min(xs) or 1, max(ys) - min(ys) or 1
    scale = min(most, room[0] / width, room[1] / height)
    ox = (W - 1 - width * scale) / 2 - min(xs) * scale
    oy = (H - 1 - height * scale) / 2 - min(ys) * scale
    return [(round(ox + x * scale), round(oy + y * scale)) for x, y in points]


def remove_cross(p):
    return p.line(2, 2, 13, 12, R).line(13, 2, 2, 12, R)


def envelope_flyout_pictures():
    """The envelope flyout's entries, as its commands run: the user's own
    envelope (the shape it starts as, with the nodes the user drags), the
    library's shapes 0 and 2 to 23, and last the plain object (remove)."""
    def shape(index):
        p = Pic()
        points = fitted(envelope_outline(index))
        p.fill_poly(points, LB, B)
        return p, points

    user, points = shape(1)
    for i in (0, 8, 16, 24):
        node(user, *points[i])
    out = [("User Defined Envelope", user)]
    for index in [0] + list(range(2, ENVELOPE_STYLES)):
        out.append(("Envelope %d" % index, shape(index)[0]))
    plain = Pic().fill_poly(fitted([(0, 0), (1, 0), (1, 1), (0, 1)]), LB, B)
    out.append(("Remove Envelope", remove_cross(plain)))
    return out


# The view angles in degrees (x, y, z) of the perspective presets the
# flyout offers, 2 to 8; preset 1 is the user's own, remembered from the
# last one shaped.
PERSPECTIVE_ANGLES = {2: (0, 60, 0), 3: (0, 300, 0), 4: (60, 0, 0), 5: (300, 0, 0), 6: (300, 315, 0),
                      7: (300, 45, 0), 8: (60, 45, 0)}


def perspective_outline(angles, perspective=0.5):
    """A square seen from the angles, with the program's projection."""
    x, y, z = (math.radians(a) for a in angles)
    a, b, c, d, e, f = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    m = [[e * c + f * b * d, -f * a, b * f * c - e * d], [f * c - e * b * d, e * a, -f * d - b * e * c],
         [d * a, b, c * a]]
    radius = math.hypot(1, 1)
    focal = ((2 / (perspective + 1) - 1) * 4 + 1) * radius
    out = []
    for px, py in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        vx, vy, vz = (m[0][j] * px + m[1][j] * py for j in range(3))
        k = (focal - vz) / focal
        out.append((vx / k, vy / k))
    return out


def perspective_flyout_pictures():
    """The perspective flyout's entries, as its commands run: first the plain
    object (remove), then the user's own view (with the nodes the user
    drags), then presets 2 to 8."""
    def seen(angles):
        # Turned less than the preset turns, so that a sixteen-pixel picture
        # still shows a face rather than an edge, the same way round.
        p = Pic()
        turned = [(a if a <= 180 else a - 360) * 0.6 for a in angles]
        points = fitted(perspective_outline(turned), most=5.5)
        p.fill_poly(points, LB, B)
        # The square's middle lines show which way it turns.
        mid = lambda i, j: ((points[i][0] + points[j][0]) // 2, (points[i][1] + points[j][1]) // 2)
        p.line(*mid(0, 1), *mid(3, 2), B).line(*mid(0, 3), *mid(1, 2), B)
        return p, points

    plain = remove_cross(seen((0, 0, 0))[0])
    user, points = seen((300, 30, 0))
    for x, y in points:
        node(user, x, y)
    out = [("Remove Perspective", plain), ("User Defined Perspective", user)]
    for preset in range(2, 9):
        out.append(("Perspective %d" % preset, seen(PERSPECTIVE_ANGLES[preset])[0]))
    return out


# The flyouts of the two-part flyout buttons by their resource: the entries'
# pictures side by side, in the flyout's order.
FLYOUTS = [(1376, "QuickShapes", quickshape_pictures), (477, "Line Tools", line_flyout_pictures),
           (496, "Curve Text", curve_text_flyout_pictures), (494, "Envelopes", envelope_flyout_pictures),
           (509, "Perspectives", perspective_flyout_pictures)]


def write_flyouts(here):
    folder = os.path.join(here, 'flyouts')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(here, '..', 'ToolbarFlyouts.rc2'), 'w') as f:
        f.write('// The pictures of the toolbars\' flyouts, one strip of 16 x 15 entries each\n'
                '// (toolbar/make_toolbar.py writes them). Included by the program\'s resource\n'
                '// script.\n\n')
        for rid, name, make in FLYOUTS:
            entries = make()
            write_one_bmp(os.path.join(folder, '%d.bmp' % rid), strip([p for _, p in entries]))
            f.write('%d BITMAP "toolbar/flyouts/%d.bmp"  // %s: %s\n' % (rid, rid, name,
                                                                     ', '.join(n for n, _ in entries)))


def main():
    status = status_pictures()
    assert len({bid for bid, _, _ in status}) == len(status), 'a status picture drawn twice'
    write_status(os.path.dirname(os.path.abspath(__file__)), status)
    pics = pictures()
    ids = [cmd for cmd, _, _ in pics]
    assert len(ids) == len(set(ids)), 'a command drawn twice'
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, '..', 'toolbar.bmp'), pics)
    write_rc(os.path.join(here, '..', 'Toolbar.rc2'), pics)
    shared = write_command_pictures(here, pics, {bid for bid, _, _ in status})
    write_flyouts(here)
    print('%d pictures, %d command picture resources' % (len(pics), shared))


if __name__ == '__main__':
    main()
