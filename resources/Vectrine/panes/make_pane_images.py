#!/usr/bin/env python3
"""Draws the image strips of the studio panes' flat buttons: square 16 x 16
cells side by side, 24 bits, the button-face grey 0xC0C0C0 mapped to the
face colour when the pane loads them (LoadMappedBitmap). layers.bmp holds the
Layers pane's nine buttons in the order of its image indexes, swatches.bmp
the Swatches pane's four. Run it again after changing a picture."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'toolbar'))
from make_toolbar import B, D, G, K, L, LB, O, P, Pic, R, WH, Y, page, strip, write_one_bmp  # noqa: E402

N = 16


def cell():
    return Pic(N, N)


def sheet(p, x0, y0, fill, edge=K):
    """A layer seen from above at a slant."""
    return p.fill_poly([(x0 + 4, y0), (x0 + 13, y0), (x0 + 9, y0 + 5), (x0, y0 + 5)], fill, edge)


def stack(p, top=B):
    sheet(p, 1, 9, L)
    sheet(p, 1, 5, top)
    return p


def layers_strip():
    add = stack(cell())
    add.rect(11, 0, 11, 4, None, G).rect(9, 2, 13, 2, None, G)
    add.rect(12, 0, 12, 4, None, G).rect(9, 3, 13, 3, None, G)

    delete = stack(cell())
    delete.line(9, 0, 14, 5, R).line(10, 0, 15, 5, R).line(14, 0, 9, 5, R).line(15, 0, 10, 5, R)

    up = sheet(cell(), 1, 10, L)
    up.rect(6, 2, 7, 8, None, B).arrow(6, 8, 6, 1, B, 3).arrow(7, 8, 7, 1, B, 3)

    down = sheet(cell(), 1, 1, L)
    down.rect(6, 7, 7, 13, None, B).arrow(6, 7, 6, 14, B, 3).arrow(7, 7, 7, 14, B, 3)

    merge = cell()
    sheet(merge, 1, 1, LB)
    sheet(merge, 1, 10, B)
    merge.arrow(7, 6, 7, 9, K, 2)

    # Paper texture: a sheet with a grain of dots.
    texture = page(cell(), 2, 1, 13, 14, False)
    for y in range(3, 13, 2):
        for x in range(4 + (y // 2) % 2, 12, 3):
            texture.dot(x, y, D)

    # Onion skin: the frame before and after show faintly round this one.
    onion = cell()
    onion.rect(0, 0, 8, 8, WH, LB)
    onion.rect(7, 7, 15, 15, WH, LB)
    onion.rect(3, 3, 12, 12, WH, K)
    onion.ellipse(7, 7, 2, 2, O, K)

    # Edit all: every layer under a pencil.
    edit = stack(cell(), LB)
    edit.line(8, 7, 14, 1, K).line(9, 7, 15, 1, K).line(9, 6, 14, 1, Y).dot(7, 8, K).dot(8, 8, K)

    # View all: every layer under an eye.
    view = stack(cell(), LB)
    view.ellipse(9, 3, 5, 2, WH, K).ellipse(9, 3, 1, 1, K, K)

    return [add, delete, up, down, merge, texture, onion, edit, view]


def swatches_strip():
    palette = cell()
    palette.ellipse(7, 8, 7, 6, WH, K)
    palette.ellipse(10, 11, 1, 1, None, K)
    for (x, y), c in zip([(4, 5), (8, 4), (11, 6), (4, 10)], [R, G, B, Y]):
        palette.rect(x - 1, y - 1, x, y, c, None)

    gradient = cell()
    for x in range(1, 15):
        t = (x - 1) / 13
        c = tuple(round(a + (b - a) * t) for a, b in zip(B, WH))
        gradient.rect(x, 2, x, 13, c, None)
    gradient.rect(1, 2, 14, 13, None, K)

    bitmap = cell()
    bitmap.rect(1, 2, 14, 13, LB, K)
    bitmap.fill_poly([(2, 12), (6, 7), (9, 10), (11, 8), (13, 12)], G, None)
    bitmap.ellipse(11, 5, 1, 1, Y, None)

    document = page(cell(), 2, 0, 13, 15)
    for i, c in enumerate([R, G, B, P]):
        x = 4 + (i % 2) * 4
        y = 5 + (i // 2) * 4
        document.rect(x, y, x + 2, y + 2, c, K)

    return [palette, gradient, bitmap, document]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, cells in (('layers.bmp', layers_strip()), ('swatches.bmp', swatches_strip())):
        write_one_bmp(os.path.join(here, name), strip(cells))
        print('%s: %d cells' % (name, len(cells)))


if __name__ == '__main__':
    main()
