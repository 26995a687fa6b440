"""The desktop's clipboard and other programs' files, with the Edit and File
menus and real keys.

- Cut and paste: the QuickShape tool drags out a rectangle; the pointer
  selects it; Edit > Cut takes it off the page, Ctrl+V brings it back where it
  stood (the positional selection format, read back from the desktop's
  clipboard), Edit > Paste puts a second copy on top of it; Ctrl+Z takes the
  pastes and the cut back.
- Copy and paste every way: a rectangle, and a text, copied with Ctrl+C and
  deleted; Ctrl+V brings it back where it stood, then Paste Special pastes it
  as each of the dialog's choices in turn; Ctrl+Z after each paste empties the
  page again.
- A PDF file written by the flow opens through File > Open as a new untitled
  drawing, with its shapes in their colours; saving asks for a name.
- What a program copied outlives it: with "Clear Clipboard On Exit" off, the
  first program ends and a second one pastes the rectangle (the desktop's
  clipboard manager keeps it meanwhile, as on a person's desktop); with it
  on, the next program finds nothing to paste."""

import importlib.util
import os
import re
import select
import shutil
import subprocess
import sys
import time

from desktop import MAIN_TITLE, FlowFailed, check, stop_process, wait_for
from flows_curves import changed, settle
from flows_files import add_user_registry, end_without_saving
import flows_curves as curves

# The Paste Special choices a drawing object offers, in the dialog's order:
# the program's selection, the metafile picture, the transparent and the
# plain bitmap.
PASTE_SPECIAL_CHOICES = ["selection", "metafile", "transparent-bitmap", "bitmap"]


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("clipboard-" + name)


def until(d, name, holds, what, timeout=20):
    """Pictures of the screen until one shows what holds answers true for: a
    loaded machine repaints late."""
    end = time.monotonic() + timeout
    while True:
        picture = shot(d, name)
        if holds(picture):
            return picture
        if time.monotonic() > end:
            raise FlowFailed(what)


def middle(d):
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2, y + height // 2
    return cx, cy, (cx - 260, cy - 200, 520, 420)


def draw_rectangle(d, cx, cy):
    """A rectangle dragged out with the QuickShape tool, then selected by its edge."""
    left, top, right, bottom = cx - 200, cy - 140, cx - 40, cy - 40
    curves.quickshape(d, (left, top), (right, bottom), "clipboard-rectangle-dragged")
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, (top + bottom) // 2)
    settle(d)
    # Filled with the red at the middle of the Colour pane's square's right
    # edge, so that the pastes' pictures show what they hold; a click on the
    # rectangle gives the drawing the keyboard back.
    x, y, width, _ = d.geometry(d.main)
    d.click(x + width - 66, y + 186)
    settle(d)
    d.click(left, (top + bottom) // 2)
    settle(d)


def type_text(d, cx, cy):
    """Free text typed at a click; the pointer tool then holds it selected."""
    d.menu("&Tools", "Te&xt Tool")
    settle(d)
    d.click(cx - 120, cy - 40)
    settle(d)
    d.type_text("Clipboard")
    settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)


def flow_clipboard_cut_and_paste(d):
    d.start()
    cx, cy, area = middle(d)
    empty = shot(d, "00-empty")
    left, top, bottom = cx - 200, cy - 140, cy - 40
    draw_rectangle(d, cx, cy)
    drawn = until(d, "01-drawn", lambda p: changed(d, empty, p, area) > 20, "no rectangle was drawn")

    # Cut: the page is empty again.
    d.menu("&Edit", "Cu&t")
    until(d, "02-cut", lambda p: changed(d, empty, p, area) < 40, "Cut left the rectangle on the page")

    # Ctrl+V: back where it stood, selected as before.
    d.keys("ctrl+v")
    until(d, "03-pasted", lambda p: changed(d, drawn, p, area) < 40,
          "the pasted rectangle is not where it was cut from")

    # Edit > Paste again: a second copy on top of the first, as one step.
    d.menu("&Edit", "&Paste")
    settle(d)
    curves.edit_menu(d, "04-edit-menu-after-paste", prefix="clipboard-")

    # Undo: the second paste, the first, then the cut.
    for step in range(2):
        d.keys("ctrl+z")
        settle(d)
    until(d, "05-pastes-undone", lambda p: changed(d, empty, p, area) < 40, "undoing both pastes did not empty the page")
    d.keys("ctrl+z")
    until(d, "06-cut-undone", lambda p: changed(d, drawn, p, area) < 40,
          "undoing the cut did not bring the rectangle back")


def paste_every_way(d, kind, make):
    """Makes an object, copies it and deletes it; then pastes it with Ctrl+V
    and with each Paste Special choice, and undoes each paste."""
    d.start()
    cx, cy, area = middle(d)
    name = lambda step: "%s-%s" % (kind, step)
    empty = shot(d, name("00-empty"))
    is_empty = lambda p: changed(d, empty, p, area) < 40
    shows_it = lambda p: changed(d, empty, p, area) > 20
    make(d, cx, cy)
    drawn = until(d, name("01-selected"), shows_it, "no %s was made" % kind)

    # Copied, then deleted: the clipboard holds its own copy.
    d.keys("ctrl+c")
    settle(d)
    d.keys("Delete")
    until(d, name("02-copied-and-deleted"), is_empty, "Delete left the %s on the page" % kind)

    # Ctrl+V: back where it stood, selected; Ctrl+Z: gone again.
    d.keys("ctrl+v")
    until(d, name("03-ctrl-v"), lambda p: changed(d, drawn, p, area) < 40,
          "Ctrl+V did not bring the %s back where it stood" % kind)
    d.keys("ctrl+z")
    until(d, name("04-ctrl-v-undone"), is_empty, "Ctrl+Z did not take the pasted %s away" % kind)

    # Paste Special, each choice in turn (the list has the keyboard).
    for index, choice in enumerate(PASTE_SPECIAL_CHOICES):
        step = "%02d-%s" % (5 + index, choice)
        d.menu("&Edit", "Paste &Special...")
        dialog = d.wait_window("^Paste Special$", timeout=20)
        d.settle(dialog)
        for _ in range(index):
            d.keys("Down")
        d.xdotool("sleep", "0.3")
        d.picture("clipboard-%s-%s-dialog" % (kind, step))
        d.keys("Return")
        d.wait_gone("^Paste Special$")
        until(d, name(step), shows_it, "Paste Special as %s pasted no %s" % (choice, kind))
        d.keys("ctrl+z")
        until(d, name(step + "-undone"), is_empty, "Ctrl+Z did not take the %s pasted as %s away" % (kind, choice))


def flow_clipboard_rectangle_every_way(d):
    paste_every_way(d, "rectangle", draw_rectangle)


def flow_clipboard_text_every_way(d):
    paste_every_way(d, "text", type_text)


# --- a PDF opened as a drawing ---------------------------------------------------

def write_pdf(path):
    """A one-page A4 PDF: a red rectangle, a blue curve, a green triangle and a purple word."""
    content = (b"1 0 0 rg 100 480 250 200 re f\n"
               b"0 0 1 RG 10 w 100 300 m 200 450 300 150 450 300 c S\n"
               b"0 0.6 0 rg 380 560 m 520 560 l 450 720 l h f\n"
               b"0.5 0 0.5 rg BT /F1 72 Tf 100 120 Td (Vectrine) Tj ET\n")
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
               b"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans-Bold >>"]
    data, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    table = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    data += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    with open(path, "wb") as f:
        f.write(data)


def pixels_of(d, picture, colour, box):
    """How many pixels of the box (x, y, width, height) are close to colour."""
    crop = "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1])
    out = subprocess.run(["convert", picture, "-crop", crop, "+repage", "-fuzz", "20%",
                          "-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour,
                          "-format", "%[fx:round(mean*w*h)]", "info:"],
                         env=d.env, capture_output=True, text=True, timeout=60)
    try:
        return int(float(out.stdout.strip()))
    except ValueError:
        return 0


def flow_pdf_opened_through_file_open(d):
    pdf = d.path("home", "shapes.pdf")
    write_pdf(pdf)
    d.start()
    box = d.settle(d.main)
    first = d.active_title()
    d.menu("&File", "&Open...")
    d.wait_window("^Open$", timeout=30)
    d.xdotool("sleep", "0.3")
    d.picture("clipboard-pdf-00-open-dialog")
    d.keys("ctrl+a")
    d.type_text(pdf)
    d.keys("Return")
    d.wait_gone("^Open$", timeout=20)
    # A new drawing, untitled: the file was another program's.
    wait_for("a new drawing", lambda: d.active_title() != first and re.search(MAIN_TITLE, d.active_title()),
             timeout=30)
    title = d.active_title()
    check("pdf" not in title.lower(), "the imported drawing is named for its file: %r" % title)
    shows = lambda p: all(pixels_of(d, p, colour, box) > least
                          for colour, least in (("#ff0000", 200), ("#0000ff", 200), ("#009900", 200), ("#800080", 60)))
    until(d, "pdf-01-opened", shows, "the PDF's red, blue and green shapes and its purple word are not shown")
    # Saving asks for a name rather than writing over the PDF.
    d.keys("ctrl+s")
    d.wait_window("^Save As$", timeout=30)
    d.xdotool("sleep", "0.3")
    d.picture("clipboard-pdf-02-save-asks-for-a-name")
    d.keys("Escape")
    d.wait_gone("^Save As$")
    check(os.path.getsize(pdf) > 0 and open(pdf, "rb").read(5) == b"%PDF-", "the PDF file was changed")


# --- the clipboard after the program ends ----------------------------------------

def read_line(process, what, timeout=30):
    """The next line the process writes, waiting at most timeout seconds."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        raise FlowFailed("timed out waiting for " + what)
    return process.stdout.readline().strip()


def xlib_python():
    """A Python that has the X library module: this one, or the system's, where the distribution installs it."""
    if importlib.util.find_spec("Xlib") is not None:
        return sys.executable
    for candidate in ("/usr/bin/python3", shutil.which("python3")):
        if candidate and subprocess.run([candidate, "-c", "import Xlib"], capture_output=True).returncode == 0:
            return candidate
    raise FlowFailed("no Python with the X library module (python3-xlib) to run the clipboard manager")


def start_clipboard_manager(d):
    manager = subprocess.Popen([xlib_python(), os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                            "clipboard_manager.py")],
                               env=d.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = read_line(manager, "the clipboard manager")
    if line != "ready":
        stop_process(manager)
        raise FlowFailed("the clipboard manager did not start: %r" % line)
    return manager


PREFERENCES = '[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n'
CLEAR_OFF = '"Clear Clipboard On Exit"=dword:00000000'


def flow_clipboard_outlives_the_program(d):
    d.write_user_registry(PREFERENCES + CLEAR_OFF + "\n")
    manager = start_clipboard_manager(d)
    try:
        d.start()
        cx, cy, area = middle(d)
        empty = shot(d, "after-exit-00-empty")
        draw_rectangle(d, cx, cy)
        until(d, "after-exit-01-copied", lambda p: changed(d, empty, p, area) > 20, "no rectangle was drawn")
        d.keys("ctrl+c")
        settle(d)
        end_without_saving(d)
        # The manager took what the program left on the clipboard.
        saved = read_line(manager, "the clipboard manager to be handed the clipboard")
        check(saved.startswith("saved ") and int(saved.split()[1]) > 0,
              "the clipboard manager was handed nothing: %r" % saved)

        # A second program pastes it; this one clears the clipboard as it ends.
        registry = d.user_registry()
        if CLEAR_OFF in registry:
            with open(d.path("registry", "HKCU.reg"), "w") as f:
                f.write(registry.replace(CLEAR_OFF, CLEAR_OFF[:-1] + "1"))
        else:
            add_user_registry(d, PREFERENCES + CLEAR_OFF[:-1] + "1\n")
        d.start()
        cx, cy, area = middle(d)
        empty = shot(d, "after-exit-02-second-program")
        d.keys("ctrl+v")
        until(d, "after-exit-03-pasted", lambda p: changed(d, empty, p, area) > 20,
              "the second program pasted nothing")
        d.keys("ctrl+z")
        until(d, "after-exit-04-undone", lambda p: changed(d, empty, p, area) < 40,
              "Ctrl+Z did not take the paste away")

        # With the setting on, the program empties the clipboard as it ends:
        # what it copied last is gone, and the next one has nothing to paste.
        draw_rectangle(d, cx, cy)
        until(d, "after-exit-05-copied-again", lambda p: changed(d, empty, p, area) > 20, "no rectangle was drawn")
        d.keys("ctrl+c")
        # The program took the clipboard from the manager.
        check(read_line(manager, "the copy to take the clipboard") == "cleared", "the copy did not take the clipboard")
        end_without_saving(d)
        d.start()
        cx, cy, area = middle(d)
        empty = shot(d, "after-exit-06-cleared-on-exit")
        d.keys("ctrl+v")
        d.expect_none("a paste after the clipboard was cleared on exit",
                      lambda: changed(d, empty, shot(d, "after-exit-07-nothing-pasted"), area) > 20, settle=3)
    finally:
        stop_process(manager)


FLOWS = [flow_clipboard_cut_and_paste, flow_clipboard_rectangle_every_way, flow_clipboard_text_every_way,
         flow_pdf_opened_through_file_open, flow_clipboard_outlives_the_program]
