"""The Options dialog and the rulers as a user meets them. The dialog: opened from the Edit menu over a new drawing, a value
changed on each of its eight pages (a number typed, a spin clicked, a box ticked), an out-of-range
number refused with its range message while the page stays, OK; the program quit and started
again, and the dialog shows the values as set (the preferences file holds them too). Pictures of
each page before and after the restart. The grid's subdivisions are the view's and its stored
form does not keep them: the spun value shows only in the first session. The rulers: their ticks
and labels change as the view zooms in and out (View menu), the origin is dragged out of the
corner box's handle onto the page and put back by a double-click on the box.

Controls are clicked where the dialog template places them: dialog units scaled by the dialog's
client size (368 by 232 units)."""

import os
import re
import subprocess

from desktop import MAIN_TITLE, check, wait_for

SAVE_ON_EXIT = '[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Save On Exit"=dword:00000001\n'
PAGES = ["general", "view-quality", "layout", "ease-of-use", "snapping", "drawing-scale", "studio", "auto-update"]


def at(d, dialog, x, y):
    """Clicks the point x, y (dialog units) of the dialog."""
    _, _, width, height = d.geometry(dialog)
    d.click_at(dialog, int(x * width / 368), int(y * height / 232))
    d.xdotool("sleep", "0.3")


def page(d, dialog, index):
    """Clicks the tree item of the page: the root at the top, the pages under it."""
    _, _, width, height = d.geometry(dialog)
    item = height * 16 / 348  # the items' spacing at the dialog's size
    d.click_at(dialog, int(width * 75 / 552), int(height * 20 / 348 + item * (index + 1)))
    d.xdotool("sleep", "0.4")


def edit(d, dialog, x, y, text):
    """Replaces the text of the edit at x, y."""
    at(d, dialog, x + 10, y + 6)
    d.keys("ctrl+a", "BackSpace")
    d.type_text(text)


def open_options(d):
    d.menu("&Edit", "&Options...")
    dialog = d.wait_window("^Options$")
    d.settle(dialog)
    return dialog


def flow_options_pages_keep_their_values_over_a_restart(d):
    d.write_user_registry(SAVE_ON_EXIT)
    d.start()
    dialog = open_options(d)
    print("options dialog geometry", d.geometry(dialog))
    d.picture("options-01-general")

    at(d, dialog, 300, 170)                           # an empty place: the dialog takes the pointer
    edit(d, dialog, 110 + 110, 18 + 24, "12")         # General: Number of Undo(s)
    d.picture("options-01b-general-typed")
    page(d, dialog, 1)
    at(d, dialog, 110 + 14, 24 + 90)                  # View Quality: Real-time Editing
    d.picture("options-02-view-quality")
    page(d, dialog, 2)
    at(d, dialog, 110 + 10, 24 + 66)                  # Layout: Lock Rulers
    d.picture("options-02-layout")
    page(d, dialog, 3)
    at(d, dialog, 110 + 14, 24 + 108)                 # Ease of Use: Helpful Cursors
    d.picture("options-02-ease")
    page(d, dialog, 4)
    at(d, dialog, 110 + 232, 24 + 19)                 # Snapping: the first subdivisions' spin, up
    at(d, dialog, 110 + 102, 24 + 82)                 # Snapping: Display Grid
    d.picture("options-02-snapping-spun")
    page(d, dialog, 5)
    at(d, dialog, 110 + 10, 24 + 12)                  # Drawing Scale: Scale Drawing
    edit(d, dialog, 110 + 70, 24 + 42, "2")           # one inch for two
    d.picture("options-02-scale")
    page(d, dialog, 6)
    at(d, dialog, 110 + 10, 24 + 12)                  # Studio: Auto optimise tab size off
    d.picture("options-02-studio")
    page(d, dialog, 7)
    edit(d, dialog, 110 + 160, 24 + 7, "400")         # Auto Update: out of range
    d.picture("options-02b-auto-update-typed")
    # Enter presses OK before the box reformats its text: the page refuses the number and stays.
    before = set(d.visible())
    d.keys("Return")
    box = d.wait_box(besides=before, timeout=10)
    d.picture("options-03-range-message")
    d.keys("Return")
    d.wait_gone_window(box)
    check(d.windows("^Options$"), "the Options dialog closed on a refused number")
    d.picture("options-04-page-kept")
    d.keys("ctrl+a", "BackSpace")                     # the focus is back in the days box
    d.type_text("45")
    d.picture("options-05-auto-update-set")
    at(d, dialog, 199 + 25, 211 + 7)                  # OK
    d.wait_gone("^Options$")
    d.wait_active(MAIN_TITLE)

    d.click_close(d.main)
    check(d.wait_exit() == 0, "the program did not end cleanly")
    saved = d.user_registry()
    for name, value in (("Undo Ordering Level", 12), ("Real-time Editing", 1), ("Lock Rulers", 1),
                        ("Helpful Cursors", 1), ("AutoUpdateInterval", 45), ("AutoUpdateEnabled", 1),
                        ("Grid Enabled", 1)):
        check(re.search('"%s"=dword:%08x' % (re.escape(name), value), saved),
              "%s is not %d in the saved preferences" % (name, value))

    d.start()
    d.keys("ctrl+n")
    d.xdotool("sleep", "1")
    dialog = open_options(d)
    for index, name in enumerate(PAGES):
        page(d, dialog, index)
        d.xdotool("mousemove", "--sync", "1", "1")
        d.picture("options-10-%d-%s-after-restart" % (index, name))
    d.keys("Escape")
    d.wait_gone("^Options$")


FLOWS = [flow_options_pages_keep_their_values_over_a_restart]


HANDLE = "#420000"  # the outline of the corner box's origin handle
CORNER = 24  # pixels of the corner box inside the view


def _handles(d, shot):
    """Boxes (x, y, width, height) of the origin handles' outlines on the screen."""
    out = subprocess.run(
        ["convert", shot, "-fill", "black", "+opaque", HANDLE, "-fill", "white", "-opaque", HANDLE,
         "-define", "connected-components:verbose=true", "-define", "connected-components:area-threshold=5",
         "-connected-components", "8", "null:"],
        env=d.env, capture_output=True, text=True, timeout=60)
    found = []
    for line in out.stdout.splitlines():
        m = re.match(r"\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ (\d+) (\S+)", line)
        if m and ("255,255,255" in m.group(6) or "gray(255)" in m.group(6) or "white" in m.group(6)):
            w, h, x, y = (int(v) for v in m.groups()[:4])
            found.append((x, y, w, h))
    return found


def _strip(d, shot, box, name):
    """The horizontal ruler right of the corner box as a picture of its own: the ruler's window
    reaches one row below the box's visible part."""
    x, y, w, h = box
    target = os.path.join(d.pictures, name + ".png")
    subprocess.run(["convert", shot, "-crop", "700x%d+%d+%d" % (h + 1, x + w + 2, y), "+repage", target],
                   env=d.env, check=True, timeout=30)
    return target


def _differ(d, a, b):
    """How many pixels two strips differ in."""
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=d.env, capture_output=True, text=True,
                         timeout=30)
    try:
        return int(float(out.stderr.split()[0]))
    except (IndexError, ValueError):
        return -1


def flow_rulers_follow_the_zoom_and_the_dragged_origin(d):
    d.start()
    d.xdotool("sleep", "1")
    d.xdotool("mousemove", "--sync", "1", "1")
    fit = d.picture("rulers-01-fit-page")
    handles = _handles(d, fit)
    check(handles, "no corner box with its origin handle")
    x, y, w, h = handles[0]
    # The box's visible part (its outer edge lies outside the view): the handle's slanted outline ends at
    # the box's right and bottom edges.
    corner = (x + w - CORNER, y + h - CORNER, CORNER, CORNER)
    check(w < CORNER // 2 and h < CORNER // 2, "the origin handle is not a small mark in the corner box: %s" % (handles[0],))
    strip_fit = _strip(d, fit, corner, "rulers-01-strip")

    for _ in range(3):
        d.menu("&View", "Zoom &In")
        d.xdotool("sleep", "0.4")
    d.xdotool("mousemove", "--sync", "1", "1")
    zoomed_in = _strip(d, d.picture("rulers-02-zoomed-in"), corner, "rulers-02-strip")
    for _ in range(6):
        d.menu("&View", "Zoom &Out")
        d.xdotool("sleep", "0.4")
    d.xdotool("mousemove", "--sync", "1", "1")
    zoomed_out = _strip(d, d.picture("rulers-03-zoomed-out"), corner, "rulers-03-strip")
    check(_differ(d, strip_fit, zoomed_in) > 100 and _differ(d, zoomed_in, zoomed_out) > 100
          and _differ(d, strip_fit, zoomed_out) > 100, "the rulers did not change with the zoom")

    d.menu("&View", "&Fit Page")
    d.xdotool("sleep", "0.6")
    d.xdotool("mousemove", "--sync", "1", "1")
    before = _strip(d, d.picture("rulers-04-fit-again"), corner, "rulers-04-strip")
    # The origin dragged out of the handle to the middle of the page.
    handle = (x + w - 3, y + h - 3)
    d.xdotool("mousemove", "--sync", str(handle[0]), str(handle[1]))
    d.xdotool("mousedown", "1")
    for i in range(1, 7):
        d.xdotool("mousemove", "--sync", str(handle[0] + 50 * i), str(handle[1] + 40 * i))
    d.xdotool("mouseup", "1")
    d.xdotool("sleep", "0.6")
    d.xdotool("mousemove", "--sync", "1", "1")
    moved = _strip(d, d.picture("rulers-05-origin-moved"), corner, "rulers-05-strip")
    check(_differ(d, moved, before) > 100, "dragging from the handle did not move the origin")
    # A double-click on the corner box puts it back.
    d.xdotool("mousemove", "--sync", str(corner[0] + 5), str(corner[1] + 5))
    d.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    d.xdotool("sleep", "0.6")
    d.xdotool("mousemove", "--sync", "1", "1")
    back = _strip(d, d.picture("rulers-06-origin-back"), corner, "rulers-06-strip")
    check(_differ(d, back, before) == 0, "a double-click on the corner box did not put the origin back")


FLOWS = FLOWS + [flow_rulers_follow_the_zoom_and_the_dragged_origin]
