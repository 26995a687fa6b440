"""The pointer, pan and zoom tools on a real drawing, driven by real mouse and keys.

The drawing comes from the test helper pointer_drawing (beside the program):
two spreads; on the first, on its first layer, a red, a green, a blue and a
magenta box (the last two stroked) and a group of a cyan and an orange box; a
locked layer with a grey box; a hidden layer with a yellow box. The flow finds
the boxes on screen by their fill colours, checks each step in the window's
picture, and at the end saves and reads the file back through the helper."""

import os
import re
import subprocess

from desktop import FlowFailed, check, wait_for

RED, GREEN, BLUE, MAGENTA = "#C82828", "#28A028", "#2828C8", "#C828C8"
CYAN, ORANGE, GREY, YELLOW, BROWN = "#28B4B4", "#E68C1E", "#969696", "#FADC00", "#783C14"

# Nudges of a tenth of an inch, big enough to see.
NUDGE = 7200


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "pointer_drawing")


# The studio's column at the right of the main window (its default width):
# its panes show the selection's colours, which are not the drawing's boxes.
STUDIO_WIDTH = 250


def _studio_left(d):
    main = getattr(d, "main", None)
    if not main:
        return None
    x, _, width, _ = d.geometry(main)
    return x + width - STUDIO_WIDTH if width > STUDIO_WIDTH else None


def areas(d, shot, colour, region=None, fuzz=None):
    """The on-screen boxes (x, y, width, height) of areas of at least 30 pixels of that colour (within
    fuzz, such as "3%", when given) inside region (x, y, width, height; the whole screen when None),
    largest first."""
    crop = ["-crop", "%dx%d+%d+%d" % (region[2], region[3], region[0], region[1]), "+repage"] if region else []
    near = ["-fuzz", fuzz] if fuzz else []
    out = subprocess.run(
        ["convert", shot, *crop, *near, "-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour,
         "-define", "connected-components:verbose=true", "-define", "connected-components:area-threshold=30",
         "-connected-components", "8", "null:"],
        env=d.env, capture_output=True, text=True, timeout=60)
    left, top = (region[0], region[1]) if region else (0, 0)
    found = []
    for line in out.stdout.splitlines():
        m = re.match(r"\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ (\d+) (\S+)", line)
        if m and ("255,255,255" in m.group(6) or "gray(255)" in m.group(6) or "white" in m.group(6)):
            w, h, x, y, area = (int(v) for v in m.groups()[:5])
            found.append((area, (left + x, top + y, w, h)))
    return [box for _, box in sorted(found, reverse=True)]


def boxes(d, shot, colour):
    """The on-screen boxes (x, y, width, height) of areas of exactly that colour in the drawing
    (left of the studio), largest first."""
    found = areas(d, shot, colour)
    studio = _studio_left(d)
    if studio is not None:
        found = [box for box in found if box[0] < studio]
    return found


def pixel(d, shot, x, y):
    out = subprocess.run(["convert", shot, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         env=d.env, capture_output=True, text=True, timeout=30)
    m = re.search(r"#([0-9A-Fa-f]{6})", out.stdout)
    return m.group(1).upper() if m else ""


def centre(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def near(a, b, slack=3):
    return all(abs(p - q) <= slack for p, q in zip(a, b))


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")  # the pointer off the drawing
    return d.picture("pointer-" + name)


def one(d, picture, colour, what):
    found = boxes(d, picture, colour)
    check(len(found) >= 1, "no %s on screen (%s)" % (what, picture))
    return found[0]


def drag(d, start, end, keys=None, steps=6):
    """Press, move in steps, release; with keys held down throughout."""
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


def changed(d, a, b, x, y, size=9):
    """How many pixels of the size x size square centred at (x, y) differ between two pictures."""
    crop = "%dx%d+%d+%d" % (size, size, x - size // 2, y - size // 2)
    out = subprocess.run(["compare", "-metric", "AE", "(", a, "-crop", crop, ")", "(", b, "-crop", crop, ")", "null:"],
                         env=d.env, capture_output=True, text=True, timeout=30)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return 0


def handles_around(d, picture, box, plain):
    """Whether the pointer's handles show at the four corners of a box: the picture
    differs there from the plain picture taken with nothing selected."""
    x, y, w, h = box
    corners = [(x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)]
    return all(changed(d, picture, plain, cx, cy) >= 4 for cx, cy in corners)


def settle(d):
    d.settle(d.main)
    d.xdotool("sleep", "0.6")


def dump(d, drawing):
    out = subprocess.run([_helper(d), "dump", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "the saved drawing does not read back: " + out.stderr)
    return [line.split() for line in out.stdout.splitlines()]


def flow_pointer_pan_and_zoom(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", "pointer.vnd")
    made = subprocess.run([_helper(d), "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    original = {row[3]: [int(v) for v in row[4:]] for row in dump(d, drawing)}
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Nudge Distance"=dword:%08x\n' % NUDGE)
    d.start()
    # The studio's tabs hidden (F10): the drawing's window gets the whole width these steps measure on.
    d.keys("F10")
    # Opened as a user does: the Open dialog, the file's name typed in.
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
    d.keys("ctrl+a")  # a late key of the menu may have reached the name box
    d.type_text(os.path.basename(drawing))  # the dialog starts in the home folder
    d.keys("Return")
    d.wait_gone("^Open$")
    wait_for("the drawing's red box", lambda: boxes(d, d.picture("pointer-00-opening"), RED), timeout=20, every=0.5)
    settle(d)

    # 1. The drawing as it opens: the hidden layer's box is not shown, the locked one's is.
    first = shot(d, "01-opened")
    red, green = one(d, first, RED, "red box"), one(d, first, GREEN, "green box")
    blue, magenta = one(d, first, BLUE, "blue box"), one(d, first, MAGENTA, "magenta box")
    grey = one(d, first, GREY, "grey box (locked layer)")
    check(not boxes(d, first, YELLOW), "the hidden layer's box is on screen")
    
    # 2. A click selects: the handles appear around the red box.
    d.click(*centre(red))
    settle(d)
    picture = shot(d, "02-click-red")
    check(handles_around(d, picture, red, first), "no handles around the clicked box")

    # 3. Shift-click adds the green box: the handles go round both.
    d.xdotool("keydown", "shift")
    d.click(*centre(green))
    d.xdotool("keyup", "shift")
    settle(d)
    picture = shot(d, "03-shift-click-green")
    both = (red[0], min(red[1], green[1]), green[0] + green[2] - red[0], max(red[1] + red[3], green[1] + green[3]) - min(red[1], green[1]))
    check(handles_around(d, picture, both, first), "no handles around the red and green boxes together")

    # 4. A marquee round the blue and magenta boxes selects those two only.
    left, top = blue[0] - 15, min(blue[1], magenta[1]) - 15
    right, bottom = magenta[0] + magenta[2] + 15, max(blue[1] + blue[3], magenta[1] + magenta[3]) + 15
    drag(d, (left, top), (right, bottom))
    settle(d)
    picture = shot(d, "04-marquee")
    check(not handles_around(d, picture, red, first), "the red box is still selected after the marquee")
    pair = (blue[0], min(blue[1], magenta[1]), magenta[0] + magenta[2] - blue[0],
            max(blue[1] + blue[3], magenta[1] + magenta[3]) - min(blue[1], magenta[1]))
    check(handles_around(d, picture, pair, first), "no handles around the marqueed boxes")

    # 5. Dragging the selection moves both boxes.
    start = centre(magenta)
    drag(d, start, (start[0] + 40, start[1] + 30))
    settle(d)
    picture = shot(d, "05-drag-moves")
    moved_blue, moved_magenta = one(d, picture, BLUE, "blue box"), one(d, picture, MAGENTA, "magenta box")
    check(near(moved_blue[:2], (blue[0] + 40, blue[1] + 30)), "blue box not moved by the drag: %s -> %s" % (blue, moved_blue))
    check(near(moved_magenta[:2], (magenta[0] + 40, magenta[1] + 30)), "magenta box not moved: %s" % (moved_magenta,))

    # 6. Ctrl-drag copies: a second red box, the first where it was.
    d.click(*centre(red))
    settle(d)
    drag(d, centre(red), (centre(red)[0], centre(red)[1] + red[3] + 40), keys="ctrl")
    settle(d)
    picture = shot(d, "06-ctrl-drag-copies")
    reds = boxes(d, picture, RED)
    check(len(reds) == 2, "Ctrl-drag did not leave two red boxes: %s" % (reds,))
    check(any(near(box[:2], red[:2]) for box in reds), "the original red box moved")
    copy = [box for box in reds if not near(box[:2], red[:2])][0]

    # 7. The copy's corner handle: proportions kept.
    corner = (copy[0] + copy[2], copy[1] + copy[3])
    drag(d, corner, (corner[0] + 40, corner[1] + 5))
    settle(d)
    picture = shot(d, "07-corner-handle")
    grown = [box for box in boxes(d, picture, RED) if not near(box[:2], red[:2], 2)][0]
    check(grown[2] > copy[2] + 3, "the corner handle did not grow the box: %s -> %s" % (copy, grown))
    check(abs(grown[2] / grown[3] - copy[2] / copy[3]) < 0.08, "the corner handle changed the proportions: %s -> %s" % (copy, grown))
    check(near(grown[:2], copy[:2]), "the corner drag moved the opposite corner")

    # 8. The side handle: only the width changes.
    side = (grown[0] + grown[2], grown[1] + grown[3] // 2)
    drag(d, side, (side[0] + 30, side[1] + 8))
    settle(d)
    picture = shot(d, "08-side-handle")
    wider = [box for box in boxes(d, picture, RED) if not near(box[:2], red[:2], 2)][0]
    check(wider[2] >= grown[2] + 25 and abs(wider[3] - grown[3]) <= 2, "the side handle: %s -> %s" % (grown, wider))

    # 9. Three nudges right move the box three steps; one undo step.
    d.keys("Right", "Right", "Right")
    settle(d)
    picture = shot(d, "09-nudged")
    nudged = [box for box in boxes(d, picture, RED) if not near(box[:2], red[:2], 2)][0]
    step = nudged[0] - wider[0]
    check(step >= 9 and abs(nudged[1] - wider[1]) <= 1, "the nudge: %s -> %s" % (wider, nudged))

    # 10. Each arrow press is one step: Ctrl+Z takes the last nudge back, Ctrl+Y does it again.
    d.keys("ctrl+z")
    settle(d)
    picture = shot(d, "10-undo")
    undone = [box for box in boxes(d, picture, RED) if not near(box[:2], red[:2], 2)][0]
    check(abs(undone[0] - (nudged[0] - step // 3)) <= 2, "undo did not take a nudge back: %s -> %s" % (nudged, undone))
    d.keys("ctrl+y")
    settle(d)
    picture = redo_picture = shot(d, "11-redo")
    redone = [box for box in boxes(d, picture, RED) if not near(box[:2], red[:2], 2)][0]
    check(near(redone[:2], nudged[:2], 2), "redo did not nudge again: %s -> %s" % (undone, redone))

    # 11. Tab selects the next object: the handles leave the copy.
    d.keys("Tab")
    settle(d)
    picture = shot(d, "12-tab")
    # The corners of the copy change back: its handles went.
    check(handles_around(d, picture, redone, redo_picture), "Tab left the copy selected")

    # 12. The zoom tool: a click zooms in by half again, then the pointer is back.
    d.menu("&Tools", "&Zoom Tool")
    settle(d)
    d.click(*centre(red))
    settle(d)
    picture = shot(d, "13-zoom-click")
    # The largest red box is the copy, widened above.
    zoomed = one(d, picture, RED, "red box after the zoom")
    check(abs(zoomed[2] / redone[2] - 1.5) < 0.08, "a zoom-tool click did not zoom by 3/2: %s -> %s" % (redone, zoomed))

    # 13. A zoom-tool drag round the green box makes it fill the window.
    d.menu("&Tools", "&Zoom Tool")
    settle(d)
    green_now = one(d, picture, GREEN, "green box")
    # From just inside its top-left corner: the box may touch the ruler above.
    drag(d, (green_now[0] + 2, green_now[1] + 2), (green_now[0] + green_now[2] + 5, green_now[1] + green_now[3] + 5))
    settle(d)
    picture = shot(d, "14-zoom-drag")
    big = one(d, picture, GREEN, "green box after the zoom drag")
    check(big[2] > 3 * green_now[2], "the zoom drag did not zoom to the rectangle: %s -> %s" % (green_now, big))

    # 14. Fit the page again, zoom in once, and pan: the drawing follows the hand.
    d.menu("&View", "&Fit Page")
    settle(d)
    d.menu("&View", "Zoom &In")
    settle(d)
    before = one(d, shot(d, "15-before-pan"), GREEN, "green box")
    d.menu("&Tools", "P&an Tool")
    settle(d)
    drag(d, centre(before), (centre(before)[0] + 60, centre(before)[1] + 40))
    settle(d)
    after = one(d, shot(d, "16-pan"), GREEN, "green box after the pan")
    # By its bottom edge: the top may have been cut by the window before the pan.
    check(near((after[0], after[1] + after[3]), (before[0] + 60, before[1] + before[3] + 40)),
          "the pan: %s -> %s" % (before, after))

    # 15. Single page view off and on again: the first spread stays in view (the
    # second lies below it, out of the fitted window), drawn the same.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.menu("&View", "&Fit Page")
    settle(d)
    d.menu("&View", "Single &Page View")
    settle(d)
    picture = shot(d, "17-all-spreads")
    check(len(boxes(d, picture, RED)) == 2, "the first spread's boxes are gone with single page view off")
    d.menu("&View", "Single &Page View")
    settle(d)
    picture = shot(d, "18-single-spread")
    check(len(boxes(d, picture, RED)) == 2, "the first spread's boxes are gone with single page view on")

    # The Edit menu names the step Undo takes back: the nudge's "Move".
    before = d.visible()
    d.menu("&Edit")
    menu = d.wait_new_window(before)
    d.picture("pointer-19-edit-menu")
    d.keys("Escape", "Escape")
    d.wait_gone_window(menu)

    # 16. Saved and read back: two red boxes (the copy wider), the marqueed pair moved,
    # the locked and hidden layers' boxes untouched.
    d.keys("ctrl+s")
    settle(d)
    wait_for("the drawing to be saved", lambda: len(dump(d, drawing)) == 9, timeout=15)
    rows = dump(d, drawing)
    by_colour = {}
    for spread, layer, kind, colour, *bounds in rows:
        by_colour.setdefault(colour, []).append((int(spread), int(layer), [int(v) for v in bounds]))
    check(len(by_colour.get("C82828", [])) == 2, "the saved drawing has not two red boxes: %s" % rows)
    originals = sorted(by_colour["C82828"], key=lambda r: r[2][2] - r[2][0])
    check(originals[0][2][2] - originals[0][2][0] == 72000, "the original red box changed size: %s" % rows)
    check(originals[1][2][2] - originals[1][2][0] > 72000, "the copy was not resized: %s" % rows)
    check(by_colour["969696"][0][1] == 1 and by_colour["FADC00"][0][1] == 2, "the locked and hidden layers' boxes moved layers")
    blue_saved = by_colour["2828C8"][0][2]
    check(blue_saved[0] > original["2828C8"][0] and blue_saved[1] > original["2828C8"][1],
          "the blue box was not moved in the file: %s -> %s" % (original["2828C8"], blue_saved))
    check(by_colour["969696"][0][2] == original["969696"], "the locked layer's box moved")


FLOWS = [flow_pointer_pan_and_zoom]
