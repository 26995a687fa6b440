"""A gradient map on a placed picture, with real mouse and keys.

A PNG of an orange half and a blue half is placed by Insert > Picture > From File. Format > Picture > Image
Adjustments... adds a gradient map (black to white: the picture turns two greys) and OK keeps it. Opened
again, the map's entry (chosen by a click) is edited in the gradient editor: its black key chosen and
tinted +60 % by typing into the key's tint box, OK in the editor and in Image Adjustments, and the
picture on the page changes (both greys lighter: the map now starts at 666666). Then the key is tinted
again but the editor is cancelled, and after that a change OKed in the editor is cancelled in Image
Adjustments: both times the picture stays as it was."""

import subprocess

from desktop import check
from flows_curves import changed, settle
from flows_pointer import boxes

ORANGE, BLUE = "#F08C14", "#1450F0"
# The stops control's markers below the top of the editor (as the fill editor flow finds them).
STOPS_MARKER_Y = 50


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("gradientmap-" + name)


def adjustments(d):
    d.menu("F&ormat", "P&icture", "&Image Adjustments...")
    dialog = d.wait_window("^Image Adjustments$", timeout=20)
    d.settle(dialog)
    return dialog


def open_editor(d, dialog):
    """The gradient editor on the list's first entry, chosen by a click."""
    x, y, _, _ = d.geometry(dialog)
    d.click(x + 60, y + 38)
    d.xdotool("sleep", "0.3")
    d.keys("alt+g")
    editor = d.wait_window("Gradient Fill Editor")
    d.settle(editor)
    return editor


def tint_black_key(d, editor, tint):
    """The start key (black) chosen and tinted by typing into the key's tint box."""
    ex, ey, _, _ = d.geometry(editor)
    d.click(ex + 18, ey + STOPS_MARKER_Y)
    d.xdotool("sleep", "0.3")
    d.click(ex + 330, ey + 77)
    d.keys("ctrl+a")
    d.type_text(tint)
    d.keys("Tab")
    d.xdotool("sleep", "0.5")


def ok_adjustments(d, dialog):
    """OK, left of Cancel at the dialog's bottom right (Return would press the button last used)."""
    x, y, w, h = d.geometry(dialog)
    d.click(x + w - 400, y + h - 22)
    d.wait_gone_window(dialog)


def ok_editor(d, editor):
    ex, ey, ew, eh = d.geometry(editor)
    d.click(ex + ew - 131, ey + eh - 23)
    d.wait_gone_window(editor)


def flow_gradientmap_on_a_picture(d):
    png = d.path("home", "halves.png")
    subprocess.run(["convert", "-size", "100x80", "xc:" + ORANGE, "-size", "100x80", "xc:" + BLUE, "+append", png],
                   env=d.env, check=True, timeout=30)
    d.start()
    settle(d)
    d.menu("&Insert", "&Picture", "&From File...")
    d.wait_window("^Insert Picture$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(png)
    d.keys("Return")
    d.wait_gone("^Insert Picture$")
    settle(d)
    d.click(400, 400)
    settle(d)
    placed = shot(d, "01-placed")
    orange = boxes(d, placed, ORANGE)
    check(len(orange) == 1 and boxes(d, placed, BLUE), "the picture does not show in the drawing")
    x, y, w, h = orange[0]
    area = (x - 4, y - 4, 2 * w + 8, h + 8)

    # A gradient map added: the picture turns grey.
    dialog = adjustments(d)
    d.keys("alt+m")
    d.xdotool("sleep", "0.5")
    shot(d, "02-map-added-in-dialog")
    ok_adjustments(d, dialog)
    settle(d)
    grey = shot(d, "03-grey")
    check(not boxes(d, grey, ORANGE) and changed(d, placed, grey, area) > 1500,
          "adding a gradient map left the picture's colours")

    # Its black key tinted: OK in both dialogs changes the picture.
    dialog = adjustments(d)
    editor = open_editor(d, dialog)
    tint_black_key(d, editor, "+60%")
    shot(d, "04-key-tinted")
    ok_editor(d, editor)
    d.settle(dialog)
    ok_adjustments(d, dialog)
    settle(d)
    edited = shot(d, "05-edited")
    check(changed(d, grey, edited, area) > 1000, "the edited gradient map left the picture on the page as it was")

    # The editor cancelled: as it was.
    dialog = adjustments(d)
    editor = open_editor(d, dialog)
    tint_black_key(d, editor, "+20%")
    shot(d, "06-tinted-before-cancel")
    d.keys("Escape")
    d.wait_gone_window(editor)
    d.settle(dialog)
    ok_adjustments(d, dialog)
    settle(d)
    check(changed(d, edited, shot(d, "07-editor-cancelled"), area) <= 20, "cancelling the editor changed the picture")

    # OK in the editor, Cancel in Image Adjustments: as it was.
    dialog = adjustments(d)
    editor = open_editor(d, dialog)
    tint_black_key(d, editor, "+20%")
    ok_editor(d, editor)
    d.settle(dialog)
    d.keys("Escape")
    d.wait_gone_window(dialog)
    settle(d)
    check(changed(d, edited, shot(d, "08-dialog-cancelled"), area) <= 20,
          "cancelling Image Adjustments changed the picture")


FLOWS = [flow_gradientmap_on_a_picture]
