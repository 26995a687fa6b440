#!/usr/bin/env python3
"""Draws the 14 x 14 pictures of the Gallery and Effects panes' category
trees, one 24-bit BMP each: a folder and a category on white (their mask
colour), a root on magenta (its mask colour), and a style category on white.
Run it again after changing a picture."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'toolbar'))
from make_toolbar import B, D, G, K, LB, O, P, Pic, R, WH, Y, write_one_bmp  # noqa: E402

N = 14
MAGENTA = (0xFF, 0x00, 0xFF)


def cell(background=WH):
    p = Pic(N, N)
    p.rect(0, 0, N - 1, N - 1, background, None)
    return p


def folder():
    p = cell()
    p.fill_poly([(1, 3), (5, 3), (6, 5), (12, 5), (12, 12), (1, 12)], Y, K)
    p.rect(2, 6, 11, 6, O, None)
    return p


def category():
    p = cell()
    p.rect(2, 1, 11, 12, WH, K)
    p.ellipse(5, 5, 2, 2, R, K)
    p.fill_poly([(7, 10), (9, 6), (11, 10)], B, K)
    p.rect(3, 10, 6, 11, G, None)
    return p


def root():
    p = cell(MAGENTA)
    p.rect(1, 2, 12, 12, LB, K)
    p.rect(3, 4, 6, 7, R, K)
    p.rect(7, 6, 10, 10, G, K)
    p.rect(4, 8, 6, 10, P, K)
    return p


def style_category():
    p = cell()
    p.rect(1, 1, 12, 12, WH, K)
    for x in range(2, 12):
        t = (x - 2) / 9
        c = tuple(round(a + (b - a) * t) for a, b in zip(B, WH))
        p.rect(x, 2, x, 11, c, None)
    p.ellipse(6, 6, 2, 2, D, None)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, picture in (('galleryfolder.bmp', folder()), ('gallerycategory.bmp', category()),
                          ('galleryroot.bmp', root()), ('stylecategory.bmp', style_category())):
        write_one_bmp(os.path.join(here, name), picture)
        print(name)


if __name__ == '__main__':
    main()
