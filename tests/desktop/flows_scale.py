"""A large drawing stays workable: 100,000 objects written by the test helper large_drawing
(beside the program) opened through the Open dialog, all of them selected with a marquee,
moved with an arrow key, the move undone and everything deleted. The red box at the drawing's top left and the
green one at its bottom right show each step on screen; every step is waited for with a
time limit of minutes, which is room for a slow machine rather than a measure of speed."""

import os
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
    green_moved = one(d, shot(d, "03-moved"), GREEN, "green box after the move")
    check(green_moved[0] - green[0] == moved[0] - red[0], "the green box did not move with the red one")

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
