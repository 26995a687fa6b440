"""Older documents: a drawing of the oldest format, a compound file whose picture is the text stream
"CONTENTS", opened through File Open, saved as a current document and opened again."""

import os
import re
import struct

from desktop import check, wait_for
from flows_files import COMPOUND_FILE, end_without_saving, save_as

SECTOR = 512
FREE, END, FAT_SECTOR, NO_STREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def compound_file(stream_name, data):
    """A compound file (version 3) holding one stream in the root, in ordinary sectors: the data is
    padded to the mini stream's cut-off, so no mini stream is needed."""
    data = data + b" " * max(0, 4096 - len(data))
    data_sectors = (len(data) + SECTOR - 1) // SECTOR
    check(2 + data_sectors <= SECTOR // 4, "the picture is too long for one allocation sector")
    fat = [FAT_SECTOR, END] + [3 + i for i in range(data_sectors - 1)] + [END]
    fat += [FREE] * (SECTOR // 4 - len(fat))

    def entry(name, kind, child, start, size):
        encoded = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", NO_STREAM, NO_STREAM, child) + b"\0" * 16 + struct.pack("<I", 0) +
                b"\0" * 16 + struct.pack("<IQ", start, size))

    directory = (entry("Root Entry", 5, 1, END, 0) + entry(stream_name, 2, NO_STREAM, 2, len(data)) +
                 entry("", 0, NO_STREAM, 0, 0) * 2)
    header = (COMPOUND_FILE + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, END, 0, END, 0) +
              struct.pack("<I", 0) + struct.pack("<I", FREE) * 108)
    return (header + struct.pack("<%dI" % len(fat), *fat) + directory +
            data.ljust(data_sectors * SECTOR, b" "))


def ink(colour, tint=100):
    return "{c%s t%d}" % (colour, tint)


def curve_points(nodes):
    points = b"".join(struct.pack("<hh", x, y) for x, y, _ in nodes)
    types = b"".join(struct.pack("<H", t) for _, _, t in nodes)
    return b"%d [%d:%s] [%d:%s]" % (len(nodes), len(points), points, len(types), types)


def old_picture():
    """The picture: margins, sheet, guides, and a QuickShape rectangle, an ellipse with a graded
    fill, a star, a curve, a group, a 2 x 2 bitmap and two texts."""
    dib = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 0, 2835, 2835, 0, 0)
    bits = bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0])
    objects = [
        b"0 { b{36000,36000,216000,144000} f {1 %s} o {1 %s 720} r 9000 }" % (ink("0000FF").encode(), ink("000000").encode()),
        b"1 { e 3600 x 60000 y 40000 f {2 %s %s %s 50 ; 0 ; 900} o {0 %s 0} t 1,0,330000,0,1,90000 }" % (
            ink("0000FF").encode(), ink("00FF00").encode(), ink("FF0000").encode(), ink("0").encode()),
        b"10 { g 0 p 6 h 4 ((0,0) (0,0) 0 5) ((0,0) (0,0) 0 400) ((0,0) (0,0) 0 500) ((0,0) (0,0) 0 900)"
        b" r {430000,30000 570000,150000} f {1 %s} o {1 %s 200} t 1,0,0,0,1,0 }" % (
            ink("00FFFF").encode(), ink("000000").encode()),
        b"3 { f {1 %s} o {1 %s 300} p %s }" % (ink("00C000", 60).encode(), ink("000000").encode(), curve_points(
            [(2000, 30000, 0x0210), (20000, 30000, 0x10), (20000, 32000, 0x0110)])),
        b"8 { h 40 [40:%s] b 16 [16:%s] d {36000,200000 144000,308000} }" % (dib, bits),
        b"11 f {1 %s} l {0 %s 0} s ( { f 8 n {Liberation Sans} } ; 0 ; 0 ; 100 ; 0 ; 0 ; 24.0 ; "
        b"t 1,0,200000,0,1,220000 x {An old picture} }" % (ink("800000").encode(), ink("0").encode()),
        b"2 abc {Liberation Sans} 60.0 ; 0 ;; 0 ; (200000,300000) {1 %s} {0 %s 0} 0 ; 100 ; 1,0,0,0,1,0 ; 0 "
        b"{opened as a current drawing} ;" % (ink("404040").encode(), ink("0").encode()),
    ]
    body = [b"m 36000 36000 36000 36000", b"r {0,0 612000,396000}", b"g {180000} {306000}",
            b"o {%d\n%s\n}" % (len(objects), b"\n".join(objects))]
    return b"{{Vectrine Picture V4.0 {by hand} }{\n" + b"\n".join(body) + b"\n}}"


def open_file(d, path, title):
    d.keys("ctrl+o")
    d.wait_window("^Open$")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone("^Open$")
    d.wait_active(title, timeout=20)


def flow_an_old_picture_opens_saves_and_opens_again(d):
    path = d.path("home", "old.vnd")
    with open(path, "wb") as f:
        f.write(compound_file("CONTENTS", old_picture()))
    before = open(path, "rb").read()
    d.start()
    open_file(d, path, "old\\.vnd")
    d.picture("legacy-old-picture-opened")
    check(open(path, "rb").read() == before, "opening changed the old file")

    current = d.path("home", "old-current.vnd")
    save_as(d, current)
    d.wait_active(re.escape("old-current.vnd"))
    d.menu("&File", "&Close")
    wait_for("the drawing to close", lambda: "old-current.vnd" not in d.active_title())
    open_file(d, current, "old-current\\.vnd")
    d.picture("legacy-saved-as-current-and-opened-again")
    check(open(current, "rb").read(8) == COMPOUND_FILE, "the saved file is not a compound file")
    check(os.path.getsize(current) > 0, "the saved file is empty")
    end_without_saving(d)


FLOWS = [flow_an_old_picture_opens_saves_and_opens_again]
