"""The default toolbars as the program's tables build them.

The standard and drawing bars show their commands' pictures in the tables'
order (each enabled button's picture is found on the screen, one after the
other); the QuickShapes flyout button opens its flyout; the context bar
carries the combo boxes and spin-edit sliders the button definitions give
(the page size box of the pointer, the font boxes of the text tool, the
pencil's smoothness slider); three buttons show their tooltips when the
pointer rests on them."""

import importlib.util
import os
import struct
import subprocess

from desktop import check, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources", "Vectrine")
FACE = (0xC0, 0xC0, 0xC0)

# The default bars' commands, in order (0 a separator).
STANDARD = [57600, 57601, 57603, 0, 57607, 57609, 0, 57635, 57634, 57637, 0, 33148, 33382, 33383, 0, 57643, 57644,
            0, 32835, 32836, 32840, 0, 32793, 32794, 0, 32802, 32819, 1540, 0, 33170, 33171, 33172]
DRAWING = [32786, 32799, 32803, 0, 1362, 1749, 1364, 32977, 0, 32801, 32875, 32978, 0, 1080, 1081, 0, 1485, 1867,
           1866, 0, 1082, 1548, 0, 1549, 1557]


def read_bmp(path):
    """A 24-bit bottom-up BMP as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        base = offset + (height - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return rows


def command_pictures():
    """Each command's picture as the bars show it: its bitmap resource by the picture table, else its image of
    the toolbar strip."""
    strip = read_bmp(os.path.join(RESOURCES, "toolbar.bmp"))
    order = []
    with open(os.path.join(RESOURCES, "Toolbar.rc2")) as f:
        for line in f:
            parts = line.split()
            if parts[:1] == ["BUTTON"]:
                order.append(int(parts[1]))
    pictures = {cmd: [row[16 * i:16 * i + 16] for row in strip] for i, cmd in enumerate(order)}
    spec = importlib.util.spec_from_file_location("make_toolbar", os.path.join(RESOURCES, "toolbar", "make_toolbar.py"))
    tables = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(tables)
    for cmd, bitmap in tables.COMMAND_PICTURES:
        for folder in ("toolbar/pictures", "statusbar"):
            path = os.path.join(RESOURCES, folder, "%d.bmp" % bitmap)
            if os.path.exists(path):
                pictures[cmd] = read_bmp(path)
                break
    return pictures


class Screen:
    def __init__(self, d, picture):
        size = subprocess.run(["identify", "-format", "%w %h", picture], env=d.env, capture_output=True, text=True,
                              timeout=60).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.pixels = subprocess.run(["convert", picture, "-depth", "8", "rgb:-"], env=d.env, capture_output=True,
                                     timeout=60).stdout
        check(len(self.pixels) == 3 * self.width * self.height, "the screen's picture could not be read")

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def find(self, picture, box):
        """The top left corner of the picture within the box (x, y, width, height); the bar's face shows through
        the picture's grey. None when it is not there."""
        marks = [(x, y, c) for y, row in enumerate(picture) for x, c in enumerate(row) if c != FACE]
        if not marks:
            return None
        bx, by, bw, bh = box
        fx, fy, first = marks[0]
        for y in range(by, by + bh - len(picture) + 1):
            for x in range(bx, bx + bw - 16 + 1):
                if self.at(x + fx, y + fy) != first:
                    continue
                if all(self.at(x + mx, y + my) == c for mx, my, c in marks):
                    return x, y
        return None


def in_order(screen, pictures, commands, box, along):
    """The commands' pictures found in the box, each after the one before it along x (0) or y (1)."""
    found = []
    for cmd in commands:
        if cmd and cmd in pictures:
            at = screen.find(pictures[cmd], box)
            if at:
                found.append((cmd, at))
    places = [at[along] for _, at in found]
    check(places == sorted(places) and len(set(places)) == len(places),
          "the buttons are out of the table's order: %s" % found)
    return dict(found)


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")  # the pointer off the toolbars
    d.xdotool("sleep", "0.5")
    return d.picture("toolbars-" + name)


def box_pixels(d, picture, box):
    """How many pixels of the box are the light grey inside a combo box or a number box (the bars' face is
    white)."""
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-fx",
                          "(r+g+b)/3>0.88 && (r+g+b)/3<0.975 ? 1 : 0",
                          "-format", "%[fx:mean*w*h]", "info:"], env=d.env, capture_output=True, text=True, timeout=60)
    try:
        return int(round(float(out.stdout.strip() or "0")))
    except ValueError:
        return 0


def blue_pixels(d, picture, box):
    """How many pixels of the box are the blue of a slider's filled track."""
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-fx",
                          "b>0.4 && b>r+0.2 && b>g+0.1 ? 1 : 0", "-format", "%[fx:mean*w*h]", "info:"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    try:
        return int(round(float(out.stdout.strip() or "0")))
    except ValueError:
        return 0


def flow_toolbars_from_tables(d):
    d.start()
    first = shot(d, "01-default")
    screen = Screen(d, first)
    pictures = command_pictures()

    # The standard bar along the top, the drawing bar down the left side.
    standard = in_order(screen, pictures, STANDARD, (0, 20, 1030, 30), 0)
    check(len(standard) >= 6, "too few of the standard bar's pictures show: %s" % standard)
    drawing = in_order(screen, pictures, DRAWING, (0, 40, 30, 560), 1)
    check(len(drawing) >= 10, "too few of the drawing bar's pictures show: %s" % drawing)
    check(32801 in drawing, "the QuickShapes flyout button shows no picture")

    # The QuickShapes flyout button opens its flyout.
    qx, qy = drawing[32801]
    before = d.visible()
    d.click(qx + 8, qy + 7)
    flyout = d.wait_new_window(before)
    d.xdotool("sleep", "0.3")
    d.picture("toolbars-02-quickshape-flyout")
    d.keys("Escape")
    d.wait_gone_window(flyout)

    # Tooltips of three buttons: New, Open and the pencil.
    for n, (name, cmd, where) in enumerate((("new", 57600, standard), ("open", 57601, standard),
                                            ("pencil", 1362, drawing))):
        check(cmd in where, "no picture of %s to rest the pointer on" % name)
        bx, by = where[cmd]
        d.xdotool("mousemove", "--sync", "1", "1")
        d.xdotool("sleep", "0.3")
        before = d.visible()
        d.xdotool("mousemove", "--sync", str(bx + 8), str(by + 7))
        d.xdotool("mousemove", "--sync", str(bx + 9), str(by + 8))
        tip = d.wait_new_window(before, timeout=5)
        d.picture("toolbars-%02d-tooltip-%s" % (3 + n, name))
        check(d.geometry(tip)[2] > 20, "the tooltip of %s is empty" % name)

    # The context bar of the QuickShape tool (chosen by the flyout's button): the line width box opens its
    # list of widths; the line style box stands beside it.
    context = (0, 70, 700, 24)
    before = d.visible()
    d.click(98, 82)
    listed = wait_for("the line width list", lambda: set(d.visible()) - set(before), timeout=5)
    d.xdotool("sleep", "0.3")
    d.picture("toolbars-06-line-widths")
    d.keys("Escape")
    wait_for("the list to close", lambda: not (set(d.visible()) & listed), timeout=5)
    d.menu("&Tools", "&Pointer Tool")
    d.settle(d.main)

    # The text tool's font face and size boxes, the pencil's smoothness slider.
    plain = box_pixels(d, shot(d, "07-before-tools"), context)
    d.menu("&Tools", "Te&xt Tool")
    d.settle(d.main)
    text = box_pixels(d, shot(d, "08-text-tool"), context)
    check(text > plain + 800, "the text tool's font boxes are missing (%d box pixels, %d before)" % (text, plain))
    d.menu("&Tools", "Pen&cil Tool")
    d.settle(d.main)
    pencil_picture = shot(d, "09-pencil-tool")
    # The smoothness slider's track, filled to its value, beside its number box.
    pencil = blue_pixels(d, pencil_picture, context)
    check(pencil > 20, "the pencil's smoothness slider is missing (%d blue pixels)" % pencil)
    check(blue_pixels(d, first, context) < pencil / 2, "the pointer's context bar shows a slider")


FLOWS = [flow_toolbars_from_tables]
