"""The story editor reached the way a user reaches it: a text is typed on the page, the pointer
double-clicks it and the "Edit Text" window opens on its words; typing there and the window's OK
put the longer words on the page in one step that one Ctrl+Z takes back. Ctrl+E opens the window
on the selected text too, and Escape closes it leaving the page as it was."""

from desktop import check
from flows_commands import Page, settle
from flows_curves import changed
import flows_curves as curves
from flows_textdialogs import _black
from flows_toolbars import Screen

# The height of the window's bar, over its text.
BAR_HEIGHT = 27


def _shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.4")
    return d.picture("storyeditor-" + name)


def _ok_button(d, picture, editor):
    """The middle of the bar's OK button, found by its green tick."""
    screen = Screen(d, picture)
    left, top, width, _ = d.geometry(editor)
    green = [(x, y) for y in range(top, top + BAR_HEIGHT) for x in range(left, left + width)
             for r, g, b in [screen.at(x, y)] if g > 110 and r < 90 and b < 90]
    check(green, "the editor's bar shows no OK button")
    return (sum(x for x, _ in green) // len(green), sum(y for _, y in green) // len(green))


def _double_click(d, x, y):
    d.xdotool("mousemove", "--sync", str(x), str(y))
    d.xdotool("click", "--repeat", "2", "--delay", "80", "1")


def flow_story_editor_from_a_double_click(d):
    d.start()
    settle(d)
    empty = _shot(d, "00-empty")
    page = Page(d, empty)
    area = page.box(0.05, 0.2, 0.9, 0.75)

    def until_changed(before, name, what, least=20):
        return curves.until_changed(d, _shot, before, name, what, area, least)

    curves.typed_text(d, page.at(0.15, 0.42), "Story", settle)
    typed = until_changed(empty, "01-typed", "typing the text")

    # The pointer's double click on the words opens the editor on them.
    _double_click(d, *page.at(0.17, 0.42))
    editor = d.wait_window("^Edit Text$", timeout=15)
    d.settle(editor)
    d.picture("storyeditor-02-opened")
    d.keys("End")
    d.type_text(" edited")
    d.settle(editor)
    typed_in = d.picture("storyeditor-03-typed-in")
    d.click(*_ok_button(d, typed_in, editor))
    d.wait_gone("^Edit Text$")
    settle(d)
    longer = until_changed(typed, "04-edited", "the editor's OK", least=100)
    check(_black(d, longer, area) > _black(d, typed, area) + 50, "the text on the page did not grow longer in black")

    d.keys("ctrl+z")
    settle(d)
    back = until_changed(longer, "05-undone", "undoing the edit", least=100)
    check(_black(d, back, area) < _black(d, longer, area) - 50, "Ctrl+Z did not take the typed words off the page")

    # Ctrl+E on the selected text opens it again; Escape leaves the words as they are.
    d.keys("ctrl+e")
    editor = d.wait_window("^Edit Text$", timeout=15)
    d.settle(editor)
    d.type_text("never")
    d.picture("storyeditor-06-ctrl-e")
    d.keys("Escape")
    d.wait_gone("^Edit Text$")
    settle(d)
    kept = _shot(d, "07-cancelled")
    check(changed(d, kept, back, area) < changed(d, kept, longer, area),
          "Escape in the editor changed the words on the page")


FLOWS = [flow_story_editor_from_a_double_click]
