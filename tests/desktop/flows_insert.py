"""Insert > Picture > From File on a new drawing: a PNG chosen in the open dialog is placed by a click at
its own size and shows in the drawing; Ctrl+Z takes it away again."""

import subprocess

from desktop import check
from flows_pointer import boxes, settle

ORANGE = "#F08C14"


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")
    return d.picture("insert-" + name)


def flow_insert_picture_from_file(d):
    png = d.path("home", "inserted.png")
    subprocess.run(["convert", "-size", "60x40", "xc:" + ORANGE, png], env=d.env, check=True, timeout=30)
    d.start()
    settle(d)
    d.menu("&Insert", "&Picture", "&From File...")
    d.wait_window("^Insert Picture$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(png)
    d.keys("Return")
    d.wait_gone("^Insert Picture$")
    settle(d)
    d.click(400, 400)
    settle(d)
    placed = boxes(d, shot(d, "01-placed"), ORANGE)
    check(len(placed) == 1, "the picture does not show once in the drawing: %s" % placed)
    d.keys("ctrl+z")
    settle(d)
    check(not boxes(d, shot(d, "02-undone"), ORANGE), "Ctrl+Z left the picture in the drawing")


FLOWS = [flow_insert_picture_from_file]
