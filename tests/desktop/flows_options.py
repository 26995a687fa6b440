"""The Options dialog as a user meets it: opened from the Tools menu over a new drawing, a value
changed on each of its eight pages (a number typed, a spin clicked, a box ticked), an out-of-range
number refused with its range message while the page stays, OK; the program quit and started
again, and the dialog shows the values as set (the preferences file holds them too). Pictures of
each page before and after the restart. The grid's subdivisions are the view's and its stored
form does not keep them: the spun value shows only in the first session.

Controls are clicked where the dialog template places them: dialog units scaled by the dialog's
client size (368 by 232 units)."""

import re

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
    before = d.visible()
    d.keys("alt+t")
    popup = d.wait_new_window(before, timeout=5)
    d.settle(popup)
    d.keys("Up", "Return")  # "&Options..." is the menu's last item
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
    edit(d, dialog, 110 + 140, 24 + 7, "400")         # Auto Update: out of range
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
