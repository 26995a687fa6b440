"""Preview Animation: on the animation of three frames written by export_drawing (a red, a green and a blue
shape), the animation toolbar's Preview Animation button opens the Animation Preview dialog, which plays the
frames (more than one frame's colour shows in it over a few seconds); its Stop button stops it; Close ends
it. The dialog is pictured playing and stopped."""

import subprocess
import time

from desktop import check
from flows_export import _write
from flows_pointer import settle
from flows_studio import HEADER, strips

COLOURS = {"red": (0xDC, 0x28, 0x28), "green": (0x28, 0xAA, 0x3C), "blue": (0x28, 0x5A, 0xD2)}


def colours_in(d, picture, box):
    """The frames' colours that show in the box (x, y, width, height) of a screenshot."""
    x, y, w, h = box
    pixels = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                            env=d.env, capture_output=True, timeout=60).stdout
    found = set()
    for name, colour in COLOURS.items():
        needle = bytes(colour)
        hits = sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i:i + 3] == needle)
        if hits >= 20:
            found.add(name)
    return found


def flow_animation_preview_plays_and_stops(d):
    drawing = _write(d, "animation", "preview.vna")
    d.start(drawing, title="preview\\.vna")
    settle(d)
    d.xdotool("mousemove", "--sync", "1", "1")
    tops = strips(d, d.picture("animpreview-01-opened"))
    check(len(tops) >= 3, "the studio shows too few sheds: %s" % tops)
    # The Frames shed's menu: Collapse, then the pane's Onion Skinning, an empty line and Preview Animation.
    before = d.visible()
    d.click(d.geometry(d.main)[2] - 40, tops[2] + HEADER // 2, button=3)
    popup = d.wait_new_window(before, timeout=5)
    d.settle(popup)
    d.xdotool("sleep", "0.3")
    d.picture("animpreview-02-menu")
    # The pane menu's separator shows as an empty item of its own between them.
    d.keys("Down", "Down", "Down", "Down", "Return")
    dialog = d.wait_window("^Animation Preview$", timeout=15)
    d.settle(dialog)
    box = d.geometry(dialog)
    seen = set()
    deadline = time.monotonic() + 8
    n = 0
    while time.monotonic() < deadline and len(seen) < 2:
        n += 1
        seen |= colours_in(d, d.picture("animpreview-03-playing"), box)
    check(len(seen) >= 2, "the preview did not play: only %s showed in %d pictures" % (sorted(seen), n))

    # The stop button, the second of the four along the top (20 pixels wide, 27 apart, from 7, 7).
    d.click(box[0] + 34 + 10, box[1] + 7 + 10)
    time.sleep(0.5)
    first = colours_in(d, d.picture("animpreview-04-stopped"), box)
    time.sleep(1.0)
    check(colours_in(d, d.picture("animpreview-04-stopped"), box) == first,
          "the preview went on playing after Stop")
    d.keys("Return")
    d.wait_gone("^Animation Preview$")
    check(d.running(), "the program ended")


FLOWS = [flow_animation_preview_plays_and_stops]
