#!/usr/bin/env python3
"""Draws the image strips of the Export Optimizer's flat buttons on a magenta
ground (the image lists' mask colour): views.bmp holds the one, two and four
previews buttons in 18 x 19 cells, zoom.bmp the zoom in and zoom out buttons
in 19 x 19 cells, in the order of their image indexes. Run it again after
changing a picture."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'toolbar'))
from make_toolbar import B, D, K, LB, WH, Pic, strip, write_one_bmp  # noqa: E402

MAGENTA = (0xFF, 0x00, 0xFF)


def cell(w, h):
    p = Pic(w, h)
    p.px = [[MAGENTA] * w for _ in range(h)]
    return p


def preview(p, x0, y0, x1, y1):
    """One preview: a white window with a blue picture in it."""
    p.rect(x0, y0, x1, y1, WH, K)
    if x1 - x0 >= 4 and y1 - y0 >= 4:
        p.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, LB, None)
        p.line(x0 + 2, y1 - 2, x1 - 2, y0 + 2, B)
    return p


def views_strip():
    one = preview(cell(18, 19), 2, 2, 15, 16)
    two = preview(preview(cell(18, 19), 1, 4, 8, 14), 9, 4, 16, 14)
    four = cell(18, 19)
    for x0, y0 in ((1, 2), (9, 2), (1, 10), (9, 10)):
        preview(four, x0, y0, x0 + 7, y0 + 6)
    return [one, two, four]


def magnifier(sign):
    p = cell(19, 19)
    p.ellipse(7, 7, 5, 5, WH, K)
    for d in (0, 1):
        p.line(11 + d, 11, 16 + d, 16, D).line(11, 11 + d, 16, 16 + d, D)
    p.line(5, 7, 9, 7, K)
    if sign == '+':
        p.line(7, 5, 7, 9, K)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, cells in (('views.bmp', views_strip()), ('zoom.bmp', [magnifier('+'), magnifier('-')])):
        write_one_bmp(os.path.join(here, name), strip(cells))
        print('%s: %d cells' % (name, len(cells)))


if __name__ == '__main__':
    main()
