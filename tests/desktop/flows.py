"""The flows of the desktop suite: what a person does with the program.

Each flow starts the program on a fresh desktop of its own (private home and
registry) and drives it through the Desktop calls. Add a flow by writing a
function flow_<what>(d) and listing it in FLOWS, here or in a module
flows_<area>.py beside this one (run_flows.py collects every such FLOWS)."""

import os

from desktop import MAIN_TITLE, check, wait_for


def flow_documents_and_window_menu(d):
    d.start()
    before = d.visible()
    d.menu("&Window")
    one = d.wait_new_window(before)
    _, _, _, height_with_one = d.geometry(one)
    d.keys("Escape", "Escape")
    d.wait_gone_window(one)
    d.keys("ctrl+n", "ctrl+n", "ctrl+n")
    d.picture("four-documents")
    # The Window menu lists every open drawing below its own commands: three more rows.
    before = d.visible()
    d.menu("&Window")
    four = d.wait_new_window(before)
    wait_for("the Window menu to list four drawings",
             lambda: d.geometry(four)[3] >= height_with_one + 3 * 16)
    d.picture("window-menu")
    d.keys("Escape", "Escape")
    d.wait_gone_window(four)
    d.wait_active(MAIN_TITLE)


def flow_about_box(d):
    d.start()
    before = d.visible()
    d.menu("&Help", "&About Vectrine...")
    about = d.wait_new_window(before, min_width=300, min_height=200)
    d.picture("about-box")
    d.keys("Escape")
    d.wait_gone_window(about)
    d.wait_active(MAIN_TITLE)


def flow_open_dialog(d):
    d.start()
    os.makedirs(d.path("home", "Drawings", "Nested"))

    # Closed by Escape, after clicks on the main window that waits for it did nothing.
    d.keys("ctrl+o")
    d.wait_window("^Open$")
    d.picture("open-dialog")
    before = d.visible()
    d.click_at(d.main, 20, 10)  # the File menu of the main window's menu bar
    d.expect_none("a menu of the disabled main window", lambda: set(d.visible()) - set(before))
    d.wait_active("^Open$")
    d.keys("Escape")
    d.wait_gone("^Open$")

    # Closed by Cancel, at the bottom right of the file list's part: the
    # program's own options lie in a strip below it, which Save As (the plain
    # dialog) does not have.
    d.menu("&File", "Save &As...")
    plain = d.wait_window("^Save As$")
    plain_height = d.geometry(plain)[3]
    d.keys("Escape")
    d.wait_gone("^Save As$")
    d.menu("&File", "&Open...")
    dialog = d.wait_window("^Open$")
    strip = d.geometry(dialog)[3] - plain_height
    d.click_at(dialog, -40, -20 - strip)
    d.wait_gone("^Open$")

    # Closed by the close button of its title bar.
    d.keys("ctrl+o")
    dialog = d.wait_window("^Open$")
    d.click_close(dialog)
    d.wait_gone("^Open$")

    # A missing file: the dialog says so itself, in a box of the same title, and stays.
    d.keys("ctrl+o")
    dialog = d.wait_window("^Open$")
    d.type_text("missing-drawing.vnd")
    d.keys("Return")
    wait_for("the dialog's message", lambda: len(d.windows("^Open$")) == 2)
    d.picture("open-missing-file")
    d.keys("Return")
    wait_for("the message to go", lambda: len(d.windows("^Open$")) == 1)

    # A folder's name enters the folder: a name only that folder holds is entered in turn,
    # where anywhere else it would be a missing file.
    d.keys("ctrl+a")
    d.type_text("Drawings")
    d.keys("Return")
    d.keys("ctrl+a")
    d.type_text("Nested")
    d.keys("Return")
    d.picture("open-entered-folder")
    d.expect_none("a message about a missing file", lambda: len(d.windows("^Open$")) > 1)
    # Entering a folder used the name up: Escape closes at once.
    d.keys("Escape")
    d.wait_gone("^Open$")
    d.wait_active(MAIN_TITLE)


def flow_save_as_untitled(d):
    d.start()
    d.keys("ctrl+n")
    d.menu("&File", "Save &As...")
    dialog = d.wait_window("^Save As$")
    d.picture("save-as-dialog")
    d.click_at(dialog, -40, -20)
    d.wait_gone("^Save As$")
    d.wait_active(MAIN_TITLE)


def flow_close_saves_preferences(d):
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Save On Exit"=dword:00000001\n')
    main = d.start()
    d.click_close(main)
    status = d.wait_exit()
    check(status == 0, "the program ended with %d" % status)
    saved = d.user_registry()
    # "Save On Exit" was on: the other preferences were written at the end.
    check('"Undo Ordering Level"=' in saved, "preferences not saved:\n" + saved)
    check('"MainWindow"=hex:' in saved, "window placement not saved:\n" + saved)


FLOWS = [
    flow_documents_and_window_menu,
    flow_about_box,
    flow_open_dialog,
    flow_save_as_untitled,
    flow_close_saves_preferences,
]
