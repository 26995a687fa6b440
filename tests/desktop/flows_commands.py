"""A drawing built only through the attribute and shape menus, the Swatches tab and the
tools' own drags: a rectangle gets a linear fill from the Swatches tab's gradients and
its editor (Format > Fill...), a transparency (Format > Transparency...), a drop shadow
(Format > Filter Effects...) and an outside contour (Tools > Create Contour...); the
paintbrush paints a stroke; typed text goes onto a curve (Arrange > Curve Text); a
second rectangle gets an envelope (Arrange > Envelope); two squares are blended
(Arrange > Blend...). Each step changes the page and leaves a picture; then Ctrl+Z
walks back to the empty page (the undo levels raised from their default of eight in
the preferences, as a user would)."""

from desktop import FlowFailed, check
from flows_curves import changed, drag, stroke
import flows_curves as curves
import flows_studio as studio
from flows_pointer import boxes


def shot(d, name):
    # The pointer off the drawing and the studio, without --sync (it may be there already).
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("commands-" + name)


def edit_menu(d, name):
    return curves.edit_menu(d, name, prefix="commands-")


def settle(d):
    d.settle(d.main)
    d.xdotool("sleep", "0.4")


def dialog(d, menu, title, picture, *inputs, prepare=None):
    """Opens a dialog from a menu path, takes its picture, types into it (keys, or text after "=")
    and waits for it to go. A loaded machine can lose the menu's keys, or the drag that prepare
    does (a selection the command needs): both are done again."""
    for attempt in range(3):
        if prepare:
            prepare()
        d.menu(*menu)
        try:
            d.wait_window("^%s$" % title, timeout=15)
            break
        except FlowFailed:
            if attempt == 2:
                raise
            d.keys("Escape", "Escape")
    d.wait_active("^%s$" % title)
    d.xdotool("sleep", "0.3")
    d.picture("commands-" + picture)
    for entry in inputs:
        if entry.startswith("="):
            d.type_text(entry[1:])
        else:
            d.keys(entry)
    d.wait_gone("^%s$" % title, timeout=20)


class Page:
    """The page as it shows in the drawing's window when the program starts: its box on
    the screen found by its white, and points on it in fractions of its size."""

    def __init__(self, d, picture):
        found = [box for box in boxes(d, picture, "#FFFFFF") if box[2] > 150 and box[3] > 200]
        check(found, "no page on screen")
        self.x, self.y, self.w, self.h = found[0]

    def at(self, fx, fy):
        return (self.x + int(self.w * fx), self.y + int(self.h * fy))

    def box(self, fx0, fy0, fx1, fy1):
        (x0, y0), (x1, y1) = self.at(fx0, fy0), self.at(fx1, fy1)
        return (x0, y0, x1 - x0, y1 - y0)


def flow_commands_build_and_undo(d):
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Undo Ordering Level"=dword:00000040\n')
    d.start()
    settle(d)
    empty = shot(d, "00-empty")
    page = Page(d, empty)
    whole = (page.x, page.y, page.w, page.h)
    pictures = [empty]

    def step(name, what, box=whole, least=20, again=None):
        """Waits for the page to change within box and keeps the picture. A loaded machine shows a
        change late, and can lose a drag or keys that came before a tool or menu was ready: again,
        when given, does the action once more when nothing changed."""
        for attempt in range(3 if again else 1):
            if attempt:
                again()
                settle(d)
            for _ in range(6):
                picture = shot(d, name)
                if changed(d, pictures[-1], picture, box) > least:
                    pictures.append(picture)
                    return picture
                d.xdotool("sleep", "0.5")
        raise FlowFailed("nothing changed on screen after " + what)

    def shape(box):
        """A rectangle dragged out with the QuickShape tool over box."""
        curves.quickshape(d, box[:2], (box[0] + box[2], box[1] + box[3]), "commands-rectangle-dragged")

    # The studio's second shed (Brushes, Swatches, Effects, Gallery), found by its tab strip.
    main_x, main_y, main_w, _ = d.geometry(d.main)
    shed_left = main_x + main_w - studio.COLUMN
    tops = studio.strips(d, empty)
    check(len(tops) >= 2, "the studio's sheds are not where they start: %s" % tops)
    shed_top = main_y + tops[1]

    def gradient_swatch():
        """Clicks the Swatches tab, its gradients button and the first gradient (after the none swatch)."""
        d.click(shed_left + 92, shed_top + 10)
        settle(d)
        d.click(shed_left + 186, shed_top + 37)
        settle(d)
        d.click(shed_left + 34, shed_top + 66)

    # 1. A rectangle given the gradient gallery's linear fill, shown in its editor.
    a = page.box(0.1, 0.06, 0.45, 0.24)
    shape(a)
    step("01-rectangle", "the QuickShape drag", again=lambda: shape(a))
    gradient_swatch()
    settle(d)
    step("03-linear-fill", "the gradient swatch", a, again=gradient_swatch)
    dialog(d, ("F&ormat", "&Fill..."), "Gradient Fill Editor", "04-gradient-editor", "Return")
    settle(d)

    # 2. Half transparent.
    dialog(d, ("F&ormat", "&Transparency..."), "Transparency Editor", "05-transparency-dialog", "ctrl+a", "=50", "Return")
    settle(d)
    step("05-transparency-half", "the transparency", a)

    # 3. A drop shadow.
    dialog(d, ("F&ormat", "Filter &Effects..."), "Filter Effects", "06-filter-effects", "space", "Return")
    settle(d)
    step("07-drop-shadow", "the drop shadow")

    # 4. An outside contour round it.
    dialog(d, ("&Tools", "Create Conto&ur..."), "Create Contour", "08-contour-dialog", "Return")
    settle(d)
    step("09-contour", "the contour")

    # 5. A paintbrush stroke across the page's top right.
    wave = [page.at(0.55 + 0.02 * i, 0.08 + 0.05 * (i % 3)) for i in range(18)]

    def brush():
        d.menu("&Tools", "Paint&brush Tool")
        settle(d)
        stroke(d, wave)
        settle(d)
    brush()
    step("10-brush-stroke", "the brush stroke", again=brush)

    # 6. Text typed on the page, then fitted to a curve.
    def text():
        d.menu("&Tools", "Te&xt Tool")
        settle(d)
        d.click(*page.at(0.15, 0.42))
        settle(d)
        d.type_text("Vectrine")
        settle(d)
    text()
    step("11-text", "typing the text", again=text)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.keys("Escape")
    d.click(*page.at(0.2, 0.42))
    settle(d)
    selected = shot(d, "12-text-selected")
    # A preset path down the Curve Text menu (past Fit and Straighten): an arch or an oval,
    # whether or not the keys stop on the disabled Straighten.
    def curve_text():
        d.menu("&Arrange", "Curve Te&xt")
        d.keys("Down", "Down", "Down", "Down", "Return")
        settle(d)
    curve_text()
    pictures.append(selected)
    step("13-text-on-curve", "putting the text on a curve", least=200, again=curve_text)

    # 7. A second rectangle with a predefined envelope.
    b = page.box(0.6, 0.38, 0.9, 0.52)
    shape(b)
    step("14-second-rectangle", "the second rectangle", again=lambda: shape(b))

    def envelope():
        d.menu("&Arrange", "&Envelope")
        d.keys("Down", "Down", "Down", "Down", "Down", "Down", "Return")
        settle(d)
    envelope()
    step("15-envelope", "the envelope", b, again=envelope)

    # 8. A small and a larger square, blended in four steps.
    c = page.box(0.1, 0.66, 0.2, 0.74)
    e = page.box(0.75, 0.82, 0.9, 0.92)
    for n, box in enumerate((c, e)):
        shape(box)
        step("16-square-%d" % (n + 1), "a square", again=lambda: shape(box))
    def marquee():
        d.menu("&Tools", "&Pointer Tool")
        settle(d)
        drag(d, page.at(0.04, 0.62), page.at(0.96, 0.96))
        settle(d)
    dialog(d, ("&Arrange", "Blen&d..."), "Blend", "17-blend-dialog", "ctrl+a", "=4", "Return", prepare=marquee)
    settle(d)
    step("18-blend", "the blend")

    # 9. Undo, one press at a time, back to the empty page.
    picture, still = pictures[-1], 0
    for i in range(40):
        if changed(d, empty, picture, whole) < 40:
            break
        d.keys("ctrl+z")
        settle(d)
        now = shot(d, "19-undo-%02d" % (i + 1))
        still = still + 1 if changed(d, picture, now, whole) == 0 else 0
        picture = now
        if still == 3:
            edit_menu(d, "20-edit-menu-stuck")
            raise FlowFailed("undo stopped before the empty page")
    check(changed(d, empty, picture, whole) < 40, "undo did not return to the empty page")
    edit_menu(d, "20-edit-menu-after-undo")

FLOWS = [flow_commands_build_and_undo]
