"""QuickShapes, text typed in place and the rotate tool on a new drawing,
with real mouse and keys.

The QuickShape tool drags out a rectangle; the text tool makes free text at a
click and takes "Hello" typed on the keyboard, selected with Shift+Home; the
pointer selects the shape and the rotate tool turns it by a corner handle with
Shift held. The drawing
is saved and read back through the helper line_drawing (beside the program),
then Ctrl+Z takes the steps back to the empty page."""

import math
import os

from desktop import FlowFailed, check, wait_for
import flows_curves as curves
from flows_curves import changed, drag, dump, settle


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "line_drawing")


def edit_menu(d, name):
    return curves.edit_menu(d, name, prefix="shapes-")


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("shapes-" + name)


def flow_shapes_text_and_rotate(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 260, cy - 200, 520, 420)
    empty = shot(d, "00-empty")
    pictures = [empty]

    def step(name, what, fail=True):
        # A loaded desktop may draw the change a moment later: look again for a while.
        for _ in range(8):
            picture = shot(d, name)
            if changed(d, pictures[-1], picture, area) > 20:
                pictures.append(picture)
                return picture
        check(not fail, "nothing changed on screen after " + what)
        return None

    # 1. A rectangle dragged out with the QuickShape tool. On a loaded desktop
    # the menu's keys or the drag can be lost before the tool takes them: a
    # drag that made nothing is made again (it cannot make a second shape).
    left, top, right, bottom = cx - 200, cy - 140, cx - 40, cy - 40
    for attempt in range(3):
        d.menu("&Tools", "&QuickShape Tool")
        settle(d)
        drag(d, (left, top), (right, bottom))
        settle(d)
        if step("01-quickshape", "the QuickShape drag", fail=attempt == 2):
            break
        print("the QuickShape drag made nothing: made again")
    edit_menu(d, "02-edit-menu-create-shape")

    # 2. Free text at a click, typed on the keyboard.
    d.menu("&Tools", "Te&xt Tool")
    settle(d)
    d.click(cx + 20, cy + 80)
    settle(d)
    d.type_text("Hello")
    settle(d)
    step("03-text-hello", "typing Hello")
    # The word selected from the keyboard shows inverted; the caret goes back
    # to the end.
    d.keys("shift+Home")
    settle(d)
    step("03-text-selected", "selecting the word with Shift+Home")
    d.keys("End")
    settle(d)
    step("03-text-caret-at-end", "the caret back at the end")

    # 3. The pointer selects the rectangle by its edge; the rotate tool turns
    # it by its bottom-right corner handle with Shift held (15-degree steps).
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, (top + bottom) // 2)
    settle(d)
    step("04-pointer-select", "selecting the rectangle")
    d.menu("&Tools", "R&otate Tool")
    settle(d)
    step("05-rotate-handles", "the rotate tool's handles")
    centre = ((left + right) // 2, (top + bottom) // 2)
    radius = math.hypot(right - centre[0], bottom - centre[1])
    start_angle = math.atan2(bottom - centre[1], right - centre[0])
    turned = (int(centre[0] + radius * math.cos(start_angle + 0.55)),
              int(centre[1] + radius * math.sin(start_angle + 0.55)))
    drag(d, (right, bottom), turned, keys="shift")
    settle(d)
    step("06-rotated", "rotating the rectangle")

    # 4. Saved and read back: the shape and the text.
    drawing = d.path("home", "shapes.vnd")
    d.keys("ctrl+s")
    d.wait_window("^Save As$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.type_text(os.path.basename(drawing))
    d.keys("Return")
    d.wait_gone("^Save As$")
    wait_for("the drawing to be saved", lambda: os.path.exists(drawing), timeout=15)
    rows = dump(d, drawing)
    kinds = sorted(row[1] for row in rows)
    check(len(rows) == 2, "the saved drawing has not two objects: %s" % rows)
    check("CArtTextDo" in kinds, "no text in the saved drawing: %s" % kinds)
    # The turned rectangle's bounds tell its angle: it is a 15-degree step
    # other than none (the drag went about 31 degrees round).
    shape = [row for row in rows if row[1] != "CArtTextDo"][0]
    b_left, b_top, b_right, b_bottom = (int(v) for v in shape[5:9])
    ratio = abs(b_right - b_left) / max(abs(b_bottom - b_top), 1)
    w, h = right - left, bottom - top

    def bounds_ratio(degrees):
        a = math.radians(degrees)
        return (w * math.cos(a) + h * math.sin(a)) / (w * math.sin(a) + h * math.cos(a))

    angle = min(range(0, 91, 15), key=lambda deg: abs(bounds_ratio(deg) - ratio))
    check(angle == 30 and abs(bounds_ratio(angle) - ratio) < 0.05,
          "the rectangle is not turned by 30 degrees: bounds %s, ratio %.3f" % (shape[5:9], ratio))

    # 5. Undo back to the empty page, one press at a time.
    picture = shot(d, "07-saved")
    for i in range(12):
        d.keys("ctrl+z")
        settle(d)
        picture = shot(d, "08-undo-%d" % (i + 1))
        if changed(d, empty, picture, area) < 40:
            break
    check(changed(d, empty, picture, area) < 40, "undo did not return to the empty page")
    edit_menu(d, "09-edit-menu-after-undo")


FLOWS = [flow_shapes_text_and_rotate]
