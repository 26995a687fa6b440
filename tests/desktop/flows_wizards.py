"""The curve text, envelope and logo wizards from the Insert menu on a new drawing, driven with real clicks:
the curve text wizard's pages from the first to the curve styles, the text typed, a curve chosen in the
grid, Finish, the new curve text placed by a click, and Ctrl+Z taking it back; the envelope wizard's
text enveloped in a chosen shape and placed the same way; the logo and watermark wizards, with no
wizard files installed, saying so and closing without a change; the border wizard making a page border of a drawn
rectangle; with a test catalogue installed, the logo wizard from a registry category and from a "#" category's
folder of imploded files (previewed, expanded, asked), and the watermark wizard on the page's paper."""

from desktop import check
from flows_clipboard import pixels_of
from flows_curves import changed, settle

# The wizard buttons from the sheet's bottom-right corner (client area): Next
# and Finish share a place, Back stands left of it.
NEXT_OR_FINISH = (-136, -22)
BACK = (-210, -22)


def shot(d, name):
    # The pointer off the drawing; without --sync, which would wait forever when it is there already.
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("wizards-" + name)


def press(d, sheet, button):
    d.click_at(sheet, *button)
    d.xdotool("sleep", "0.5")


def _place_and_undo(d, cx, cy, area, before, name, drag_to=None):
    """Places what the place tool holds by a click at (cx, cy), or by a drag from there to drag_to; one
    Ctrl+Z must take it away."""
    settle(d)
    if drag_to:
        from flows_curves import drag
        drag(d, (cx, cy), drag_to)
    else:
        d.click(cx, cy)
    settle(d)
    placed = shot(d, name + "-placed")
    check(changed(d, before, placed, area) > 200, "nothing was placed in the drawing by the click or drag")
    d.keys("ctrl+z")
    settle(d)
    undone = shot(d, name + "-undone")
    check(changed(d, before, undone, area) < 50, "Ctrl+Z left the placed object in the drawing")


def flow_curve_text_wizard(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 300, cy - 220, 600, 440)
    empty = shot(d, "curve-00-empty")
    d.menu("&Insert", "Curve Te&xt Wizard...")
    sheet = d.wait_window("^Curve Text Wizard$", timeout=20)
    d.settle(sheet)
    shot(d, "curve-01-first")
    press(d, sheet, NEXT_OR_FINISH)
    text_page = shot(d, "curve-02-text")
    # The text box lies right of the side picture, below the page's line.
    d.click_at(sheet, 240, 60)
    d.type_text("Round and round")
    d.xdotool("sleep", "0.3")
    typed = shot(d, "curve-03-typed")
    check(changed(d, text_page, typed) > 50, "the typed text does not show on the text page")
    press(d, sheet, NEXT_OR_FINISH)
    styles = shot(d, "curve-04-styles")
    # The page starts on the arch; the second cell of the grid is a circle.
    d.click_at(sheet, 198, 58)
    d.xdotool("sleep", "0.5")
    chosen = shot(d, "curve-05-circle-chosen")
    check(changed(d, styles, chosen) > 100, "choosing a curve changed neither the grid nor the preview")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Curve Text Wizard$")
    _place_and_undo(d, cx, cy, area, empty, "curve-06")


def flow_envelope_wizard(d):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 300, cy - 220, 600, 440)
    empty = shot(d, "envelope-00-empty")
    d.menu("&Insert", "&Envelope Wizard...")
    sheet = d.wait_window("^Envelope Wizard$", timeout=20)
    d.settle(sheet)
    shot(d, "envelope-01-first")
    press(d, sheet, NEXT_OR_FINISH)
    shot(d, "envelope-02-text")
    d.click_at(sheet, 240, 44)
    d.type_text("WAVE")
    press(d, sheet, NEXT_OR_FINISH)
    shapes = shot(d, "envelope-03-shapes")
    # The first shape of the second column.
    d.click_at(sheet, 200, 55)
    d.xdotool("sleep", "0.5")
    chosen = shot(d, "envelope-04-chosen")
    check(changed(d, shapes, chosen) > 100, "choosing a shape changed neither the grid nor the preview")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Envelope Wizard$")
    _place_and_undo(d, cx, cy, area, empty, "envelope-05")


def _empty_catalogue(d, entry, title, name):
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 300, cy - 220, 600, 440)
    empty = shot(d, name + "-00-empty")
    d.menu("&Insert", entry)
    sheet = d.wait_window("^" + title + "$", timeout=20)
    d.settle(sheet)
    files = shot(d, name + "-01-no-wizards")
    press(d, sheet, NEXT_OR_FINISH)
    last = shot(d, name + "-02-last")
    check(changed(d, files, last) > 100, "Next did not lead from the file page to the last page")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^" + title + "$")
    settle(d)
    after = shot(d, name + "-03-closed")
    check(changed(d, empty, after, area) < 50, "the " + name + " wizard changed the drawing without a design")


def flow_logo_wizard_empty_catalogue(d):
    """No wizard files are installed: the logo wizard says so on its file page, Next leads to its last
    page, and Finish closes it with the drawing unchanged."""
    _empty_catalogue(d, "&Logo...", "Logo Wizard", "logo")


def flow_watermark_wizard_empty_catalogue(d):
    """The watermark wizard likewise: no wizard files, so no design goes on the page's paper."""
    _empty_catalogue(d, "&Watermark...", "Watermark Wizard", "watermark")


def flow_border_wizard_from_selection(d):
    """A rectangle drawn with the QuickShape tool becomes the design of a page border: the type page's
    "Current selection", Next twice, Finish; the border shows round the page, and Ctrl+Z takes it away."""
    from flows_commands import Page
    from flows_curves import quickshape
    d.start()
    settle(d)
    # The page where the drawing's window shows it; the border lies along its edges, outside the margins
    # the page is found by, so the area compared reaches a little past them.
    page = Page(d, shot(d, "border-00-empty"))
    area = page.box(-0.08, -0.06, 1.08, 1.06)
    drawn = quickshape(d, page.at(0.35, 0.28), page.at(0.5, 0.35), "wizards-border-00-rectangle")
    d.menu("&Insert", "Bo&rder Wizard...")
    sheet = d.wait_window("^Border Wizard$", timeout=20)
    d.settle(sheet)
    shot(d, "border-01-type")
    # "Current selection", the second choice on the type page.
    d.click_at(sheet, 190, 115)
    d.xdotool("sleep", "0.3")
    shot(d, "border-02-selection-chosen")
    press(d, sheet, NEXT_OR_FINISH)
    shot(d, "border-03-position")
    press(d, sheet, NEXT_OR_FINISH)
    shot(d, "border-04-style")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Border Wizard$")
    settle(d)
    bordered = shot(d, "border-05-on-page")
    check(changed(d, drawn, bordered, area) > 500, "no border appeared round the page")
    d.keys("ctrl+z")
    settle(d)
    undone = shot(d, "border-06-undone")
    check(changed(d, drawn, undone, area) < changed(d, drawn, bordered, area) // 4,
          "Ctrl+Z left the border on the page")


def _changed_round_the_page(d, before, after, box):
    """How many pixels of the box (x, y, width, height) changed where the first picture shows the grey round
    the page."""
    import subprocess
    crop = "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1])
    grey = "srgb(136,136,136)"
    out = subprocess.run(["convert", "(", before, "-crop", crop, "+repage", "-fuzz", "5%", "-fill", "black", "+opaque",
                          grey, "-fill", "white", "-opaque", grey, ")",
                          "(", before, after, "-crop", crop, "+repage", "-compose", "difference", "-composite",
                          "-threshold", "10%", ")", "-compose", "multiply", "-composite",
                          "-format", "%[fx:round(mean*w*h)]", "info:"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    try:
        return int(float(out.stdout.strip()))
    except ValueError:
        return -1


def _seed_catalogue(d, shared=False):
    """The design wizard files (written by vn_wizard_seed, beside the program, with the program's own
    writer) in the user's catalogue: a logo category "Bold" holding "Plain", the watermark "Faint", and
    the folder of the pictures their questions offer; when shared, also a logo category "#Shared" that
    refers to the seed's folder of imploded wizard files (the stamp)."""
    import os
    import subprocess
    folder = d.path("home", "wizards")
    seed = os.path.join(os.path.dirname(d.program_path), "vn_wizard_seed")
    out = subprocess.run([seed, folder], env=d.env, capture_output=True, text=True, timeout=120)
    check(out.returncode == 0 and "seeded" in out.stdout, "the wizard files were not written: " + out.stderr)

    def windows_path(*parts):
        # As the registry file writes a text: its backslashes doubled.
        return ("C:" + os.path.join(folder, *parts)).replace("/", "\\\\")

    product = "[Software\\Quarn\\Vectrine\\8.0\\"
    folder_category = (product + "Templates\\Logo\\#Shared]\n" + '"URL"=sz:"%s"\n\n' % windows_path("shared")
                       if shared else "")
    d.write_user_registry(product + "Templates\\Logo\\Bold]\n" + '"Plain"=sz:"%s"\n\n' % windows_path("logo.vnd") +
                          folder_category +
                          product + "Templates\\Watermark]\n" + '"Faint"=sz:"%s"\n' % windows_path("watermark.vnd"))
    with open(d.path("registry", "HKLM.reg"), "w") as f:
        f.write("QuarnRegistry 1\n" + product + "Directories]\n" +
                '"TemplateImagesDir"=sz:"%s"\n' % windows_path("images"))


def _start_catalogue_wizard(d, item, title, prefix, shared=False):
    """With the test catalogue installed, a new drawing and the wizard of the Insert menu's item opened:
    answers the view's centre, the area round it, the empty drawing's picture and the sheet."""
    _seed_catalogue(d, shared)
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    area = (cx - 300, cy - 220, 600, 440)
    empty = shot(d, prefix + "-10-empty")
    d.menu("&Insert", item)
    sheet = d.wait_window("^%s$" % title, timeout=20)
    d.settle(sheet)
    return cx, cy, area, empty, sheet


def _type_words(d, sheet, words):
    """Types the words into the text page's first line, over what it holds."""
    d.click_at(sheet, 330, 52)
    d.keys("ctrl+a")
    d.type_text(words)
    d.xdotool("sleep", "0.3")


def flow_logo_wizard_from_catalogue(d):
    """With the test catalogue installed: the logo wizard from its command, the category "Bold", the file
    "Plain", words typed, a picture chosen in the grid, the wizard left to answer the rest, Finish, and the
    logo placed by a drag; one Ctrl+Z takes it away."""
    cx, cy, area, empty, sheet = _start_catalogue_wizard(d, "&Logo...", "Logo Wizard", "logo")
    categories = shot(d, "logo-11-categories")
    press(d, sheet, NEXT_OR_FINISH)
    files = shot(d, "logo-12-files")
    check(changed(d, categories, files) > 100, "Next did not lead from the categories to the files")
    # "Plain", the second entry of the list under "None".
    d.click_at(sheet, 190, 62)
    d.xdotool("sleep", "0.5")
    chosen = shot(d, "logo-13-file-chosen")
    check(changed(d, files, chosen) > 100, "choosing the file changed neither the list nor the preview")
    press(d, sheet, NEXT_OR_FINISH)
    text_page = shot(d, "logo-14-text")
    _type_words(d, sheet, "Acme Works")
    typed = shot(d, "logo-15-typed")
    check(changed(d, text_page, typed) > 50, "the typed words do not show on the text page")
    press(d, sheet, NEXT_OR_FINISH)
    pictures = shot(d, "logo-16-pictures")
    # The second picture of the grid.
    d.click_at(sheet, 347, 70)
    d.xdotool("sleep", "0.5")
    picked = shot(d, "logo-17-picture-chosen")
    check(changed(d, pictures, picked) > 50, "choosing a picture changed nothing on the page")
    press(d, sheet, NEXT_OR_FINISH)
    random_page = shot(d, "logo-18-random")
    # "Yes, let the wizard choose the rest".
    d.click_at(sheet, 175, 70)
    d.xdotool("sleep", "0.3")
    shot(d, "logo-19-random-chosen")
    press(d, sheet, NEXT_OR_FINISH)
    last = shot(d, "logo-20-last")
    check(changed(d, random_page, last) > 100, "Next did not lead on to the last page")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Logo Wizard$")
    _place_and_undo(d, cx - 200, cy - 120, area, empty, "logo-21", drag_to=(cx + 100, cy + 60))


def flow_logo_wizard_from_folder_category(d):
    """A "#" category of the catalogue refers to a folder of imploded wizard files: the logo wizard lists
    it as "Shared" beside "Bold", lists the folder's "Stamp", previews the expanded copy's thumbnail with
    its comment, asks its words, and the logo is placed by a drag; one Ctrl+Z takes it away."""
    cx, cy, area, empty, sheet = _start_catalogue_wizard(d, "&Logo...", "Logo Wizard", "folder", shared=True)
    categories = shot(d, "folder-11-categories")
    # The second button, "Bold", then back to the first, "Shared" ("#" sorts first and is not shown).
    d.click_at(sheet, 170, 70)
    d.xdotool("sleep", "0.3")
    bold = shot(d, "folder-12-bold")
    check(changed(d, categories, bold) > 20, "clicking the second category changed nothing")
    d.click_at(sheet, 170, 48)
    d.xdotool("sleep", "0.3")
    shot(d, "folder-13-shared")
    press(d, sheet, NEXT_OR_FINISH)
    # "Stamp", the list's only entry, comes selected; its preview follows a moment later: the thumbnail
    # of the expanded copy, the stamp's red box (nothing else on the sheet is red).
    d.xdotool("sleep", "1.0")
    previewed = shot(d, "folder-14-previewed")
    check(changed(d, categories, previewed) > 100, "Next did not lead from the categories to the folder's files")
    sheet_box = d.geometry(sheet)
    check(pixels_of(d, categories, "#ff0000", sheet_box) == 0, "the category page already shows red")
    check(pixels_of(d, previewed, "#ff0000", sheet_box) > 10, "the folder's file was not previewed")
    press(d, sheet, NEXT_OR_FINISH)
    text_page = shot(d, "folder-15-text")
    check(changed(d, previewed, text_page) > 100, "Next did not lead from the expanded file to its question")
    _type_words(d, sheet, "Shared Works")
    press(d, sheet, NEXT_OR_FINISH)
    shot(d, "folder-16-last")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Logo Wizard$")
    _place_and_undo(d, cx - 200, cy - 120, area, empty, "folder-17", drag_to=(cx + 100, cy + 60))


def flow_watermark_wizard_on_paper(d):
    """With the test catalogue installed: the watermark wizard's file, its words typed, Finish; the design
    shows on the page, locked on the "Paper" layer, and Ctrl+Z takes it away."""
    cx, cy, area, empty, sheet = _start_catalogue_wizard(d, "&Watermark...", "Watermark Wizard", "watermark")
    files = shot(d, "watermark-11-files")
    d.click_at(sheet, 190, 62)
    d.xdotool("sleep", "0.5")
    shot(d, "watermark-12-file-chosen")
    press(d, sheet, NEXT_OR_FINISH)
    text_page = shot(d, "watermark-13-text")
    check(changed(d, files, text_page) > 100, "Next did not lead from the file to its question")
    _type_words(d, sheet, "DRAFT")
    shot(d, "watermark-14-typed")
    press(d, sheet, NEXT_OR_FINISH)
    shot(d, "watermark-15-last")
    press(d, sheet, NEXT_OR_FINISH)
    d.wait_gone("^Watermark Wizard$")
    settle(d)
    on_paper = shot(d, "watermark-16-on-paper")
    check(changed(d, empty, on_paper, area) > 500, "no watermark showed on the page")
    # Fitted into the margins, its words with it: nothing of it lies on the grey round the page.
    check(_changed_round_the_page(d, empty, on_paper, area) == 0, "the watermark reaches past the page")
    d.keys("ctrl+z")
    settle(d)
    undone = shot(d, "watermark-17-undone")
    check(changed(d, empty, undone, area) < 50, "Ctrl+Z left the watermark on the page")


FLOWS = [flow_curve_text_wizard, flow_envelope_wizard, flow_logo_wizard_empty_catalogue,
         flow_watermark_wizard_empty_catalogue, flow_border_wizard_from_selection,
         flow_logo_wizard_from_catalogue, flow_logo_wizard_from_folder_category, flow_watermark_wizard_on_paper]
