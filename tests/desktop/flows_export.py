"""Export: File > Export on a drawing with image slices, an Over rollover state and a hotspot (written by
the test helper export_drawing, beside the program) opens the Export Optimizer. Two and four previews,
a zoom in, CompuServe GIF with an optimised palette of 16 colours, then Export through the file dialog:
the picture is written and read back by identify. An animation opens the same dialog with its Animation
page."""

import os
import re
import subprocess
import time

from desktop import FlowFailed, check, wait_for


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "export_drawing")


def _write(d, kind, name):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    path = d.path("home", name)
    made = subprocess.run([_helper(d), kind, path], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(path), "the drawing was not written: " + made.stderr)
    return path


def _optimizer(d):
    d.menu("&File", "&Export...")
    window = d.wait_window("^Export Optimizer$", timeout=30)
    d.settle(window)
    # The previews are real exports: give the first its moment.
    time.sleep(1.0)
    return window


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    time.sleep(0.6)
    return d.picture("export-" + name)


def _signature(d, shot, box):
    """A hash of the pixels of the box (x, y, width, height) of a screenshot."""
    x, y, width, height = box
    out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-format", "%#", "info:"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    return out.stdout.strip()


def flow_export_optimizer_previews_and_a_gif(d):
    drawing = _write(d, "web", "web.vnd")
    d.start(drawing, title="web\\.vnd")
    window = _optimizer(d)
    x, y, width, height = d.geometry(window)
    check(width > 400 and height > 250, "the Export Optimizer is too small: %dx%d" % (width, height))
    one = _shot(d, "optimizer-one-preview")
    preview = (x + width // 2, y + 20, width // 2 - 10, height - 70)

    # Two previews, then four: the preview area changes each time.
    d.keys("alt+2")
    two = _shot(d, "optimizer-two-previews")
    check(_signature(d, two, preview) != _signature(d, one, preview), "two previews look like one")
    d.keys("alt+4")
    four = _shot(d, "optimizer-four-previews")
    check(_signature(d, four, preview) != _signature(d, two, preview), "four previews look like two")

    # Zoom in twice.
    d.keys("alt+i", "alt+i")
    zoomed = _shot(d, "optimizer-zoomed-in")
    check(_signature(d, zoomed, preview) != _signature(d, four, preview), "zooming in changed nothing")

    # CompuServe GIF with an optimised palette of 16 colours, typed.
    d.keys("alt+f", "c")
    time.sleep(1.0)
    d.keys("alt+p")
    d.keys("alt+c", "ctrl+a")
    d.type_text("16")
    # The count is taken a second after the typing stops.
    time.sleep(2.0)
    _shot(d, "optimizer-gif-16-colours")

    # Export, through the file dialog.
    target = d.path("home", "web.gif")
    d.keys("alt+e")
    d.wait_window("^Save As$", timeout=30)
    time.sleep(0.5)
    d.keys("ctrl+a")
    d.type_text(target)
    d.keys("Return")
    d.wait_gone("^Save As$")
    # The drawing has image slices: the picture is written cut into the cells
    # of the slicing grid ("web_00.gif" on), with the page and its spacer beside them.
    page = d.path("home", "web.html")
    wait_for("the web page to be written", lambda: os.path.exists(page) and os.path.getsize(page) > 0, timeout=30)
    # The spacer is written just after the page.
    wait_for("the spacer beside the page", lambda: os.path.exists(d.path("home", "shim.gif")), timeout=30)
    cells = sorted(name for name in os.listdir(d.path("home")) if re.match(r"^web_\d+\.gif$", name))
    check(len(cells) > 1, "no slice pictures beside the page: %s" % sorted(os.listdir(d.path("home"))))
    html = open(page, encoding="utf-8").read()
    area = 0
    for cell in cells:
        check(cell in html, "the page does not show %s" % cell)
        described = subprocess.run(["identify", "-format", "%m %w %h %k", d.path("home", cell)], env=d.env,
                                   capture_output=True, text=True, timeout=60).stdout.split()
        check(len(described) == 4, "identify does not read %s: %r" % (cell, described))
        kind, w, h, colours = described[0], int(described[1]), int(described[2]), int(described[3])
        check(kind == "GIF", "%s is %s, not GIF" % (cell, kind))
        check(1 <= colours <= 16, "%s has %d colours, not at most 16" % (cell, colours))
        area += w * h
    # The cells tile the picture: 4 by 3 inches at 96 dpi.
    check(area == 384 * 288, "the cells cover %d pixels, not 384x288" % area)


def flow_export_animation_page(d):
    drawing = _write(d, "animation", "frames.vna")
    d.start(drawing, title="frames\\.vna")
    window = _optimizer(d)
    x, y, width, height = d.geometry(window)
    # The third tab, Animation: walk along the tab strip until the page has changed twice.
    page = (x + 10, y + 40, width // 2 - 20, height // 2)
    shot = _shot(d, "animation-format-page")
    last, changes = _signature(d, shot, page), 0
    for dx in range(20, width // 2, 12):
        d.click(x + dx, y + 31)
        time.sleep(0.3)
        shot = d.picture("export-animation-probe")
        now = _signature(d, shot, page)
        if now != last:
            changes += 1
            last = now
            if changes == 2:
                break
    check(changes == 2, "the Animation tab was not found")
    os.remove(shot)
    _shot(d, "animation-page")


FLOWS = [flow_export_optimizer_previews_and_a_gif, flow_export_animation_page]
