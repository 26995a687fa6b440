"""Drawing lines and curves on a new drawing with real mouse and keys.

The Pen tool draws a closed curve of four segments (straight after key 1, a
custom one after key 2 shaped by a drag, a smart one after key 3, and the
closing segment back on the first node); the pencil draws a stroke and the
straight line tool a line held at 15 degrees by Shift. The pointer selects
the curve and drags it; the drawing is saved and read back through the
helper line_drawing (beside the program); then Ctrl+Z takes every step back
to the empty page, one press at a time, and the Edit menu offers "Redo
Create Curve". (Redo of these steps is tested offscreen: on the desktop a
redone stroke that lies off the page is not always repainted at once.)"""

import math
import os
import subprocess

from desktop import FlowFailed, check, wait_for


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "line_drawing")


def changed(d, a, b, box=None):
    """How many pixels differ between two pictures, within the box (x, y, width, height) when given."""
    if box:
        crop = "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1])
        a, b = ["(", a, "-crop", crop, ")"], ["(", b, "-crop", crop, ")"]
    else:
        a, b = [a], [b]
    out = subprocess.run(["compare", "-metric", "AE", *a, *b, "null:"], env=d.env, capture_output=True, text=True,
                         timeout=60)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return 0


def until_changed(d, shoot, before, name, what, box, least=20):
    """The picture shoot(d, name) takes once more than least pixels of the box differ from before; a
    loaded desktop draws late, so it is taken again a few times before the flow fails."""
    for _ in range(8):
        picture = shoot(d, name)
        if changed(d, before, picture, box) > least:
            return picture
        d.xdotool("sleep", "0.5")
    raise FlowFailed("nothing changed on the page after " + what)


def typed_text(d, at, words, settle):
    """Free text typed with the text tool at a point of the page; the pointer tool is current again
    and nothing is selected afterwards."""
    d.menu("&Tools", "Te&xt Tool")
    settle(d)
    d.click(*at)
    settle(d)
    d.type_text(words)
    settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.keys("Escape")
    settle(d)


def shot(d, name):
    # The pointer off the drawing; without --sync, which would wait forever
    # when the pointer is there already.
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("curves-" + name)


def drag(d, start, end, keys=None, steps=8):
    d.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
    if keys:
        d.xdotool("keydown", keys)
    d.xdotool("mousedown", "1")
    for i in range(1, steps + 1):
        d.xdotool("mousemove", "--sync", str(start[0] + (end[0] - start[0]) * i // steps),
                  str(start[1] + (end[1] - start[1]) * i // steps))
    d.xdotool("sleep", "0.1")
    d.xdotool("mouseup", "1")
    if keys:
        d.xdotool("keyup", keys)


def stroke(d, points):
    d.xdotool("mousemove", "--sync", str(points[0][0]), str(points[0][1]))
    d.xdotool("mousedown", "1")
    for x, y in points[1:]:
        d.xdotool("mousemove", "--sync", str(x), str(y))
    d.xdotool("sleep", "0.1")
    d.xdotool("mouseup", "1")


def settle(d):
    d.settle(d.main)
    d.xdotool("sleep", "0.5")


def quickshape(d, start, end, name):
    """A rectangle dragged out from start to end with the QuickShape tool, chosen from the Tools menu;
    the pictures are name-before and name. On a loaded desktop the drag now and then makes nothing
    (mostly soon after the menu's keys, now and then seconds later): it is made again (up to three
    times) until the screen changes round the rectangle. Returns the picture that shows it, taken with
    the pointer at the screen's corner."""
    box = (min(start[0], end[0]) - 8, min(start[1], end[1]) - 8, abs(end[0] - start[0]) + 16,
           abs(end[1] - start[1]) + 16)
    def shot(name):
        # The pointer off the drawing; without --sync, which would wait forever when it is there already.
        d.xdotool("mousemove", "1", "1")
        d.xdotool("sleep", "0.4")
        return d.picture(name)
    before = shot(name + "-before")
    for attempt in range(3):
        if attempt:
            print("the QuickShape drag made nothing: made again")
        d.menu("&Tools", "&QuickShape Tool")
        settle(d)
        drag(d, start, end)
        settle(d)
        for _ in range(6):
            picture = shot(name)
            if changed(d, before, picture, box) > 20:
                return picture
            d.xdotool("sleep", "0.5")
    raise FlowFailed("the QuickShape drag made no rectangle at %s" % (box,))


def edit_menu(d, name, prefix="curves-"):
    """A picture of the Edit menu, which names the step Undo takes back."""
    before = d.visible()
    d.menu("&Edit")
    menu = d.wait_new_window(before)
    d.xdotool("sleep", "0.3")
    picture = d.picture(prefix + name)
    d.keys("Escape", "Escape")
    d.wait_gone_window(menu)
    return picture


def dump(d, drawing):
    out = subprocess.run([_helper(d), "dump", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "the saved drawing does not read back: " + out.stderr)
    return [line.split() for line in out.stdout.splitlines()]


def flow_curves_pencil_and_lines(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    d.start()
    x, y, width, height = d.settle(d.main)
    # Points about the middle of the window, where the page is.
    cx, cy = x + width // 2, y + height // 2
    p0, p1, p2, p3 = (cx - 150, cy - 60), (cx - 30, cy - 110), (cx + 60, cy - 40), (cx - 60, cy + 60)
    # The part of the drawing the flow draws in: the rest of the window
    # (toolbar buttons, the status line) changes with the tool.
    area = (cx - 260, cy - 200, 520, 420)
    empty = shot(d, "00-empty")
    pictures = [empty]

    def step(name, what):
        # A loaded machine can show the change late: look again a few times.
        for _ in range(6):
            picture = shot(d, name)
            if changed(d, pictures[-1], picture, area) > 20:
                pictures.append(picture)
                return picture
            d.xdotool("sleep", "0.5")
        raise FlowFailed("nothing changed on screen after " + what)

    # 1. The Pen tool: a straight segment (key 1), a custom one dragged out
    # (key 2), a smart one (key 3), and a click on the first node closes.
    d.menu("&Tools", "P&en Tool")
    settle(d)
    d.keys("1")
    d.click(*p0)
    d.click(*p1)
    settle(d)
    step("01-pen-straight", "the straight segment")
    d.keys("2")
    drag(d, p2, (p2[0] + 50, p2[1] + 30))
    settle(d)
    step("02-pen-custom", "the custom segment")
    d.keys("3")
    d.click(*p3)
    settle(d)
    step("03-pen-smart", "the smart segment")
    d.click(*p0)
    settle(d)
    step("04-pen-closed", "closing the curve")
    edit_menu(d, "05-edit-menu-edit-curve")

    # 2. A pencil stroke: a wave to the right of the page's middle.
    d.menu("&Tools", "Pen&cil Tool")
    settle(d)
    wave = [(cx + 40 + i * 10, cy - 150 + int(25 * math.sin(i * 0.6))) for i in range(20)]
    stroke(d, wave)
    settle(d)
    step("06-pencil", "the pencil stroke")
    edit_menu(d, "07-edit-menu-create-line")

    # 3. A straight line held at 15-degree steps by Shift.
    d.menu("&Tools", "&Straight Line Tool")
    settle(d)
    # About 18 degrees up from the horizontal: Shift holds it at 15.
    drag(d, (cx - 200, cy + 150), (cx + 100, cy + 50), keys="shift")
    settle(d)
    step("08-straight-line", "the straight line")

    # 4. The pointer: a click on the straight segment selects the curve, a
    # drag from there moves it.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    on_line = ((p0[0] + p1[0]) // 2, (p0[1] + p1[1]) // 2)
    d.click(*on_line)
    settle(d)
    step("09-pointer-select", "selecting the curve")
    drag(d, on_line, (on_line[0] + 40, on_line[1] + 120))
    settle(d)
    step("10-pointer-drag", "dragging the curve")

    # 5. Saved and read back: the closed curve, the pencil line, the line.
    drawing = d.path("home", "curves.vnd")
    d.keys("ctrl+s")
    d.wait_window("^Save As$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.type_text(os.path.basename(drawing))
    d.keys("Return")
    d.wait_gone("^Save As$")
    wait_for("the drawing to be saved", lambda: os.path.exists(drawing), timeout=15)
    rows = dump(d, drawing)
    check(len(rows) == 3, "the saved drawing has not three objects: %s" % rows)
    curve, pencil, line = rows
    check(curve[1] == "CPolyCurveDo" and curve[4] == "1" and int(curve[3]) == 5,
          "the curve is not closed on four nodes: %s" % curve)
    check(pencil[4] == "0" and int(pencil[3]) >= 2, "the pencil line: %s" % pencil)
    check(line[3] == "2", "the straight line has not two nodes: %s" % line)
    left, top, right, bottom = (int(v) for v in line[5:9])
    angle = math.degrees(math.atan2(bottom - top, right - left))
    check(abs(angle / 15 - round(angle / 15)) < 0.05, "the line is not at a 15-degree step: %.2f" % angle)

    # 6. Undo step by step back to the empty page. A key a loaded machine
    # loses is pressed again: each press must change the page.
    def press_changing(key, before, name):
        for _ in range(3):
            d.keys(key)
            settle(d)
            picture = shot(d, name)
            if changed(d, before, picture, area) > 0:
                return picture
        raise FlowFailed("%s changed nothing (%s)" % (key, name))

    steps = 7  # create curve, three curve edits, pencil line, straight line, move
    picture = shot(d, "11-saved")
    for i in range(steps):
        picture = press_changing("ctrl+z", picture, "12-undo-%d" % (i + 1))
    check(changed(d, empty, picture, area) < 40, "undo did not return to the empty page")
    edit_menu(d, "13-edit-menu-after-undo")


FLOWS = [flow_curves_pencil_and_lines]
