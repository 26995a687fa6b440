"""The page and view menus on a real drawing: View > Page's Last, First, Previous and
Next Page, the Zoom submenu's fixed percentages, the sheet turned to landscape and
back to portrait, and Help's check for an update, which says no service is set up.

The drawing is pointer_drawing's (see flows_pointer.py): two spreads, the red, green,
blue and magenta boxes on the first, one brown box on the second."""

from desktop import check, wait_for
from flows_pointer import BROWN, MAGENTA, RED, boxes, one, settle
from flows_view import page_edge, start_with_pages_drawing


def shot(d, name):
    # The pointer off the drawing; without --sync, which would wait forever when it is there already.
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("pages-" + name)


def flow_pages_first_last_zoom_orientation_and_update_check(d):
    start_with_pages_drawing(d)

    # 1. Last Page shows the brown box's page, First Page the red box's again;
    # Previous and Next step between them.
    steps = [("&Last Page", "01-last-page", BROWN), ("&First Page", "02-first-page", RED),
             ("&Next Page", "03-next-page", BROWN), ("&Previous Page", "04-previous-page", RED)]
    for item, name, colour in steps:
        d.menu("&View", "Page Na&vigation", item)
        settle(d)
        picture = shot(d, name)
        other = RED if colour == BROWN else BROWN
        check(boxes(d, picture, colour) and not boxes(d, picture, other), "View > Page Navigation > %s showed the wrong page" % item)

    # 2. Zoom to 200% and then 50% (about the window's middle): the magenta box is four
    # times as wide at the first.
    d.menu("&View", "&Zoom", "&200%")
    settle(d)
    large = one(d, shot(d, "05-zoom-200"), MAGENTA, "magenta box at 200%")
    d.menu("&View", "&Zoom", "&50%")
    settle(d)
    small = one(d, shot(d, "06-zoom-50"), MAGENTA, "magenta box at 50%")
    check(abs(large[2] - 4 * small[2]) <= 4, "200%% and 50%% do not differ fourfold: %s and %s" % (large, small))

    # 3. Landscape makes the sheet wider than high, Portrait turns it back. The page is
    # measured on the row through the red box's middle: its right edge moves.
    d.menu("&View", "Page Na&vigation", "Lan&dscape")
    settle(d)
    wide = shot(d, "07-landscape")
    red = one(d, wide, RED, "red box on the landscape sheet")
    row = red[1] + red[3] // 2
    wide_edge = page_edge(d, wide, red[0] + red[2] + 4, row)
    d.menu("&View", "Page Na&vigation", "P&ortrait")
    settle(d)
    tall = shot(d, "08-portrait")
    red = one(d, tall, RED, "red box on the portrait sheet")
    tall_edge = page_edge(d, tall, red[0] + red[2] + 4, red[1] + red[3] // 2)
    check(wide_edge != tall_edge, "Landscape and Portrait show the same sheet (edge at %d)" % wide_edge)

    # 4. Help > Check for Update from Web: the message says no update service is set
    # up; OK closes it and the program stays.
    d.menu("&Help", "&Check for Update from Web")
    box = wait_for("the update message", lambda: [w for w in d.visible() if d.title(w).startswith("VECTRINE")] or None,
                   timeout=15, every=0.3)
    d.settle(box[0])
    d.picture("pages-09-update-check")
    d.keys("Return")
    settle(d)
    check(d.running(), "the program ended after the update check")


FLOWS = [flow_pages_first_last_zoom_orientation_and_update_check]
