"""The right mouse button on the drawing, as a user uses it: a rectangle dragged out with the
QuickShape tool and left unselected is right-clicked on its edge with the pointer tool; its menu
opens at the pointer and its Cut takes the rectangle off the page. A right click on the empty
paper then opens the page's menu, whose Paste puts the rectangle back."""

from desktop import FlowFailed, check
from flows_commands import Page, settle
from flows_curves import changed
import flows_curves as curves


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("contextmenu-" + name)


def _menu_at(d, x, y, name):
    """Right-clicks at (x, y) and waits for the popup menu; answers it after taking its picture.
    A loaded desktop can lose the click: it is given once more when no menu shows."""
    for attempt in range(2):
        before = d.visible()
        d.xdotool("mousemove", "--sync", str(x), str(y))
        d.xdotool("click", "3")
        try:
            popup = d.wait_new_window(before, timeout=8)
            break
        except FlowFailed:
            if attempt:
                raise
            print("no menu after the right click: clicked again")
    d.settle(popup)
    left, top, _, _ = d.geometry(popup)
    check(abs(left - x) <= 24 and abs(top - y) <= 24,
          "the menu opened at (%d, %d), away from the pointer at (%d, %d)" % (left, top, x, y))
    d.picture("contextmenu-" + name)
    return popup


def flow_context_menu_cuts_a_shape_and_the_paper_pastes_it(d):
    d.start()
    settle(d)
    empty = _shot(d, "00-empty")
    page = Page(d, empty)
    area = page.box(0.05, 0.05, 0.95, 0.6)
    (left, top), (right, bottom) = page.at(0.2, 0.15), page.at(0.5, 0.35)
    rectangle = (left - 8, top - 8, right - left + 16, bottom - top + 16)

    curves.quickshape(d, (left, top), (right, bottom), "contextmenu-01-rectangle")
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.keys("Escape")
    settle(d)
    drawn = _shot(d, "02-unselected")
    check(changed(d, drawn, empty, rectangle) > 20, "the rectangle is not on the page")

    # The right click on the rectangle's edge selects it and opens its menu; Cu&t takes it away.
    popup = _menu_at(d, left, (top + bottom) // 2, "03-shape-menu")
    d.keys("t")
    d.wait_gone_window(popup)
    settle(d)
    cut = curves.until_changed(d, _shot, drawn, "04-cut", "Cut from the rectangle's menu", area)
    check(changed(d, cut, empty, rectangle) < changed(d, drawn, empty, rectangle) // 4,
          "the rectangle is still on the page after Cut")

    # On the empty paper, with nothing selected, the page's menu: &Paste brings it back.
    popup = _menu_at(d, *page.at(0.7, 0.5), "05-page-menu")
    d.keys("p")
    d.wait_gone_window(popup)
    settle(d)
    pasted = curves.until_changed(d, _shot, cut, "06-pasted", "Paste from the page's menu", area)
    check(changed(d, pasted, cut, rectangle) > 20, "nothing was pasted where the rectangle was")


FLOWS = [flow_context_menu_cuts_a_shape_and_the_paper_pastes_it]
