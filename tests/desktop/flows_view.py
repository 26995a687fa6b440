"""The drawing view's own flows on a real drawing: the toolbars' pictures, Go to page, a page inserted
from the Page Manager and taken back, a stroke off the page
taken back and done again, print preview opened and closed, and printing from the
File menu into a PDF file.

The drawing is pointer_drawing's (see flows_pointer.py): two spreads, the red, green,
blue and magenta boxes on the first, one brown box on the second."""

import os
import re
import subprocess

from desktop import FlowFailed, check, wait_for
from flows_pointer import BROWN, GREEN, RED, _helper, boxes, centre, changed, drag, one, settle


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")  # the pointer off the drawing
    return d.picture("view-" + name)


def open_drawing(d, drawing):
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
    d.type_text(os.path.basename(drawing))
    d.keys("Return")
    d.wait_gone("^Open$")
    wait_for("the drawing's red box", lambda: boxes(d, d.picture("view-00-opening"), RED), timeout=20, every=0.5)
    settle(d)


def go_to_page(d, text):
    d.menu("&View", "&Go to Page...")
    d.wait_window("^Page Manager$", timeout=15)
    d.xdotool("sleep", "0.5")
    # The combo takes the keyboard first: its text is the page to show.
    d.keys("ctrl+a")
    d.type_text(text)
    d.keys("Return")
    d.wait_gone("^Page Manager$")
    settle(d)


def page_edge(d, picture, x, y):
    """The first x right of (x, y) on that row whose pixel is not white; -1 when none."""
    out = subprocess.run(["convert", picture, "-crop", "%dx1+%d+%d" % (1280 - x, x, y), "-depth", "8", "txt:-"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    for line in out.stdout.splitlines():
        m = re.match(r"(\d+),\d+: .*#([0-9A-Fa-f]{6})", line)
        if m and m.group(2).upper() != "FFFFFF":
            return x + int(m.group(1))
    return -1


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


def start_with_pages_drawing(d):
    """Writes the two-page drawing, starts the program and opens it."""
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", "pages.vnd")
    made = subprocess.run([_helper(d), "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    d.start()
    # The studio's tabs hidden (F10): the drawing's window gets the whole width these steps measure on.
    d.keys("F10")
    open_drawing(d, drawing)


def flow_view_pages_redo_preview_and_print(d):
    start_with_pages_drawing(d)

    # 1. The first page shows; the second page's brown box does not.
    first = shot(d, "01-opened")
    red = one(d, first, RED, "red box")
    check(not boxes(d, first, BROWN), "the second page's box shows on the first page")
    # The toolbars' buttons show pictures: the standard bar along the top and
    # the drawing bar standing in a column on the left.
    check(dark_pixels(d, first, (0, 25, 660, 20)) > 150, "the standard toolbar shows no pictures")
    check(dark_pixels(d, first, (0, 100, 24, 380)) > 60, "the drawing toolbar shows no pictures on the left")

    # 2. Go to page 2 (typed as a number): the brown box shows, the first page's boxes do not.
    go_to_page(d, "2")
    picture = shot(d, "02-go-to-page-2")
    check(boxes(d, picture, BROWN), "Go to page 2 did not show the second page")
    check(not boxes(d, picture, RED), "the first page still shows after Go to page 2")

    # 3. Back by the page's name.
    go_to_page(d, "Page 1")
    picture = shot(d, "03-go-to-page-1")
    check(boxes(d, picture, RED) and not boxes(d, picture, BROWN), "Go to Page 1 did not come back")

    # 3a. View > Pages... opens the Page Manager on its Insert tab: one page after the
    # first; OK shows the new blank page. Ctrl+Z takes it away: page 2 is the brown
    # box's page again.
    d.menu("&View", "P&ages...")
    d.wait_window("^Page Manager$", timeout=15)
    d.xdotool("sleep", "0.5")
    d.picture("view-03a-insert-tab")
    d.keys("Return")
    d.wait_gone("^Page Manager$")
    settle(d)
    inserted = shot(d, "03b-inserted-page")
    check(not boxes(d, inserted, RED) and not boxes(d, inserted, BROWN), "the inserted blank page is not shown")
    d.keys("ctrl+z")
    settle(d)
    go_to_page(d, "2")
    check(boxes(d, shot(d, "03c-insert-undone"), BROWN), "Ctrl+Z did not take the inserted page away")
    go_to_page(d, "Page 1")
    picture = shot(d, "03d-back-to-page-1")
    check(boxes(d, picture, RED), "Go to Page 1 did not come back after the insertion")

    # 4. A pencil stroke on the pasteboard right of the page; Ctrl+Z takes it away and
    # Ctrl+Y brings it back on screen.
    # The page's right edge: the first pixel that is not white on a row below the
    # red box, where no box lies.
    red = one(d, picture, RED, "red box")
    y0 = red[1] + red[3] + 25
    edge = page_edge(d, picture, red[0] + red[2] // 2, y0)
    x0 = edge + 25
    area = (x0 - 8, y0 - 30, 80, 60)
    check(edge > 0 and x0 + 70 < 1280, "no pasteboard right of the page to draw on: edge %d" % edge)
    plain = dark_pixels(d, picture, area)
    d.menu("&Tools", "Pen&cil Tool")
    settle(d)
    drag(d, (x0, y0), (x0 + 60, y0 + 20), steps=12)
    settle(d)
    stroked = shot(d, "04-pencil-off-page")
    drawn = dark_pixels(d, stroked, area)
    check(drawn > plain + 20, "the pencil stroke off the page does not show (%d -> %d dark pixels)" % (plain, drawn))
    d.keys("ctrl+z")
    settle(d)
    undone = dark_pixels(d, shot(d, "05-undo-stroke"), area)
    check(undone <= plain + 5, "Ctrl+Z left the stroke on screen (%d dark pixels, %d before)" % (undone, plain))
    d.keys("ctrl+y")
    settle(d)
    redone = dark_pixels(d, shot(d, "06-redo-stroke"), area)
    check(redone > plain + 20, "Ctrl+Y did not show the stroke again (%d dark pixels, %d drawn)" % (redone, drawn))
    d.menu("&Tools", "&Pointer Tool")
    settle(d)

    # 5. Print preview: the sheet in place of the drawing, the page's boxes on it at
    # the preview's own scale; the same menu item closes it again.
    before = shot(d, "07-before-preview")
    red = one(d, before, RED, "red box")
    d.menu("&File", "Print Pre&view")
    settle(d)
    preview = shot(d, "08-print-preview")
    shown = one(d, preview, RED, "red box in the preview")
    check(changed(d, preview, before, *centre(red), size=40) > 50 or shown[2] != red[2],
          "the print preview looks like the drawing view")
    d.menu("&File", "Print Pre&view")
    settle(d)
    back = one(d, shot(d, "09-preview-closed"), RED, "red box after the preview")
    check(abs(back[2] - red[2]) <= 2, "closing the preview did not bring the drawing view back: %s -> %s" % (red, back))

    # 6. Print from the menu: the print sheet, then the file the PDF device writes.
    d.keys("ctrl+p")
    d.wait_window("^Print$", timeout=15)
    d.xdotool("sleep", "0.5")
    d.picture("view-10-print-sheet")
    d.keys("Return")
    # The dialog proposes the drawing's name with the PDF extension: Return takes it.
    dialog = d.wait_window("^Print to File$", timeout=15)
    for attempt in range(3):
        d.settle(dialog)
        d.xdotool("sleep", "1.0")
        d.picture("view-11-print-to-file")
        d.keys("Return")
        try:
            d.wait_gone("^Print to File$", timeout=8)
            break
        except FlowFailed:
            if attempt == 2:
                raise
    # The job's file, once pdfinfo reads it whole.
    def printed_pages():
        printed = d.path("home", "pages.pdf")
        if not os.path.exists(printed):
            return None
        out = subprocess.run(["pdfinfo", printed], env=d.env, capture_output=True, text=True, timeout=30)
        pages = re.search(r"Pages:\s+(\d+)", out.stdout)
        return ("pages.pdf", int(pages.group(1))) if out.returncode == 0 and pages else None
    try:
        name, pages = wait_for("the printed file", printed_pages, timeout=40, every=1.0)
    except FlowFailed:
        raise FlowFailed("no printed file; the home folder holds: %s" % os.listdir(d.path("home")))
    settle(d)
    d.picture("view-12-printed")
    check(pages == 2, "the printed file %s has %d pages, not one per page of the drawing" % (name, pages))
    check(d.running(), "the program ended after printing")


FLOWS = [flow_view_pages_redo_preview_and_print]
