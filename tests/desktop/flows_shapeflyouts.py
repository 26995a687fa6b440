"""The envelope and perspective tools' context bars: a rectangle taken into the Envelope Tool
(Tools > More Tools) shows the Preset Envelopes flyout button, and an entry of its flyout gives
the envelope that shape; the Perspective Tool's Perspective Presets flyout turns it the same way.
Each entry is one step: Ctrl+Z takes it back."""

from desktop import FlowFailed, check
from flows_commands import Page, settle
from flows_curves import changed, drag
from flows_toolbars import Screen, command_pictures

ENVELOPES = 1176
PERSPECTIVES = 1868
CELL = (23, 22)  # the flyouts' cells, seven to a row


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("shapeflyouts-" + name)


def flow_envelope_and_perspective_flyouts(d):
    d.start()
    settle(d)
    empty = _shot(d, "00-empty")
    page = Page(d, empty)
    area = page.box(0.05, 0.15, 0.95, 0.75)

    def until_changed(before, name, what, least=20):
        for _ in range(8):
            picture = _shot(d, name)
            if changed(d, before, picture, area) > least:
                return picture
            d.xdotool("sleep", "0.5")
        raise FlowFailed("nothing changed on the page after " + what)

    d.menu("&Tools", "&QuickShape Tool")
    settle(d)
    (x0, y0), (x1, y1) = page.at(0.25, 0.3), page.at(0.75, 0.55)
    drag(d, (x0, y0), (x1, y1))
    settle(d)
    shape = until_changed(empty, "01-rectangle", "the QuickShape drag")
    pictures = command_pictures()
    top = (0, 20, 1030, 90)

    def choose(button, entry, name):
        """Opens the flyout of the context bar's button and clicks its entry."""
        found = Screen(d, _shot(d, name + "-bar")).find(pictures[button], top)
        check(found is not None, "the tool's bar shows no flyout button %d" % button)
        before = d.visible()
        d.click(found[0] + 8, found[1] + 7)
        flyout = d.wait_new_window(before)
        d.xdotool("sleep", "0.3")
        d.picture("shapeflyouts-" + name + "-flyout")
        fx, fy, fw, fh = d.geometry(flyout)
        check(fw >= 7 * CELL[0] - 2, "the flyout is not seven entries wide: %d" % fw)
        column, row = entry % 7, entry // 7
        d.click(fx + column * CELL[0] + CELL[0] // 2, fy + row * CELL[1] + CELL[1] // 2)
        d.wait_gone_window(flyout)
        settle(d)

    # The Envelope Tool wraps the rectangle in an envelope (one step), then the flyout's
    # entry 2 gives it the library's shape 2, a dipped top.
    d.menu("&Tools", "&More Tools", "&Envelope Tool")
    settle(d)
    wrapped = _shot(d, "02-envelope-tool")
    choose(ENVELOPES, 2, "03-envelope")
    dipped = until_changed(wrapped, "04-dipped-top", "the envelope flyout's entry")
    d.keys("ctrl+z")
    settle(d)
    until_changed(dipped, "05-undo-envelope", "undoing the envelope entry")
    d.keys("ctrl+z")
    settle(d)
    plain = until_changed(dipped, "06-undo-envelope-tool", "undoing the Envelope Tool's envelope")
    check(changed(d, plain, shape, area) < changed(d, plain, dipped, area),
          "two undos did not give the rectangle back")

    # The rectangle, still selected, goes into the Perspective Tool, which turns it (one
    # step); the flyout's entry 4 gives it preset 4.
    d.menu("&Tools", "&More Tools", "&Perspective Tool")
    settle(d)
    turned = until_changed(plain, "07-perspective-tool", "the Perspective Tool")
    choose(PERSPECTIVES, 4, "08-perspective")
    tilted = until_changed(turned, "09-preset-4", "the perspective flyout's entry")
    d.keys("ctrl+z")
    settle(d)
    back = until_changed(tilted, "10-undo-perspective", "undoing the perspective entry")
    check(changed(d, back, turned, area) <= changed(d, back, tilted, area),
          "undoing the perspective entry did not give the tool's perspective back")


FLOWS = [flow_envelope_and_perspective_flyouts]
