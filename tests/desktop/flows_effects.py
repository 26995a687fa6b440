"""Effects on a real drawing: a star with a drop shadow, a text with a glow and a
shape with an instant 3-D effect, written by the test helper effects_drawing
(beside the program). The program opens the drawing and draws the effects,
saves it under another name and opens that again; the helper reads both files
back and the two must hold the same records."""

import os
import subprocess

from desktop import FlowFailed, check, wait_for
from flows_pointer import boxes, settle

STAR, TEXT, SHAPE = "#DC2828", "#1E3CC8", "#28AA3C"


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "effects_drawing")


def _dump(d, drawing):
    out = subprocess.run([_helper(d), "dump", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "the drawing does not read back: " + out.stderr)
    return out.stdout.splitlines()


def _open(d, name, picture):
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
    d.type_text(name)
    d.keys("Return")
    d.wait_gone("^Open$")
    wait_for("the drawing's star", lambda: boxes(d, d.picture(picture), STAR), timeout=30, every=0.5)
    settle(d)
    d.xdotool("mousemove", "--sync", "1", "1")
    return d.picture(picture)


def _colours(d, shot):
    """How many pixels of the shadow's grey-red, the glow's yellow and the 3-D sides' dark green
    the picture holds."""
    def count(fx):
        out = subprocess.run(["convert", shot, "-fx", fx, "-format", "%[fx:mean*w*h]", "info:"],
                             env=d.env, capture_output=True, text=True, timeout=120)
        try:
            return int(float(out.stdout.strip()))
        except ValueError:
            return 0
    glow = count("(r>0.8 && g>0.7 && b<0.6) ? 1 : 0")
    sides = count("(g>1.3*r && g>1.3*b && g<0.6) ? 1 : 0")
    shadow = count("(abs(r-g)<0.08 && abs(g-b)<0.08 && r>0.2 && r<0.8) ? 1 : 0")
    return shadow, glow, sides


def flow_effects_draw_save_and_open_again(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", "effects.vnd")
    made = subprocess.run([_helper(d), "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    written = _dump(d, drawing)
    check(len(written) == 3 and "shadow=1" in written[0] and "glow=1" in written[1] and "3d=1" in written[2],
          "the helper's drawing is not what it should be: %s" % written)

    d.start()
    opened = _open(d, "effects.vnd", "effects-opened")
    shadow, glow, sides = _colours(d, opened)
    check(boxes(d, opened, SHAPE), "the 3-D shape's front is not on screen")
    check(shadow > 200, "no drop shadow on screen (%d grey pixels)" % shadow)
    check(glow > 200, "no glow on screen (%d yellow pixels)" % glow)
    check(sides > 200, "no 3-D sides on screen (%d dark green pixels)" % sides)

    # Saved under another name, the drawing holds the same records.
    saved = d.path("home", "effects-saved.vnd")
    d.menu("&File", "Save &As...")
    d.wait_window("^Save As$", timeout=30)
    d.keys("ctrl+a")
    d.type_text(saved)
    d.keys("Return")
    d.wait_gone("^Save As$")
    wait_for("the file to be written", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
    d.menu("&File", "&Close")
    wait_for("the drawing to close", lambda: "effects-saved.vnd" not in d.active_title())
    again = _dump(d, saved)
    check(again == written, "the saved drawing's records differ:\n%s\n%s" % ("\n".join(written), "\n".join(again)))

    # And it opens as it was.
    reopened = _open(d, saved, "effects-reopened")
    check(_colours(d, reopened)[1] > 200, "the reopened drawing has lost its glow")


FLOWS = [flow_effects_draw_save_and_open_again]
