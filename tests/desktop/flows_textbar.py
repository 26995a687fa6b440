"""A text's context bar: typed text is selected with the pointer; its Underline button draws a
line under it, and an entry of its curve-text flyout puts it on that preset path (the flyout's
first entry straightens it again). Each is one step: Ctrl+Z takes them back in turn."""

from desktop import FlowFailed, check
from flows_commands import Page, settle
from flows_curves import changed
from flows_toolbars import Screen, command_pictures

UNDERLINE = 179
CURVE_TEXT = 33068
CELL = (23, 22)  # the flyout's cells, four to a row


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("textbar-" + name)


def flow_text_underlined_and_curved_from_its_context_bar(d):
    d.start()
    settle(d)
    empty = _shot(d, "00-empty")
    page = Page(d, empty)
    area = page.box(0.05, 0.3, 0.8, 0.6)

    def until_changed(before, name, what, least=20):
        for _ in range(8):
            picture = _shot(d, name)
            if changed(d, before, picture, area) > least:
                return picture
            d.xdotool("sleep", "0.5")
        raise FlowFailed("nothing changed on the page after " + what)

    d.menu("&Tools", "Te&xt Tool")
    settle(d)
    d.click(*page.at(0.15, 0.42))
    settle(d)
    d.type_text("Vectrine")
    settle(d)
    until_changed(empty, "01-text", "typing the text")
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.keys("Escape")
    d.click(*page.at(0.2, 0.42))
    settle(d)
    selected = _shot(d, "02-selected")

    # The selected text's context bar along the top: Underline and the curve-text flyout.
    pictures = command_pictures()
    screen = Screen(d, selected)
    top = (0, 20, 1030, 90)
    underline = screen.find(pictures[UNDERLINE], top)
    flyout_button = screen.find(pictures[CURVE_TEXT], top)
    check(underline is not None, "the selected text's bar shows no Underline button")
    check(flyout_button is not None, "the selected text's bar shows no curve-text flyout")
    check(flyout_button[0] > underline[0], "the curve-text flyout is not after the formatting buttons")

    d.click(underline[0] + 8, underline[1] + 7)
    settle(d)
    underlined = until_changed(selected, "03-underlined", "the Underline button")

    # The flyout's second entry: preset path 1 (an arch).
    before = d.visible()
    d.click(flyout_button[0] + 8, flyout_button[1] + 7)
    flyout = d.wait_new_window(before)
    d.xdotool("sleep", "0.3")
    d.picture("textbar-04-flyout")
    fx, fy, _, _ = d.geometry(flyout)
    d.click(fx + CELL[0] + CELL[0] // 2, fy + CELL[1] // 2)
    d.wait_gone_window(flyout)
    settle(d)
    curved = until_changed(underlined, "05-on-a-curve", "the flyout's preset path", least=200)

    # Ctrl+Z: straight and underlined again, then as typed.
    d.keys("ctrl+z")
    settle(d)
    back = until_changed(curved, "06-undo-curve", "undoing the curve text", least=200)
    # The undo left nothing selected: the text shows its underline going all the same.
    d.keys("ctrl+z")
    settle(d)
    plain = until_changed(back, "07-undo-underline", "undoing the underline")
    check(changed(d, plain, selected, area) <= changed(d, plain, underlined, area),
          "undoing the underline did not give the text back as it was")


FLOWS = [flow_text_underlined_and_curved_from_its_context_bar]
