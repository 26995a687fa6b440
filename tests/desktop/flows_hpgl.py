"""File > Export for CAD/CAM as a plotter file: a name ending in .plt brings the "Export HPGL" sheet of
the plotter plug-in, loaded only now; the Pens page with pen 2's width changed, the Page page with page 2 and the page centre as origin, OK: the
file exists and hp2xx reads it. A second export cancelled in the sheet writes nothing."""

import os
import re
import subprocess

from desktop import check, wait_for
from flows_pointer import settle
from flows_view import start_with_pages_drawing


def plug_in_loaded(d):
    """Whether the running program has mapped the plotter plug-in."""
    try:
        with open("/proc/%d/maps" % d.program.pid) as maps:
            return "libQuarnHPGLImportExportU" in maps.read()
    except OSError:
        return False


def export_as(d, name):
    d.menu("&File", "Export &for CAD/CAM...")
    d.wait_window("^Export as\\.\\.\\.$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(d.path("home", name))
    d.keys("Return")
    d.wait_gone("^Export as\\.\\.\\.$")
    sheet = d.wait_window("^Export HPGL$", timeout=20)
    d.settle(sheet)
    d.xdotool("sleep", "0.5")
    return sheet


def flow_hpgl_export_a_page_read_by_hp2xx(d):
    start_with_pages_drawing(d)
    check(not plug_in_loaded(d), "the plotter plug-in was loaded before the first export")
    target = d.path("home", "pages.plt")
    sheet = export_as(d, "pages.plt")
    check(plug_in_loaded(d), "the plotter plug-in was not loaded by the export")
    d.picture("hpgl-01-pens")
    # Pen 2 chosen in the list, its width typed.
    d.keys("Down")
    settle(d)
    d.keys("Tab", "Tab")
    d.keys("ctrl+a")
    d.type_text("0.5")
    d.keys("Tab")
    settle(d)
    d.picture("hpgl-02-pen-2-wider")
    # The Page page: the sheet's second tab.
    d.click_at(sheet, 88, 24)
    settle(d)
    # Page 2 (the brown box's) and the page's centre as the plotter's origin.
    d.click_at(sheet, 133, 79)
    settle(d)
    d.keys("Down", "Return")
    settle(d)
    d.click_at(sheet, 266, 71)
    settle(d)
    d.picture("hpgl-03-page")
    d.keys("Return")
    d.wait_gone("^Export HPGL$", timeout=20)
    wait_for("the plotter file", lambda: os.path.exists(target) and os.path.getsize(target) > 0, timeout=20,
             every=0.5)
    with open(target, "rb") as f:
        text = f.read().decode("ascii", "replace")
    check(text.startswith("IN;"), "the file does not start with IN;: " + text[:40])
    check(re.search(r"PW0\.50?,2;", text), "pen 2's width is not in the file's header: " + text[:300])
    check("SP8;" in text and "SP3;" not in text, "the file does not hold page 2's brown box alone")
    check(re.search(r"P[AD]-\d", text), "no move left of or below the page's centre: the origin is not the centre")
    png = d.path("home", "pages-hp2xx.png")
    out = subprocess.run(["hp2xx", "-q", "-m", "png", "-f", png, target], capture_output=True, text=True,
                         timeout=60)
    check(out.returncode == 0 and os.path.exists(png), "hp2xx did not read the file: " + out.stderr)

    # Cancelled in the sheet: nothing is written.
    cancelled = d.path("home", "cancelled.plt")
    export_as(d, "cancelled.plt")
    d.keys("Escape")
    d.wait_gone("^Export HPGL$", timeout=20)
    settle(d)
    check(not os.path.exists(cancelled), "a cancelled export wrote a file")
    check(d.running(), "the program ended after the export")


FLOWS = [flow_hpgl_export_a_page_read_by_hp2xx]
