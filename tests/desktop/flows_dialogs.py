"""The dialogs of layers, frames and pictures as a user meets them from the menus. Layer Properties,
opened from Arrange > Layers over the pointer flow's drawing (see flows_pointer.py), renames the
current layer; the name is in the saved drawing, and one Ctrl+Z brings the old name back. Ctrl+P's
print sheet sets separations with trapping on its Separations page and prints them to a PDF file."""

import re
import subprocess

from desktop import check, wait_for
from flows_curves import drag
from flows_pointer import _helper, settle
from flows_program import finish_print_to_file, written_drawing
from flows_view import open_drawing


def layer_names(d, drawing):
    out = subprocess.run([_helper(d), "layers", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "the saved drawing does not read back: " + out.stderr)
    return [line.split(" ", 2)[2] for line in out.stdout.splitlines() if line.startswith("0 ")]


def saved_names(d, drawing, before):
    """Saves with Ctrl+S and waits for the file to show other names than before."""
    d.keys("ctrl+s")
    names = []

    def changed():
        names[:] = layer_names(d, drawing)
        return names != before
    wait_for("the drawing saved with its layers' names changed", changed, timeout=20, every=0.5)
    return list(names)


def flow_layer_properties_renames_and_undo_restores(d):
    drawing = written_drawing(d, "layers.vnd")
    original = layer_names(d, drawing)
    check(original[0] != "Sketch", "the drawing's first layer is %s" % original)
    d.start()
    open_drawing(d, drawing)

    # "Layer Properties..." has no access key of its own: the third item of Arrange > Layers.
    before = d.visible()
    d.menu("&Arrange", "&Layers")
    submenu = d.wait_new_window(before, timeout=5)
    d.settle(submenu)
    d.keys("Down", "Down", "Return")
    dialog = d.wait_window("^Layer Properties$", timeout=15)
    d.settle(dialog)
    d.picture("dialogs-01-layer-properties")
    # The name is selected and has the keyboard: typing replaces it.
    d.type_text("Sketch")
    d.picture("dialogs-02-layer-renamed")
    d.keys("Return")
    d.wait_gone("^Layer Properties$")
    settle(d)
    d.picture("dialogs-03-layer-renamed-in-pane")
    renamed = saved_names(d, drawing, original)
    check(renamed[0] == "Sketch" and renamed[1:] == original[1:], "after the rename: %s" % renamed)

    d.keys("ctrl+z")
    settle(d)
    d.picture("dialogs-04-rename-undone")
    restored = saved_names(d, drawing, renamed)
    check(restored == original, "after Ctrl+Z: %s instead of %s" % (restored, original))


def flow_print_sheet_separations_with_trapping_to_a_pdf_file(d):
    """Ctrl+P over a drawing of a box: on the print sheet's Separations page separations and
    trapping are ticked and a graphic trap width typed; OK and the PDF file's name print the job
    to that file (pdfinfo reads it). The next Ctrl+P shows the settings kept with the drawing."""
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    d.menu("&Tools", "&QuickShape Tool")
    settle(d)
    # A busy machine may lose a drag: drawn once the drawing is marked changed.
    for _ in range(3):
        drag(d, (cx - 150, cy - 100), (cx + 150, cy + 100))
        settle(d)
        if any("*" in title for title in d.titles()):
            break
    check(any("*" in title for title in d.titles()), "no box was drawn: %s" % d.titles())

    def separations_page():
        d.keys("ctrl+p")
        sheet = d.wait_window("^Print$", timeout=15)
        box = d.settle(sheet)
        d.xdotool("sleep", "0.5")
        # The tabs run along the sheet's top: General, Layout, Separations.
        d.click(box[0] + 188, box[1] + 23)
        d.xdotool("mousemove", "1", "1")
        d.xdotool("sleep", "0.5")
        return box

    box = separations_page()
    d.picture("dialogs-20-separations-page")
    # "Print separations", then "Trapping", which only separations enable.
    d.click(box[0] + 31, box[1] + 54)
    d.click(box[0] + 31, box[1] + 80)
    # The graphic trap width, typed over.
    d.click(box[0] + 219, box[1] + 152)
    d.keys("ctrl+a")
    d.type_text("0.01in")
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    d.picture("dialogs-21-trapping-set")
    printed = d.path("home", "separations.pdf")
    # Four plates take a while on a busy machine.
    finish_print_to_file(d, printed, timeout=180)
    out = subprocess.run(["pdfinfo", printed], env=d.env, capture_output=True, text=True, timeout=30)
    found = re.search(r"Pages:\s+(\d+)", out.stdout)
    count = int(found.group(1)) if found else 0
    # One plate for each process ink of the one page.
    check(count == 4, "the separations file has %d pages, not four plates" % count)
    settle(d)
    d.picture("dialogs-22-printed")

    # The sheet opened again shows what was set.
    separations_page()
    d.picture("dialogs-23-separations-kept")
    d.keys("Escape")
    d.wait_gone("^Print$", timeout=10)
    check(d.running(), "the program ended after printing")


FLOWS = [
    flow_layer_properties_renames_and_undo_restores,
    flow_print_sheet_separations_with_trapping_to_a_pdf_file,
]
