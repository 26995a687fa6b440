"""File > Export for CAD/CAM on a real drawing: the file dialog titled "Export as...", a name ending in
.dxf, and the DXF file read back by ezdxf (the Debian package's python): the drawing's layer and one
closed polyline for each of the first page's boxes."""

import os
import subprocess

from desktop import check, wait_for
from flows_pointer import settle
from flows_view import start_with_pages_drawing

READ = """import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
print(' '.join(sorted(l.dxf.name for l in d.layers)))
print(sum(1 for e in d.modelspace() if e.dxftype() == 'POLYLINE' and e.is_closed))
"""


def flow_cadexport_dxf_read_by_ezdxf(d):
    start_with_pages_drawing(d)
    d.menu("&File", "Export &for CAD/CAM...")
    dialog = d.wait_window("^Export as\\.\\.\\.$", timeout=20)
    d.settle(dialog)
    d.xdotool("sleep", "0.5")
    d.picture("cadexport-01-dialog")
    d.keys("ctrl+a")
    d.type_text(d.path("home", "pages.dxf"))
    d.keys("Return")
    d.wait_gone("^Export as\\.\\.\\.$")
    settle(d)
    target = d.path("home", "pages.dxf")
    wait_for("the DXF file", lambda: os.path.exists(target), timeout=20, every=0.5)
    out = subprocess.run(["/usr/bin/python3", "-c", READ, target], env=d.env, capture_output=True, text=True,
                         timeout=60)
    check(out.returncode == 0, "ezdxf did not read the file: " + out.stderr)
    layers, closed = out.stdout.split("\n")[:2]
    d.picture("cadexport-02-exported")
    check("0" in layers.split(), "the file has no layer 0: " + layers)
    check(int(closed) >= 6, "the file holds %s closed polylines, not one for each box of the page" % closed)
    check(d.running(), "the program ended after the export")


FLOWS = [flow_cadexport_dxf_read_by_ezdxf]
