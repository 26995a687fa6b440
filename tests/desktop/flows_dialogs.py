"""The dialogs of layers, frames and pictures as a user meets them from the menus. Layer Properties,
opened from Arrange > Layers over the pointer flow's drawing (see flows_pointer.py), renames the
current layer; the name is in the saved drawing, and one Ctrl+Z brings the old name back."""

import subprocess

from desktop import check, wait_for
from flows_pointer import _helper, settle
from flows_program import written_drawing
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


FLOWS = [
    flow_layer_properties_renames_and_undo_restores,
]
