#!/usr/bin/env python3
"""Draws the two pictures of the Page Manager's Insert tab into
../insertpage.bmp: a strip of two 32 x 24 images (24 bits, the dialog face
grey 0xC0C0C0 around them). Image 0 shows new pages going in before a page,
image 1 after it: the page that is there is white with lines of text, the new
page is blue with a plus, and an arrow points where it goes. Run it again
after changing a picture."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'toolbar'))
from make_toolbar import FACE, K, WH, B, R, Pic, strip, write_one_bmp  # noqa: E402

W, H = 32, 24
D = (0x80, 0x80, 0x80)
LB = (0xB0, 0xCC, 0xF4)


def hline(p, x0, x1, y, c):
    p.line(x0, y, x1, y, c)


def vline(p, x, y0, y1, c):
    p.line(x, y0, x, y1, c)


def page(p, x0, y0, fill, edge):
    """A 10 x 15 page with its top right corner folded over."""
    x1, y1 = x0 + 9, y0 + 14
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            cut = x - (x1 - 3) > y - y0
            p.dot(x, y, FACE if cut else fill)
    hline(p, x0, x1 - 3, y0, edge)
    vline(p, x0, y0, y1, edge)
    hline(p, x0, x1, y1, edge)
    vline(p, x1, y0 + 3, y1, edge)
    for i in range(4):
        p.dot(x1 - 3 + i, y0 + i, edge)
    # The flap.
    vline(p, x1 - 3, y0, y0 + 3, edge)
    hline(p, x1 - 3, x1, y0 + 3, edge)


def text_lines(p, x0, y0):
    for row in range(4):
        hline(p, x0 + 2, x0 + (5 if row == 0 else 7), y0 + 5 + row * 2, D)


def plus(p, x0, y0):
    cx, cy = x0 + 5, y0 + 8
    hline(p, cx - 2, cx + 2, cy, B)
    vline(p, cx, cy - 2, cy + 2, B)


def arrow_down(p, x, y0, y1):
    vline(p, x, y0, y1, R)
    for i in range(1, 4):
        hline(p, x - i, x + i, y1 - i, R)


def picture(new_first):
    p = Pic(W, H)
    old_x, new_x = (19, 3) if new_first else (3, 19)
    page(p, old_x, 6, WH, K)
    text_lines(p, old_x, 6)
    page(p, new_x, 6, LB, B)
    plus(p, new_x, 6)
    arrow_down(p, new_x + 4, 0, 4)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_one_bmp(os.path.join(here, '..', 'insertpage.bmp'), strip([picture(True), picture(False)]))


if __name__ == '__main__':
    main()
