"""The document's colours flying out of a colour button, clicked with the real mouse.

A rectangle given a linear gradient with the fill tool; Format > Fill... opens the Gradient Fill
Editor; its start key chosen, the key's colour button clicked: the document's colours fly out under
it, and a click on the red swatch closes the flyout and makes the key red (OK: the rectangle's start
is red, one Ctrl+Z gives the gradient back). Then the Layer Properties dialog's colour button: its
flyout's red swatch makes the layer's colour red."""

from desktop import check
from flows_curves import changed, drag, quickshape, settle
from flows_editors import give_linear_gradient, work_area
from flows_pointer import areas

RED = "#FF0000"
# The gradient editor, in its client pixels: the start key's marker, the key's colour button.
START_KEY = (18, 50)
KEY_COLOUR = (243, 81)
# The editor's preview, in its client pixels (x, y, width, height).
PREVIEW = (195, 97, 182, 80)
# Layer Properties, in its client pixels: the layer's colour button.
LAYER_COLOUR = (264, 57)


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("colourflyout-" + name)


def colour_boxes(d, picture, colour, region):
    """Boxes of that colour (within 3 %: a gradient's end) inside region (x, y, width, height)."""
    return areas(d, picture, colour, region, fuzz="3%")


def choose_red(d, button, name):
    """Clicks a colour button, waits for the flyout under it and clicks its red swatch; the flyout must
    close. Returns the flyout's picture."""
    before = d.visible()
    d.click(*button)
    flyout = d.wait_new_window(before, timeout=10)
    d.settle(flyout)
    fx, fy, fw, fh = d.geometry(flyout)
    picture = shot(d, name)
    reds = colour_boxes(d, picture, RED, (fx, fy, fw, fh))
    check(reds, "the colour flyout shows no red swatch")
    x, y, w, h = reds[0]
    d.click(x + w // 2, y + h // 2)
    d.wait_gone_window(flyout, timeout=10)
    return picture


def flow_colour_flyout_swatch_click_recolours_the_key(d):
    left, top, right, bottom, area, middle = work_area(d)

    quickshape(d, (left, top), (right, bottom), "colourflyout-00-rectangle")
    give_linear_gradient(d, left, right, middle, 40)
    gradient = shot(d, "01-linear-gradient")
    check(not colour_boxes(d, gradient, RED, area), "the gradient is red before the editor opens")

    d.menu("F&ormat", "&Fill...")
    editor = d.wait_window("Gradient Fill Editor")
    ex, ey, ew, eh = d.settle(editor)
    d.click(ex + START_KEY[0], ey + START_KEY[1])
    d.xdotool("sleep", "0.3")
    before = shot(d, "02-editor")
    choose_red(d, (ex + KEY_COLOUR[0], ey + KEY_COLOUR[1]), "03-flyout")
    d.settle(editor)
    recoloured = shot(d, "04-key-red")
    check(colour_boxes(d, recoloured, RED, (ex + PREVIEW[0], ey + PREVIEW[1], PREVIEW[2], PREVIEW[3])),
          "a click on the red swatch left the editor's preview without red (the key kept its colour)")
    check(changed(d, before, recoloured, (ex, ey, ew, eh)) > 100, "the editor shows the key as it was")
    d.click(ex + ew - 131, ey + eh - 23)
    d.wait_gone_window(editor)
    settle(d)
    edited = shot(d, "05-after-ok")
    reds = colour_boxes(d, edited, RED, area)
    check(reds and reds[0][0] < left + 40, "the rectangle's start is not red after OK")
    d.keys("ctrl+z")
    settle(d)
    check(changed(d, gradient, shot(d, "06-undone"), area) <= 20, "one Ctrl+Z did not give the gradient back")

    # Another colour button with the same flyout: the layer's colour in Layer Properties (the third
    # item of Arrange > Layers, which has no access key of its own; with one layer the second, Delete
    # Layer, is greyed and the arrow key passes over it).
    before = d.visible()
    d.menu("&Arrange", "&Layers")
    submenu = d.wait_new_window(before, timeout=5)
    d.settle(submenu)
    d.keys("Down", "Return")
    dialog = d.wait_window("^Layer Properties$", timeout=15)
    lx, ly, lw, lh = d.settle(dialog)
    props = shot(d, "07-layer-properties")
    check(not colour_boxes(d, props, RED, (lx, ly, lw, lh)), "the layer's colour is red before it is chosen")
    choose_red(d, (lx + LAYER_COLOUR[0], ly + LAYER_COLOUR[1]), "08-layer-flyout")
    d.settle(dialog)
    check(colour_boxes(d, shot(d, "09-layer-red"), RED, (lx, ly, lw, lh)),
          "a click on the red swatch left the layer's colour button as it was")
    d.keys("Escape")
    d.wait_gone_window(dialog)


FLOWS = [flow_colour_flyout_swatch_click_recolours_the_key]
