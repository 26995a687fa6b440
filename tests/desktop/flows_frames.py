"""An animation's frames from the Arrange menu: on an animation of three frames (a red, a green and a
blue shape, written by the test helper export_drawing), Frames > New Frame shows a new empty frame,
Ctrl+Z takes it away, and Frames > Clone Frame shows a copy of the current frame's shape; Frames >
Frame Properties renames the clone, which the saved file shows. The Layers pane and the animation
toolbar are pictured after each step, and the Frame Properties dialog as it opens."""

from desktop import check
from flows_dialogs import saved_names, layer_names
from flows_export import _write
from flows_pointer import boxes, settle

# The shapes' colours in export_drawing's animation.
COLOURS = {"red": "#DC2828", "green": "#28AA3C", "blue": "#285AD2"}


def shown(d, picture):
    return sorted(name for name, colour in COLOURS.items() if boxes(d, picture, colour))


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")
    return d.picture("frames-" + name)


def flow_frames_new_undo_and_clone(d):
    drawing = _write(d, "animation", "frames.vna")
    d.start(drawing, title="frames\\.vna")
    settle(d)
    first = shown(d, shot(d, "01-opened"))
    check(len(first) >= 1, "the animation shows none of its frames' shapes")

    d.menu("&Arrange", "Fra&mes", "&New Frame")
    settle(d)
    check(shown(d, shot(d, "02-new-frame")) == [], "the new frame is not the empty frame shown")

    d.keys("ctrl+z")
    settle(d)
    check(shown(d, shot(d, "03-new-frame-undone")) == first, "Ctrl+Z did not bring the frame before back")

    d.menu("&Arrange", "Fra&mes", "&Clone Frame")
    settle(d)
    check(shown(d, shot(d, "04-cloned-frame")) == first, "the cloned frame does not show the current frame's shape")

    # "Frame Properties..." has no access key of its own: the fourth item of Arrange > Frames.
    names = layer_names(d, drawing)
    before = d.visible()
    d.menu("&Arrange", "Fra&mes")
    submenu = d.wait_new_window(before, timeout=5)
    d.settle(submenu)
    d.keys("Down", "Down", "Down", "Return")
    dialog = d.wait_window("^Frame Properties$", timeout=15)
    d.settle(dialog)
    shot(d, "05-frame-properties")
    d.type_text("Title")
    d.keys("Return")
    d.wait_gone("^Frame Properties$")
    settle(d)
    shot(d, "06-frame-renamed")
    renamed = saved_names(d, drawing, names)
    check(renamed[-1] == "Title", "after Frame Properties the frames are %s" % renamed)
    check(d.running(), "the program ended")


FLOWS = [flow_frames_new_undo_and_clone]
