"""The Gallery and Effects tabs as a user meets them, with real mouse and keys.

A drawing with a red box is opened; the Gallery tab is brought to the front of its shed (it shows
"My Designs" and its empty grid); the red box is dragged out of the drawing onto the grid, named in
the "Add Design" dialog, and its thumbnail appears in the grid. The box is deleted from the drawing;
the thumbnail dragged back into the drawing brings a red box back. Last the Effects tab in front,
where a category is added from the category combo's menu."""

import os
import subprocess

from desktop import FlowFailed, check, wait_for
import flows_pointer as pointer
from flows_pointer import drag, settle
from flows_studio import (COLUMN, HEADER, RED, front_tab, open_drawing, pixels, right_click_choose, shot, strips,
                          tab_spans)

# The second shed holds Brushes, Swatches, Effects and Gallery, left to right.
GALLERY_SHED, GALLERY_TAB, EFFECTS_TAB = 1, 3, 2


def to_front(d, tops, index, name):
    picture = shot(d, "gallery-%s-tab" % name)
    spans = tab_spans(d, picture, tops[GALLERY_SHED])
    check(len(spans) > index, "the second shed shows %d tabs: %s" % (len(spans), spans))
    if front_tab(d, picture, tops[GALLERY_SHED]) != index:
        d.click((spans[index][0] + spans[index][1]) // 2, tops[GALLERY_SHED] + HEADER // 2)
        wait_for("the %s tab in front" % name,
                 lambda: front_tab(d, shot(d, "gallery-%s-tab" % name), tops[GALLERY_SHED]) == index,
                 timeout=15, every=0.3)
    return shot(d, "gallery-%s-tab" % name)


def red_in_grid(d, picture, grid):
    x, y, w, h = grid
    return sum(1 for colour in pixels(d, picture, x, y, w, h) if colour == RED)


def flow_gallery_design_in_and_out(d):
    helper = pointer._helper(d)
    if not os.path.exists(helper):
        raise FlowFailed("the drawing helper is not built: " + helper)
    drawing = d.path("home", "gallery.vnd")
    made = subprocess.run([helper, "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    d.start()
    open_drawing(d, drawing)
    wait_for("the drawing's red box", lambda: pointer.boxes(d, d.picture("gallery-00-opening"), "#" + RED),
             timeout=20, every=0.5)
    settle(d)
    first = shot(d, "gallery-01-drawing")
    red = pointer.one(d, first, "#" + RED, "red box")
    tops = strips(d, first)
    check(len(tops) == 4, "the studio shows %d sheds, not 4: %s" % (len(tops), tops))

    # 1. The Gallery tab in front, showing the first item (the built-in gallery); "My Designs"
    # chosen in the category combo's tree with the keys, its grid empty.
    to_front(d, tops, GALLERY_TAB, "gallery")
    left = d.geometry(d.main)[2] - COLUMN
    top = tops[GALLERY_SHED] + HEADER
    before = d.visible()
    d.click(left + 60, top + 16)
    d.wait_new_window(before, timeout=15)
    d.xdotool("sleep", "0.3")
    d.picture("gallery-02-category-tree")
    d.keys("Down", "Return")
    settle(d)
    empty = shot(d, "gallery-03-my-designs-empty")
    bottom = tops[GALLERY_SHED + 1] if len(tops) > GALLERY_SHED + 1 else top + 200
    grid = (left + 8, top + 34, COLUMN - 16, bottom - top - 40)
    check(red_in_grid(d, empty, grid) == 0, "the new gallery already shows a red design")

    # 2. The red box dragged out of the drawing onto the grid, and named.
    d.click(*pointer.centre(red))
    settle(d)
    before = d.visible()
    drag(d, pointer.centre(red), (grid[0] + grid[2] // 2, grid[1] + grid[3] // 2), steps=14)
    dialog = d.wait_window("^Add Design$", timeout=20)
    d.settle(dialog)
    d.picture("gallery-04-add-design")
    d.keys("ctrl+a")
    d.type_text("Red box")
    d.keys("Return")
    d.wait_gone_window(dialog)
    settle(d)
    added = shot(d, "gallery-05-design-added")
    wait_for("the design's thumbnail in the grid",
             lambda: red_in_grid(d, shot(d, "gallery-05-design-added"), grid) > 50, timeout=15, every=0.5)
    check(pointer.boxes(d, added, "#" + RED), "the drawing lost its red box when it was added to the gallery")

    # 3. The box deleted from the drawing, then the thumbnail dragged back into it.
    d.keys("Delete")
    settle(d)
    wait_for("the red box gone from the drawing",
             lambda: not pointer.boxes(d, shot(d, "gallery-06-box-deleted"), "#" + RED), timeout=15, every=0.5)
    picture = shot(d, "gallery-06-box-deleted")
    cells = [(x, y) for y in range(grid[1], grid[1] + 80, 4) for x in range(grid[0], grid[0] + 80, 4)]
    colours = pixels(d, picture, grid[0], grid[1], 80, 80)
    thumb = next(((x, y) for (x, y) in cells if colours[(y - grid[1]) * 80 + (x - grid[0])] == RED), None)
    check(thumb is not None, "no red thumbnail to drag")
    x, y, width, height = d.geometry(d.main)
    drag(d, thumb, (x + (width - COLUMN) // 2, y + height // 2), steps=14)
    settle(d)
    wait_for("the design dropped back into the drawing",
             lambda: pointer.boxes(d, shot(d, "gallery-07-design-dropped"), "#" + RED), timeout=20, every=0.5)

    # 4. The Effects tab in front of the same shed: no category yet; one added from the category
    # combo's menu shows with its "None" style.
    to_front(d, tops, EFFECTS_TAB, "effects")
    d.picture("gallery-08-effects-tab")
    right_click_choose(d, left + 60, top + 16, 1)
    dialog = d.wait_window("^Add Category$", timeout=20)
    d.settle(dialog)
    d.type_text("Glows")
    d.keys("Return")
    d.wait_gone_window(dialog)
    settle(d)
    wait_for("the Glows category in the Effects tab",
             lambda: os.path.exists(d.path("data", "Quarn", "Vectrine", "8.0", "InstantEffects", "Glows")),
             timeout=15, every=0.5)
    d.picture("gallery-09-effects-category")


FLOWS = [flow_gallery_design_in_and_out]
