"""The fill editors as a user meets them, with real mouse and keys.

A rectangle dragged out with the QuickShape tool and given a linear gradient with the fill tool;
Format > Fill... opens the gradient fill editor on it; in the editor a key is added by a click under the gradient, dragged along, and OK pressed: the rectangle's
fill changes, and one Ctrl+Z gives the gradient back as it was."""

from desktop import check
from flows_curves import changed, drag, quickshape, settle


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("editors-" + name)


def work_area(d):
    """Starts the program and gives the rectangle the fill flows draw left of the window's middle:
    its corners, the area round it (x, y, width, height) and its middle row."""
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    left, top, right, bottom = cx - 220, cy - 120, cx + 60, cy + 60
    area = (left - 10, top - 10, right - left + 20, bottom - top + 20)
    return left, top, right, bottom, area, (top + bottom) // 2


def give_linear_gradient(d, left, right, middle, inset):
    """Selects the rectangle at its left edge and drags the fill tool across it, inset from both
    ends; the pointer tool is chosen again after."""
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, middle)
    settle(d)
    d.menu("&Tools", "&Fill Tool")
    settle(d)
    drag(d, (left + inset, middle), (right - inset, middle))
    settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)


def flow_editors_gradient_keys(d):
    left, top, right, bottom, area, middle = work_area(d)

    empty = shot(d, "00-empty")
    quickshape(d, (left, top), (right, bottom), "editors-00-dragged")
    check(changed(d, empty, shot(d, "00-rectangle"), area) > 200, "no rectangle was drawn")
    give_linear_gradient(d, left, right, middle, 30)
    gradient = shot(d, "01-linear-gradient")
    d.menu("F&ormat", "&Fill...")
    editor = d.wait_window("Gradient Fill Editor")
    d.settle(editor)
    ex, ey, ew, eh = d.geometry(editor)
    shot(d, "02-editor-open")
    # The stops control runs along the top of the editor; its markers sit at its bottom.
    stops_left, stops_right = ex + 16, ex + ew - 16
    markers = ey + STOPS_MARKER_Y
    added = (stops_left + (stops_right - stops_left) // 2, markers)
    d.click(*added)
    d.xdotool("sleep", "0.3")
    drag(d, added, (stops_left + (stops_right - stops_left) // 4, markers))
    d.xdotool("sleep", "0.3")
    shot(d, "03-key-added-and-dragged")
    # OK, at the editor's bottom right.
    d.click(ex + ew - 131, ey + eh - 23)
    d.wait_gone_window(editor)
    settle(d)
    edited = shot(d, "04-after-ok")
    check(changed(d, gradient, edited, area) > 200, "the editor's OK left the rectangle's fill as it was")

    d.keys("ctrl+z")
    settle(d)
    undone = shot(d, "05-undone")
    check(changed(d, gradient, undone, area) <= 20, "one Ctrl+Z did not give the gradient back")


# The stops control's markers below the top of the editor's client area.
STOPS_MARKER_Y = 50

FLOWS = [flow_editors_gradient_keys]
