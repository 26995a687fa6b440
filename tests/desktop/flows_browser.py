"""Opening documents: File > Open shows the selected drawing's stored thumbnail and a PDF's first
page in the dialog's preview pane before anything is opened."""

import os
import subprocess

from desktop import check, wait_for
from flows_curves import changed, drag, settle
from flows_files import save_as


def hand_pdf(path):
    """One page with a red square filling most of it."""
    content = b"1 0 0 rg 10 10 80 80 re f"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def count_pixels(d, picture, box, test):
    """How many pixels of the box (x, y, width, height) pass the test (an ImageMagick -fx expression)."""
    crop = "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1])
    out = subprocess.run(["convert", picture, "-crop", crop, "+repage", "-fx", test + " ? 1 : 0",
                          "-format", "%[fx:mean*w*h]", "info:"], env=d.env, capture_output=True, text=True,
                         timeout=60)
    try:
        return int(float(out.stdout.strip()))
    except ValueError:
        return 0


def flow_open_previews_a_drawing_and_a_pdf(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    # A rectangle, so that the thumbnail shows something.
    d.menu("&Tools", "&QuickShape Tool")
    settle(d)
    drag(d, (cx - 150, cy - 100), (cx + 150, cy + 100))
    settle(d)
    drawing = d.path("home", "boxes.vnd")
    save_as(d, drawing)
    hand_pdf(d.path("home", "page.pdf"))

    d.keys("ctrl+o")
    dialog = d.wait_window("^Open$", timeout=30)
    d.settle(dialog)
    d.xdotool("mousemove", "1", "1")
    nothing = d.picture("browser-open-00-nothing-selected")
    box = d.geometry(dialog)

    def preview(name, row, what):
        # A click on the file's row of the list (sorted by name) selects it,
        # as typing its name does not.
        d.click(box[0] + 156, box[1] + 69 + 18 * row)
        d.xdotool("mousemove", "1", "1")
        shots = []
        # The preview follows half a second after the selection settles.
        def shown():
            shots.append(d.picture(name))
            return changed(d, nothing, shots[-1], box) > 500
        wait_for(what, shown, timeout=10)
        return shots[-1]

    # The preview pane, below the file list at the left of the program's own strip.
    pane = (box[0] + 12, box[1] + 422, 135, 135)
    red = "r>0.8 && g<0.3 && b<0.3"
    preview("browser-open-01-drawing-preview", 0, "the drawing selected")
    # The page's frame and the rectangle's outline in the drawing's thumbnail.
    wait_for("the drawing's thumbnail in the preview", lambda: count_pixels(
        d, d.picture("browser-open-01-drawing-preview"), pane, "intensity<0.95") > 100, timeout=10)
    preview("browser-open-02-pdf-preview", 1, "the PDF selected")
    # The page's red square fills most of the preview pane.
    wait_for("the PDF's red square in the preview", lambda: count_pixels(
        d, d.picture("browser-open-02-pdf-preview"), pane, red) > 4000, timeout=10)
    d.keys("Escape")
    d.wait_gone("^Open$")


FLOWS = [flow_open_previews_a_drawing_and_a_pdf]
