"""The program's edges as a user meets them: the shortcut a menu prints does what the menu item does,
a dialog opened from a menu opens over the main window, an empty drawing prints as a white page,
and a damaged file is refused with a message that names it as it was typed.

The drawing is pointer_drawing's (see flows_pointer.py)."""

import os
import re
import subprocess

from desktop import FlowFailed, check, wait_for
from flows_pointer import GREEN, RED, _helper, boxes, centre, dump, one, settle
from flows_view import open_drawing, shot


def written_drawing(d, name):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", name)
    made = subprocess.run([_helper(d), "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    return drawing


def pale_blue_pixels(d, picture):
    """How many pixels of a picture are of the pale blue the page's guide frame is drawn in."""
    out = subprocess.run(["convert", picture, "-format", "%c", "histogram:info:-"], env=d.env, capture_output=True,
                         text=True, timeout=60).stdout
    count = 0
    for line in out.splitlines():
        m = re.match(r"\s*(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m:
            n, r, g, b = (int(v) for v in m.groups())
            if b >= 245 and r >= 180 and b - r >= 12:
                count += n
    return count


def print_to_file(d, path):
    """File, Print: the print sheet's OK, then the file's name typed in full."""
    d.keys("ctrl+p")
    d.wait_window("^Print$", timeout=15)
    d.xdotool("sleep", "0.5")
    finish_print_to_file(d, path)


def finish_print_to_file(d, path, timeout=40):
    """The open print sheet's OK, then the file's name typed in full; waits until pdfinfo reads it."""
    d.keys("Return")
    dialog = d.wait_window("^Print to File$", timeout=15)
    for attempt in range(3):
        d.settle(dialog)
        d.xdotool("sleep", "1.0")
        d.keys("ctrl+a")
        d.type_text(path)
        d.keys("Return")
        try:
            d.wait_gone("^Print to File$", timeout=8)
            break
        except FlowFailed:
            if attempt == 2:
                raise
    wait_for("the printed file", lambda: subprocess.run(["pdfinfo", path], env=d.env, capture_output=True,
                                                         timeout=30).returncode == 0, timeout=timeout, every=1.0)


def flow_program_shortcuts_dialogs_printing_and_damaged_files(d):
    drawing = written_drawing(d, "shortcuts.vnd")
    d.start()
    open_drawing(d, drawing)

    # 1. Ctrl+G, printed beside Arrange > Group, groups the red and the green box.
    first = shot(d, "program-01-opened")
    red, green = one(d, first, RED, "red box"), one(d, first, GREEN, "green box")
    d.click(*centre(red))
    d.xdotool("keydown", "shift")
    d.click(*centre(green))
    d.xdotool("keyup", "shift")
    settle(d)
    groups = sum(1 for row in dump(d, drawing) if row[2] == "CGroupDo")
    d.keys("ctrl+g")
    settle(d)
    d.picture("program-02-ctrl-g-grouped")
    d.keys("ctrl+s")
    settle(d)

    def grouped():
        rows = dump(d, drawing)
        top = {row[3] for row in rows}
        return sum(1 for row in rows if row[2] == "CGroupDo") == groups + 1 and "C82828" not in top and "28A028" not in top
    wait_for("the red and green boxes saved as a group", grouped, timeout=15, every=0.5)

    # 2. Arrange > Layers > Add Layer... opens over the main window, not at the screen's corner.
    d.menu("&Arrange", "&Layers", "&Add Layer...")
    dialog = d.wait_window("^Add Layer$", timeout=15)
    x, y, w, h = d.settle(dialog)
    mx, my, mw, mh = d.geometry(d.main)
    d.picture("program-03-add-layer-centred")
    check(abs((x + w // 2) - (mx + mw // 2)) <= 40 and abs((y + h // 2) - (my + mh // 2)) <= 60,
          "the Add Layer dialog at %s is not centred over the main window at %s" % ((x, y, w, h), (mx, my, mw, mh)))
    d.keys("Escape")
    d.wait_gone("^Add Layer$")

    # 3. A new, empty drawing prints as a white page: the page's guide frame stays on the screen.
    d.keys("ctrl+n")
    settle(d)
    d.picture("program-04-new-drawing")
    printed = d.path("home", "empty.pdf")
    print_to_file(d, printed)
    sheet = os.path.join(d.pictures, "program-05-printed-empty")
    subprocess.run(["pdftoppm", "-r", "50", "-png", "-f", "1", "-l", "1", "-singlefile", printed, sheet], env=d.env,
                   check=True, timeout=60)
    blue = pale_blue_pixels(d, sheet + ".png")
    check(blue == 0, "the printed empty drawing shows %d pixels of the page's guide frame" % blue)

    # 4. A file of random bytes named like a drawing: refused with a message, the path as typed.
    broken = d.path("home", "broken.vnd")
    with open(broken, "wb") as f:
        f.write(bytes((i * 7919 + 13) % 251 for i in range(4096)))
    before = d.visible()
    d.keys("ctrl+o")
    d.wait_window("^Open$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(broken)
    d.keys("Return")
    d.wait_gone("^Open$")
    box = d.wait_box(besides=before + [d.main], timeout=20)
    d.settle(box)
    d.picture("program-06-damaged-file-message")
    d.activate(box)
    d.keys("Return")
    d.wait_gone_window(box)
    check(d.running(), "the program ended after refusing the file")


FLOWS = [flow_program_shortcuts_dialogs_printing_and_damaged_files]
