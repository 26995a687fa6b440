"""A large drawing stays workable: 100,000 objects written by the test helper large_drawing
(beside the program) opened through the Open dialog, all of them selected with a marquee,
moved with an arrow key, the move undone and everything deleted. The red box at the drawing's top left and the
green one at its bottom right show each step on screen; every step is waited for with a
time limit of minutes, which is room for a slow machine rather than a measure of speed."""

import os
import re
import subprocess

from desktop import FlowFailed, check, wait_for
from flows_pointer import GREEN, NUDGE, RED, boxes, drag, handles_around, near, one, settle

OBJECTS = 100000
# Each step of a drawing this size may take seconds on a loaded machine.
STEP = 240


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "large_drawing")


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")  # the pointer off the drawing
    return d.picture("scale-" + name)


def red_box(d, name):
    found = boxes(d, shot(d, name), RED)
    return found[0] if found else None


def edge(d, picture, colour, box, side):
    """Where a box of one colour on the white page starts ("left") or ends ("right") along its
    middle row, to a fraction of a pixel: the pixel beside the last one of the exact colour counts
    by how far its smoothing turned it from white toward the colour. The box's exact-colour extent
    alone moves by whole pixels, so a move of a fraction of one shows as one pixel more or less
    depending on where the edge falls; and the selection's outline covers the edges it runs along."""
    x, y, w, h = box
    left = max(0, x - 4)
    out = subprocess.run(["convert", picture, "-crop", "%dx1+%d+%d" % (w + 8, left, y + h // 2), "-depth", "8",
                          "txt:-"], env=d.env, capture_output=True, text=True, timeout=30).stdout
    row = [m.group(1).upper() for m in re.finditer(r"#([0-9A-Fa-f]{6})", out)]
    target = colour.lstrip("#").upper()
    exact = [i for i, value in enumerate(row) if value == target]
    check(exact, "no %s along the middle of %s in %s" % (colour, box, picture))
    channels = [int(target[i:i + 2], 16) for i in (0, 2, 4)]
    strongest = max(range(3), key=lambda i: 255 - channels[i])

    def cover(i):
        if not 0 <= i < len(row):
            return 0.0
        value = int(row[i][2 * strongest:2 * strongest + 2], 16)
        return min(1.0, max(0.0, (255 - value) / (255 - channels[strongest])))
    if side == "left":
        return left + exact[0] - cover(exact[0] - 1)
    return left + exact[-1] + 1 + cover(exact[-1] + 1)


def flow_scale_select_move_undo_and_delete_a_large_drawing(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", "large.vnd")
    made = subprocess.run([_helper(d), "write", drawing, str(OBJECTS)], env=d.env, capture_output=True, text=True,
                          timeout=STEP)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Nudge Distance"=dword:%08x\n' % NUDGE)
    d.start()
    for attempt in range(3):
        # A loaded machine can lose a key: try again after Escape.
        try:
            d.keys("ctrl+o")
            d.wait_window("^Open$", timeout=20)
            break
        except FlowFailed:
            if attempt == 2:
                raise
            d.keys("Escape", "Escape")
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(os.path.basename(drawing))
    d.keys("Return")
    d.wait_gone("^Open$", timeout=STEP)

    # 1. Opened: both corner boxes drawn, the grid between them.
    wait_for("the drawing's red and green boxes",
             lambda: boxes(d, d.picture("scale-00-opening"), RED) and boxes(d, d.picture("scale-00-opening"), GREEN),
             timeout=STEP, every=1)
    settle(d)
    plain = shot(d, "01-opened")
    red, green = one(d, plain, RED, "red box"), one(d, plain, GREEN, "green box")
    everything = (red[0], red[1], green[0] + green[2] - red[0], green[1] + green[3] - red[1])

    # 2. A marquee round the whole drawing selects every object: the handles go round it all.
    drag(d, (red[0] - 12, red[1] - 12), (green[0] + green[2] + 12, green[1] + green[3] + 12))
    wait_for("the handles round the whole drawing",
             lambda: handles_around(d, shot(d, "02-all-selected"), everything, plain), timeout=STEP, every=1)

    # 3. An arrow key moves all of it: the red box goes right by a step.
    d.keys("Right")
    moved = wait_for("the drawing to move right",
                     lambda: (lambda box: box if box and box[0] >= red[0] + 3 and near(box[1:], red[1:], 2) else None)(
                         red_box(d, "03-moved")), timeout=STEP, every=1)
    check(abs(moved[1] - red[1]) <= 1, "the move went up or down: %s -> %s" % (red, moved))
    after = shot(d, "03-moved")
    green_moved = one(d, after, GREEN, "green box after the move")
    # Both measured on the edges the selection's outline leaves clear: the red box's right (the
    # outline runs along its left and top), the green box's left (along its right and bottom).
    red_step = edge(d, after, RED, moved, "right") - edge(d, plain, RED, red, "right")
    green_step = edge(d, after, GREEN, green_moved, "left") - edge(d, plain, GREEN, green, "left")
    check(red_step >= 3 and abs(green_step - red_step) <= 0.25,
          "the green box did not move with the red one: %.2f against %.2f pixels" % (green_step, red_step))

    # 4. Ctrl+Z takes the move back: both boxes where they were, the drawing still selected.
    d.keys("ctrl+z")
    wait_for("the move to be undone", lambda: (lambda box: box and near(box, red, 1))(red_box(d, "04-undone")),
             timeout=STEP, every=1)
    undone = shot(d, "04-undone")
    check(near(one(d, undone, GREEN, "green box after undo"), green, 1), "undo left the green box moved")
    check(handles_around(d, undone, everything, plain), "the drawing is no longer selected after undo")

    # 5. Delete takes every object away: neither box is left on the page.
    d.keys("Delete")
    wait_for("the drawing to be deleted",
             lambda: (lambda picture: not boxes(d, picture, RED) and not boxes(d, picture, GREEN))(shot(d, "05-deleted")),
             timeout=STEP, every=1)


FLOWS = [flow_scale_select_move_undo_and_delete_a_large_drawing]
