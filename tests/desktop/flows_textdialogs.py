"""The Character dialog on a selected text: Ctrl+D opens it, a size is typed, the colour button's
flyout of the document's colours opens and closes with Escape (the colour stays), and OK changes
the text on the page in one step that one Ctrl+Z takes back."""

from desktop import FlowFailed, check
from flows_commands import Page, settle
from flows_curves import changed
from flows_toolbars import Screen

# Points of the Character dialog from the top left corner its geometry gives.
SIZE_BOX = (151, 67)
COLOUR_BUTTON = (321, 67)
OK_BUTTON = (244, 266)


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("textdialogs-" + name)


def _black(d, picture, area):
    """How many black pixels the area (x, y, width, height) of the picture holds."""
    screen = Screen(d, picture)
    x0, y0, w, h = area
    count = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            r, g, b = screen.at(x, y)
            count += r < 40 and g < 40 and b < 40
    return count


def flow_character_dialog_sets_size(d):
    d.start()
    settle(d)
    empty = _shot(d, "00-empty")
    page = Page(d, empty)
    area = page.box(0.05, 0.2, 0.9, 0.75)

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

    d.keys("ctrl+d")
    dialog = d.wait_window("^Character$", timeout=15)
    d.settle(dialog)
    d.picture("textdialogs-03-character")
    # The size box, its text replaced; the colour button opens the document's colours under it.
    x, y, _, _ = d.geometry(dialog)
    d.click(x + SIZE_BOX[0], y + SIZE_BOX[1])
    d.keys("ctrl+a")
    d.type_text("48")
    before = d.visible()
    d.click(x + COLOUR_BUTTON[0], y + COLOUR_BUTTON[1])
    flyout = d.wait_new_window(before)
    d.settle(flyout)
    d.picture("textdialogs-04-colours")
    # Closed without a choice, the flyout leaves the colour as it was.
    d.keys("Escape")
    d.wait_gone_window(flyout)
    d.settle(dialog)
    d.picture("textdialogs-05-sized")
    d.click(x + OK_BUTTON[0], y + OK_BUTTON[1])
    d.wait_gone("^Character$")
    settle(d)
    bigger = until_changed(selected, "06-sized", "the Character dialog's OK", least=200)
    check(_black(d, bigger, area) > _black(d, selected, area), "the text on the page did not grow in black")

    d.keys("ctrl+z")
    settle(d)
    back = until_changed(bigger, "07-undone", "undoing the character change", least=200)
    check(changed(d, back, selected, area) < changed(d, back, bigger, area),
          "Ctrl+Z did not give the text back as it was")


FLOWS = [flow_character_dialog_sets_size]
