"""The Browse command: the open-documents browser opens at the user's documents folder (the home
here), shows its drawing and PDF as thumbnails filled in the background, then as rows of details,
and a double-click on the drawing's thumbnail opens it."""

from desktop import wait_for
from flows_browser import count_pixels, hand_pdf
from flows_curves import drag, settle
from flows_files import save_as


def flow_browse_shows_thumbnails_and_details_and_opens_a_drawing(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    d.menu("&Tools", "&QuickShape Tool")
    settle(d)
    drag(d, (cx - 150, cy - 100), (cx + 150, cy + 100))
    settle(d)
    save_as(d, d.path("home", "boxes.vnd"))
    hand_pdf(d.path("home", "page.pdf"))
    d.menu("&File", "&Close")
    settle(d)
    wait_for("the drawing closed", lambda: not any("boxes" in t for t in d.titles()), timeout=10)

    d.menu("&File", "&Browse...")
    dialog = d.wait_window("^Open Saved Work$", timeout=30)
    box = d.settle(dialog)
    d.xdotool("mousemove", "1", "1")
    # The album: right of the folder tree, below the heading links (the
    # dialog's template places it at 163, 36 of 526 by 347 units).
    album = (box[0] + box[2] * 163 // 526, box[1] + box[3] * 36 // 347, box[2] * 356 // 526, box[3] * 283 // 347)
    red = "r>0.8 && g<0.3 && b<0.3"
    # The PDF's red square drawn in its thumbnail once the thread has read it.
    wait_for("the PDF's thumbnail in the album", lambda: count_pixels(
        d, d.picture("browser-browse-01-thumbnails"), album, red) > 200, timeout=20)

    d.keys("alt+d")
    settle(d)
    d.xdotool("mousemove", "1", "1")
    # Rows of text: no red square any more.
    wait_for("the details view", lambda: count_pixels(
        d, d.picture("browser-browse-02-details"), album, red) < 50, timeout=10)
    d.keys("alt+t")
    settle(d)
    d.xdotool("mousemove", "1", "1")
    d.picture("browser-browse-03-thumbnails-again")

    # The drawing sorts first: its poster is the album's first.
    first = (album[0] + 8 + 60, album[1] + 8 + 60)
    d.xdotool("mousemove", "--sync", str(first[0]), str(first[1]))
    d.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    d.wait_gone("^Open Saved Work$", timeout=20)
    wait_for("the drawing open", lambda: any("boxes" in t for t in d.titles()), timeout=20)
    settle(d)
    d.picture("browser-browse-04-opened")


FLOWS = [flow_browse_shows_thumbnails_and_details_and_opens_a_drawing]
