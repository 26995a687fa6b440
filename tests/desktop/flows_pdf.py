"""PDF publishing: File > Publish as PDF with a user password, the settings sheet and the file
dialog worked with the keyboard; qpdf reports the file encrypted and it opens only with the
password."""

import os
import shutil
import subprocess

from desktop import check, wait_for

PASSWORD = "Open-5e1b"


def flow_publish_as_pdf_with_a_user_password(d):
    d.start()
    d.keys("ctrl+n")
    d.menu("&File", "P&ublish as PDF...")
    d.wait_window("^PDF Settings$")
    # The compatibility list has the focus; the next stop is the user password's switch, and the
    # password's edit follows the fifteen switches.
    d.keys("Tab")
    d.keys("space")
    for _ in range(15):
        d.keys("Tab")
    d.type_text(PASSWORD)
    d.picture("pdf-publish-settings")
    d.keys("Return")
    d.wait_gone("^PDF Settings$")
    d.wait_window("^Publish to PDF$", timeout=30)
    path = d.path("home", "published.pdf")
    d.keys("ctrl+a")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone("^Publish to PDF$")
    wait_for("the PDF to be written", lambda: os.path.exists(path) and os.path.getsize(path) > 0, timeout=30)
    if shutil.which("qpdf"):
        shown = subprocess.run(["qpdf", "--show-encryption", "--password=" + PASSWORD, path],
                               capture_output=True, text=True, timeout=30).stdout
        check("User password = " + PASSWORD in shown or "R = 3" in shown,
              "qpdf does not report the file encrypted: " + shown)
        refused = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True, timeout=30)
        check(refused.returncode != 0, "the file opens without its password")
    d.picture("pdf-published")


FLOWS = [flow_publish_as_pdf_with_a_user_password]
