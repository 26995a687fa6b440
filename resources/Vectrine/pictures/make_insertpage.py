#!/usr/bin/env python3
"""Draws the two pictures of the Page Manager's Insert tab into
../insertpage.bmp: a strip of two 32 x 24 images (24 bits, the dialog face
grey 0xC0C0C0 around them). Image 0 shows new pages going in before a page,
image 1 after it: the page that is there is white with lines of text, the new
page is blue with a plus, and an arrow points where it goes. Run it again
after changing a picture."""

import os
import struct

W, H = 32, 24
FACE = (0xC0, 0xC0, 0xC0)
K = (0, 0, 0)
WH = (0xFF, 0xFF, 0xFF)
D = (0x80, 0x80, 0x80)
B = (0x20, 0x50, 0xC0)
LB = (0xB0, 0xCC, 0xF4)
R = (0xD0, 0x20, 0x20)


class Pic:
    def __init__(self):
        self.px = [[FACE] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def page(self, x0, y0, fill, edge):
        """A 10 x 15 page with its top right corner folded over."""
        x1, y1 = x0 + 9, y0 + 14
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                cut = x - (x1 - 3) > y - y0
                self.dot(x, y, FACE if cut else fill)
        self.hline(x0, x1 - 3, y0, edge)
        self.vline(x0, y0, y1, edge)
        self.hline(x0, x1, y1, edge)
        self.vline(x1, y0 + 3, y1, edge)
        for i in range(4):
            self.dot(x1 - 3 + i, y0 + i, edge)
        # The flap.
        self.vline(x1 - 3, y0, y0 + 3, edge)
        self.hline(x1 - 3, x1, y0 + 3, edge)

    def text_lines(self, x0, y0):
        for row in range(4):
            self.hline(x0 + 2, x0 + (5 if row == 0 else 7), y0 + 5 + row * 2, D)

    def plus(self, x0, y0):
        cx, cy = x0 + 5, y0 + 8
        self.hline(cx - 2, cx + 2, cy, B)
        self.vline(cx, cy - 2, cy + 2, B)

    def arrow_down(self, x, y0, y1):
        self.vline(x, y0, y1, R)
        for i in range(1, 4):
            self.hline(x - i, x + i, y1 - i, R)


def picture(new_first):
    p = Pic()
    old_x, new_x = (19, 3) if new_first else (3, 19)
    p.page(old_x, 6, WH, K)
    p.text_lines(old_x, 6)
    p.page(new_x, 6, LB, B)
    p.plus(new_x, 6)
    p.arrow_down(new_x + 4, 0, 4)
    return p


def write_bmp(path, pics):
    width = W * len(pics)
    stride = (width * 3 + 3) & ~3
    size = 54 + stride * H
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', size, 0, 0, 54))
        f.write(struct.pack('<IiiHHIIiiII', 40, width, H, 1, 24, 0, stride * H, 2835, 2835, 0, 0))
        for y in range(H - 1, -1, -1):
            row = bytearray()
            for p in pics:
                for (r, g, b) in p.px[y]:
                    row += bytes((b, g, r))
            row += b'\0' * (stride - len(row))
            f.write(row)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, '..', 'insertpage.bmp'), [picture(True), picture(False)])


if __name__ == '__main__':
    main()
