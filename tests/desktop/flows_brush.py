"""The paintbrush's context toolbar with the brush preview.

Choosing the paintbrush puts the preview on the context toolbar: a black
sample stroke of the default brush, on (not greyed) because the defaults
have a brush. A stroke painted on the page leaves it showing."""

import subprocess

from desktop import check


def dark_pixels(d, picture, box):
    """How many pixels of the box (x, y, width, height) are nearly black."""
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-fx", "(r+g+b)<0.6 ? 1 : 0",
                          "-format", "%[fx:mean*w*h]", "info:"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    try:
        return int(round(float(out.stdout.strip() or "0")))
    except ValueError:
        return 0


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")  # the pointer off the toolbars
    d.xdotool("sleep", "0.5")
    return d.picture("brush-" + name)


def flow_paintbrush_brush_preview(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    # The context toolbar: the row below the standard and view bars.
    bar = (0, 62, 700, 40)
    plain = dark_pixels(d, shot(d, "01-pointer"), bar)

    d.menu("&Tools", "Paint&brush Tool")
    d.settle(d.main)
    brush = dark_pixels(d, shot(d, "02-paintbrush"), bar)
    # A band about 100 x 18 pixels; greyed it would not be dark.
    check(brush > plain + 1000, "the brush preview shows no black sample (%d dark pixels, %d before)" % (brush, plain))

    cx, cy = x + width // 2, y + height // 2
    d.xdotool("mousemove", "--sync", str(cx - 150), str(cy))
    d.xdotool("mousedown", "1")
    for i in range(1, 16):
        d.xdotool("mousemove", "--sync", str(cx - 150 + 20 * i), str(cy + (i % 4) * 6))
    d.xdotool("sleep", "0.1")
    d.xdotool("mouseup", "1")
    d.settle(d.main)
    after = dark_pixels(d, shot(d, "03-stroke-painted"), bar)
    check(after > plain + 1000, "the brush preview went after painting (%d dark pixels)" % after)


FLOWS = [flow_paintbrush_brush_preview]
