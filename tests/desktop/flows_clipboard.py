"""Cut and Paste of a shape through the desktop's clipboard, with the Edit
menu and real keys.

The QuickShape tool drags out a rectangle; the pointer selects it; Edit > Cut
takes it off the page, Ctrl+V brings it back where it stood (the positional
selection format, read back from the desktop's clipboard), Edit > Paste puts
a second copy on top of it; Ctrl+Z takes the pastes and the cut back."""

from desktop import check
from flows_curves import changed, drag, settle
import flows_curves as curves


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("clipboard-" + name)


def flow_clipboard_cut_and_paste(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 260, cy - 200, 520, 420)
    empty = shot(d, "00-empty")

    # A rectangle dragged out with the QuickShape tool, then selected.
    left, top, right, bottom = cx - 200, cy - 140, cx - 40, cy - 40
    d.menu("&Tools", "&QuickShape Tool")
    settle(d)
    drag(d, (left, top), (right, bottom))
    settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, (top + bottom) // 2)
    settle(d)
    drawn = shot(d, "01-drawn")
    check(changed(d, empty, drawn, area) > 20, "no rectangle was drawn")

    # Cut: the page is empty again.
    d.menu("&Edit", "Cu&t")
    settle(d)
    cut = shot(d, "02-cut")
    check(changed(d, empty, cut, area) < 40, "Cut left the rectangle on the page")

    # Ctrl+V: back where it stood, selected as before.
    d.keys("ctrl+v")
    settle(d)
    pasted = shot(d, "03-pasted")
    check(changed(d, drawn, pasted, area) < 40, "the pasted rectangle is not where it was cut from")

    # Edit > Paste again: a second copy on top of the first, as one step.
    d.menu("&Edit", "&Paste")
    settle(d)
    curves.edit_menu(d, "04-edit-menu-after-paste", prefix="clipboard-")

    # Undo: the second paste, the first, then the cut.
    for step in range(2):
        d.keys("ctrl+z")
        settle(d)
    undone = shot(d, "05-pastes-undone")
    check(changed(d, empty, undone, area) < 40, "undoing both pastes did not empty the page")
    d.keys("ctrl+z")
    settle(d)
    back = shot(d, "06-cut-undone")
    check(changed(d, drawn, back, area) < 40, "undoing the cut did not bring the rectangle back")


FLOWS = [flow_clipboard_cut_and_paste]
