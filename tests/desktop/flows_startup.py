"""The start-up wizard for a user who keeps it on: it shows as the program starts; the samples, which
are not installed, give a tip; starting from scratch opens its browser, whose "Custom Page Setup" closes
the wizard on a new drawing and the drawing's Page Setup, turned to landscape; Ctrl+N shows it again,
its switch is turned off and Close leaves the open drawing alone; the next Ctrl+N makes a drawing
straight away."""

from desktop import MAIN_TITLE, check, wait_for
from flows_curves import settle

WIZARD = "^Startup Wizard$"
# Where the picture buttons stand in the wizard's client area (640 by 332 pixels).
SCRATCH = (470, 127)
SAMPLES = (470, 181)
SWITCH = (10, 321)
CLOSE = (612, 12)


def flow_startup_wizard_at_start_and_from_ctrl_n(d):
    d.write_user_registry("", startup_wizard=True)
    wizard = d.start(title=WIZARD)
    d.xdotool("mousemove", "1", "1")
    settle(d)
    d.picture("startup-01-wizard-at-start")

    # No samples are installed: a tip says so and the wizard stays.
    d.click_at(wizard, *SAMPLES)
    tip = d.wait_window("^Explanation$")
    d.settle(tip)
    d.picture("startup-02-no-samples-tip")
    d.keys("Return")
    d.wait_gone("^Explanation$")
    check(d.windows(WIZARD), "the wizard went with the tip")

    # Starting from scratch: the browser of the installed blank pages, left by its custom page setup.
    d.click_at(wizard, *SCRATCH)
    browser = d.wait_window("^Start From Scratch$", timeout=10)
    d.settle(browser)
    settle(d)
    d.picture("startup-03-scratch-browser")
    d.keys("alt+c")
    d.wait_gone("^Start From Scratch$", timeout=10)
    d.wait_gone(WIZARD, timeout=10)
    setup = d.wait_window("^Page Setup$", timeout=10)
    d.settle(setup)
    wait_for("a drawing open", lambda: "Drawing1" in " ".join(d.titles()), timeout=10)
    settle(d)
    d.picture("startup-04-page-setup")
    d.keys("alt+a")
    settle(d)
    d.picture("startup-05-page-setup-landscape")
    d.keys("Return")
    d.wait_gone("^Page Setup$", timeout=10)
    d.wait_active(MAIN_TITLE)
    settle(d)
    d.picture("startup-06-scratch-drawing-landscape")

    # Ctrl+N shows the wizard again; its switch is turned off and Close leaves the drawing as it was.
    d.keys("ctrl+n")
    wizard = d.wait_window(WIZARD, timeout=10)
    d.settle(wizard)
    d.click_at(wizard, *SWITCH)
    d.xdotool("mousemove", "1", "1")
    settle(d)
    d.picture("startup-07-switch-off")
    d.click_at(wizard, *CLOSE)
    d.wait_gone(WIZARD, timeout=10)
    d.wait_active(MAIN_TITLE)
    check("Drawing2" not in " ".join(d.titles()), "closing the wizard made a drawing: %s" % d.titles())

    # With the switch off, Ctrl+N makes a drawing without the wizard.
    d.keys("ctrl+n")
    wait_for("a second drawing", lambda: "Drawing2" in " ".join(d.titles()), timeout=10)
    check(not d.windows(WIZARD), "the wizard showed although it was switched off")
    settle(d)
    d.picture("startup-08-ctrl-n-without-wizard")


def flow_startup_wizard_scratch_page_type_opens_an_untitled_drawing(d):
    """File > New with the wizard on: starting from scratch, the first installed page type is
    clicked in the browser and opened as an untitled drawing; New again, the browser is cancelled
    back to the wizard, and closing the wizard makes nothing."""
    d.write_user_registry("", startup_wizard=True)
    wizard = d.start(title=WIZARD)
    d.click_at(wizard, *SCRATCH)
    browser = d.wait_window("^Start From Scratch$", timeout=10)
    box = d.settle(browser)
    d.xdotool("mousemove", "1", "1")
    settle(d)
    d.picture("startup-page-type-01-browser")
    # The album, right of the category tree (the template places it at 163, 36 of 526 by 347
    # units); its first poster sits at its top-left corner.
    album = (box[0] + box[2] * 163 // 526, box[1] + box[3] * 36 // 347)
    d.click(album[0] + 8 + 60, album[1] + 8 + 60)
    d.xdotool("mousemove", "1", "1")
    settle(d)
    d.picture("startup-page-type-02-chosen")
    d.keys("Return")
    d.wait_gone("^Start From Scratch$", timeout=10)
    d.wait_gone(WIZARD, timeout=10)
    wait_for("an untitled drawing", lambda: "Drawing1" in " ".join(d.titles()), timeout=10)
    d.wait_active(MAIN_TITLE)
    check(not d.windows("^Page Setup$"), "a page type opened the page setup")
    settle(d)
    d.picture("startup-page-type-03-drawing")

    # New again: the browser cancelled brings the wizard back; closing it makes nothing.
    d.keys("ctrl+n")
    wizard = d.wait_window(WIZARD, timeout=10)
    d.settle(wizard)
    d.click_at(wizard, *SCRATCH)
    browser = d.wait_window("^Start From Scratch$", timeout=10)
    d.settle(browser)
    d.keys("Escape")
    d.wait_gone("^Start From Scratch$", timeout=10)
    check(d.windows(WIZARD), "the wizard went with the cancelled browser")
    d.xdotool("mousemove", "1", "1")
    settle(d)
    d.picture("startup-page-type-04-wizard-again")
    d.click_at(wizard, *CLOSE)
    d.wait_gone(WIZARD, timeout=10)
    check("Drawing2" not in " ".join(d.titles()), "cancelling made a drawing: %s" % d.titles())


FLOWS = [flow_startup_wizard_at_start_and_from_ctrl_n,
         flow_startup_wizard_scratch_page_type_opens_an_untitled_drawing]
