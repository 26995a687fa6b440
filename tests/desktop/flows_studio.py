"""The docked studio as a user meets it, starting with no layout file: the four default sheds (the
fourth collapsed, Line Styles hidden); the Layers tab dragged into the first shed and a splitter
dragged; a shed collapsed and expanded from the studio's context menu; F10 twice; "Line Styles Tab"
with its check mark; a workspace saved, the studio rearranged, the workspace loaded back and the
default brought back by Reset; the arrangement kept in "DockFile" across a quit and a new start; the
panes hidden during print preview and when the last document closes.

What the studio holds is read from the workspace files the program writes (their format is in
libs/README.md); where things are on the screen is read from the pictures: the tab strips of the
sheds end in a dark line along the right edge of the studio's column."""

import glob
import os
import struct
import subprocess

from desktop import FlowFailed, check, wait_for
import flows_pointer as pointer
from flows_pointer import drag, settle

DARK = "808080"    # a strip's bottom line and a splitter's lower edge
LIGHT = "FFFFFF"   # a splitter's upper edge
FACE = "D4D0C8"    # a strip's and an empty pane's face
HEADER = 20        # a tab strip's height
COLUMN = 246       # the width of a shed in the studio's column
# Panes the program may not have yet are left out of the comparisons.
OPTIONAL = {"ColourPane", "FillPane"}


def pixels(d, picture, x, y, w, h):
    """The colours (hex) of a box of a picture, row by row."""
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "txt:-"],
                         env=d.env, capture_output=True, text=True, timeout=60).stdout
    return [line.split("#")[1][:6].upper() for line in out.splitlines()[1:] if "#" in line]


def strips(d, picture):
    """The top of each shed's tab strip in the studio's column, top down."""
    x = d.geometry(d.main)[2] - 3
    column = pixels(d, picture, x, 0, 1, d.geometry(d.main)[3])
    tops = []
    for y, colour in enumerate(column):
        if colour == DARK and y >= HEADER - 1 and column[y - 1] == FACE and column[y - 3] != LIGHT:
            tops.append(y - (HEADER - 1))
    return tops


def shot(d, name):
    # The pointer off the studio; --sync waits long for a move to where the pointer is already.
    if not (d.xdotool("getmouselocation", check=False) or "").startswith("x:600 y:880 "):
        d.xdotool("mousemove", "--sync", "600", "880")
        d.xdotool("sleep", "0.4")
    return d.picture("studio-" + name)


def read_layout(path):
    """The fields of a layout file: each a list of sheds (expanded, [(pane, visible)])."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"QUIDOCK\0", "%s is no layout file" % path)
    at = 20

    def u32():
        nonlocal at
        at += 4
        return struct.unpack_from("<I", data, at - 4)[0]

    def shed():
        nonlocal at
        at += 12
        expanded, count, _ = u32(), u32(), u32()
        panes = []
        for _ in range(count):
            length = struct.unpack_from("<H", data, at)[0]
            name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            at += 2 + 2 * length
            panes.append((name, u32() & 1 == 1))
        return expanded == 1, [p for p in panes if p[0] not in OPTIONAL]

    u32()
    fields = []
    for _ in range(u32()):
        u32(), u32()
        fields.append([shed() for _ in range(u32())])
    return fields


def studio_tabs(d, *item):
    d.menu("&View", "Studio Ta&bs", *item)


def workspace(d, item, title, path):
    """Save or load a workspace through its file dialog."""
    studio_tabs(d, item)
    d.wait_window(title, timeout=30)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone(title)
    settle(d)


def save_workspace(d, name):
    path = d.path("home", name)
    workspace(d, "&Save Workspace...", "^Save As$", path)
    wait_for("the workspace " + name, lambda: os.path.exists(path) and os.path.getsize(path) > 0)
    return path


def right_click_choose(d, x, y, downs):
    """Opens the studio's context menu at x, y and chooses the item downs steps down."""
    before = d.visible()
    d.click(x, y, button=3)
    popup = d.wait_new_window(before, timeout=5)
    d.settle(popup)
    d.keys(*(["Down"] * downs), "Return")
    settle(d)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def flow_studio_sheds_workspaces_and_dockfile(d):
    d.start()
    settle(d)
    width = d.geometry(d.main)[2]
    shed_left = width - COLUMN

    # 1. No layout file: the default layout, its fourth shed collapsed at the bottom.
    picture = shot(d, "01-default")
    tops = strips(d, picture)
    check(len(tops) == 4, "the studio shows %d sheds, not 4: %s" % (len(tops), tops))
    check(tops[3] >= d.geometry(d.main)[3] - HEADER - 2, "the fourth shed is not collapsed: %s" % tops)
    default = save_workspace(d, "default.wtb")
    sheds = read_layout(default)[0]
    check([[p for p, _ in panes] for _, panes in sheds] ==
          [["LinePane", "OpacityPane"], ["BrushPane", "StylesPane", "GalleryPane"],
           ["LayersPane", "NavigatorPane", "TransformPane", "AlignPane"], ["PressurePane", "LineStylePane"]],
          "the default sheds hold %s" % sheds)
    check([e for e, _ in sheds] == [True, True, True, False], "only the fourth shed is collapsed: %s" % sheds)
    check(dict(sheds[3][1])["LineStylePane"] is False, "Line Styles shows in the default layout")

    # 2. The Layers tab (in front of the third shed) dragged into the first shed.
    drag(d, (shed_left + 12, tops[2] + HEADER // 2), (shed_left + 120, tops[0] + 120), steps=8)
    settle(d)
    picture = shot(d, "02-layers-in-first-shed")
    sheds = read_layout(save_workspace(d, "moved.wtb"))[0]
    check(sheds[0][1][-1][0] == "LayersPane", "the Layers tab is not in the first shed: %s" % sheds)
    tops = strips(d, picture)
    # The splitter under the first shed, 60 pixels down.
    splitter = tops[1] - 2
    drag(d, (shed_left + 120, splitter), (shed_left + 120, splitter + 60), steps=6)
    settle(d)
    moved = strips(d, shot(d, "03-splitter-dragged"))
    check(abs(moved[1] - (tops[1] + 60)) <= 2, "the splitter did not move the second shed: %s -> %s" % (tops, moved))
    tops = moved

    # 3. The second shed collapsed from the studio's context menu, then expanded again.
    right_click_choose(d, width - 40, tops[1] + HEADER // 2, 1)
    collapsed = strips(d, shot(d, "04-shed-collapsed"))
    check(collapsed[2] - collapsed[1] <= HEADER + 6, "the second shed did not collapse: %s" % collapsed)
    right_click_choose(d, width - 40, collapsed[1] + HEADER // 2, 1)
    expanded = strips(d, shot(d, "05-shed-expanded"))
    check(expanded[2] - expanded[1] > HEADER + 40, "the second shed did not expand: %s" % expanded)

    # 4. F10 hides the studio's tabs and shows them again.
    d.keys("F10")
    settle(d)
    picture = shot(d, "06-f10-hidden")
    middle = pixels(d, picture, width - 120, 450, 1, 1)[0]
    check(middle != FACE, "F10 left the studio showing (%s under its middle)" % middle)
    d.keys("F10")
    settle(d)
    check(len(strips(d, shot(d, "07-f10-shown"))) == 4, "a second F10 did not bring the studio back")

    # 5. "Line Styles Tab" shows the pane, and its item a check mark.
    studio_tabs(d, "&Line Styles Tab")
    settle(d)
    before = d.visible()
    d.keys("alt+v")
    popup = d.wait_new_window(before, timeout=5)
    d.settle(popup)
    d.keys("b")
    d.xdotool("sleep", "0.8")
    d.picture("studio-08-line-styles-checked")
    d.keys("Escape", "Escape", "Escape")
    settle(d)
    mine = save_workspace(d, "mine.wtb")
    check(dict(read_layout(mine)[0][3][1])["LineStylePane"] is True, "Line Styles Tab did not show the pane")

    # 6. Rearranged (the Layers tab hidden), then the saved workspace loaded back.
    studio_tabs(d, "La&yers Tab")
    settle(d)
    shot(d, "09-layers-hidden")
    workspace(d, "L&oad Workspace...", "^Open$", mine)
    shot(d, "10-workspace-loaded")
    check(read_file(save_workspace(d, "restored.wtb")) == read_file(mine), "Load Workspace did not restore it")

    # 7. Reset gives the default.
    studio_tabs(d, "&Reset Workspace")
    settle(d)
    shot(d, "11-reset")
    check(read_file(save_workspace(d, "reset.wtb")) == read_file(default), "Reset Workspace did not give the default")

    # 8. Rearranged again and the program quit: the arrangement comes back from "DockFile".
    tops = strips(d, shot(d, "12-before-rearranging"))
    drag(d, (shed_left + 12, tops[2] + HEADER // 2), (shed_left + 120, tops[0] + 120), steps=8)
    settle(d)
    kept = read_file(save_workspace(d, "before-quit.wtb"))
    d.menu("&File", "E&xit")
    check(d.wait_exit(timeout=30) == 0, "the program did not end cleanly")
    dockfiles = glob.glob(d.path("data", "**", "*.wtb"), recursive=True)
    check(len(dockfiles) == 1, "no single layout file in the user's area: %s" % dockfiles)
    check(read_file(dockfiles[0]) == kept, "the layout file is not the arrangement at the quit")
    d.start()
    settle(d)
    shot(d, "13-started-again")
    check(read_file(save_workspace(d, "after-restart.wtb")) == kept, "the arrangement did not come back")

    # 9. Print preview hides the panes; closing it shows them again.
    d.menu("&File", "Print Pre&view")
    settle(d)
    picture = shot(d, "14-print-preview")
    check(not strips(d, picture), "the studio shows during print preview")
    d.menu("&File", "Print Pre&view")
    settle(d)
    check(len(strips(d, shot(d, "15-preview-closed"))) == 4, "the studio did not come back after print preview")

    # 10. Closing the last document hides the panes.
    d.menu("&File", "&Close")
    settle(d)
    picture = shot(d, "16-last-document-closed")
    check(not strips(d, picture), "the studio still shows with no document open")
    check(pixels(d, picture, width - 120, 450, 1, 1)[0] != FACE, "the studio's column still shows")


# The tabs of the default sheds, left to right, that this flow brings to the front.
TABS = [(0, 0, "colour"), (0, 1, "line"), (1, 1, "swatches"), (2, 0, "layers"), (2, 1, "navigator"),
        (2, 2, "transform"), (2, 3, "align")]
RED = "C82828"
# The red box's fill with the hue turned to 270 degrees, its saturation and lightness kept.
PURPLE = (120, 40, 200)
NUDGE = 7200


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))


def close_to(colour, wanted, slack=8):
    return all(abs(a - b) <= slack for a, b in zip(colour, wanted))


def tab_spans(d, picture, top):
    """The tabs (left, right) of the strip whose top is top, across the studio's column: a row just
    inside the tabs' upper edge, where each tab ends in its dark right edge."""
    left = d.geometry(d.main)[2] - COLUMN
    row = pixels(d, picture, left, top + 3, COLUMN, 1)
    spans, start = [], None
    for x, colour in enumerate(row):
        if colour == FACE:
            start = None
        elif start is None:
            start = x
        if colour == DARK and start is not None:
            spans.append((left + start, left + x))
            start = None
    return spans


def front_tab(d, picture, top):
    """Which tab of the strip is in front: its face is the window colour."""
    for i, (left, right) in enumerate(tab_spans(d, picture, top)):
        if pixels(d, picture, (left + right) // 2, top + 3, 1, 1)[0] == LIGHT:
            return i
    return None


def open_drawing(d, drawing):
    """Opened as a user does: the Open dialog, the file's name typed in."""
    for attempt in range(3):
        # A loaded machine can lose a key: try again after Escape.
        try:
            d.keys("ctrl+o")
            d.wait_window("^Open$", timeout=20)
            break
        except FlowFailed:
            if attempt == 2:
                raise
            d.keys("Escape", "Escape")
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")  # a late key of the menu may have reached the name box
    d.type_text(os.path.basename(drawing))  # the dialog starts in the home folder
    d.keys("Return")
    d.wait_gone("^Open$")


def saved_rows(d, drawing, holds, what):
    """Saves the drawing (Ctrl+S) and waits until the file reads back with holds(rows) true."""
    d.keys("ctrl+s")
    try:
        return wait_for(what, lambda: (lambda rows: rows if holds(rows) else None)(pointer.dump(d, drawing)),
                        timeout=20, every=0.5)
    except FlowFailed:
        raise FlowFailed("%s: the saved drawing holds %s" % (what, pointer.dump(d, drawing)))


def flow_studio_colour_fills_selection(d):
    """On a drawing: the red box selected and nudged, a hue picked on the Colour pane's wheel fills it,
    and Ctrl+Z takes exactly that step back (the nudge stays). Then each tab of the issue in front."""
    helper = pointer._helper(d)
    if not os.path.exists(helper):
        raise FlowFailed("the drawing helper is not built: " + helper)
    drawing = d.path("home", "studio.vnd")
    made = subprocess.run([helper, "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    original = {tuple(row[:4]): [int(v) for v in row[4:]] for row in pointer.dump(d, drawing)}
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Nudge Distance"=dword:%08x\n' % NUDGE)
    d.start()
    open_drawing(d, drawing)
    wait_for("the drawing's red box", lambda: pointer.boxes(d, d.picture("studio-20-opening"), "#" + RED),
             timeout=20, every=0.5)
    settle(d)
    first = shot(d, "21-drawing")
    red = pointer.one(d, first, "#" + RED, "red box")
    tops = strips(d, first)
    check(len(tops) == 4, "the studio shows %d sheds, not 4: %s" % (len(tops), tops))
    check(front_tab(d, first, tops[0]) == 0, "the Colour tab is not in front of the first shed")

    # 1. The red box selected and nudged right: a step before the colour's.
    d.click(*pointer.centre(red))
    settle(d)
    d.keys("Right")

    def nudged_box():
        found = pointer.boxes(d, shot(d, "22-selected-nudged"), "#" + RED)
        return found and found[0][0] > red[0] + 5 and found[0]
    nudged = wait_for("the red box nudged right", nudged_box, timeout=15, every=0.3)
    check(abs(nudged[1] - red[1]) <= 1, "the nudge moved the box up or down: %s -> %s" % (red, nudged))

    # 2. On the Colour pane's wheel the hue straight below the centre (270 degrees): the ring's run of
    #    violet in the pane's middle column, below the square of the red's saturation and lightness.
    picture = shot(d, "23-colour-selection-shown")
    x = d.geometry(d.main)[2] - COLUMN // 2
    column = pixels(d, picture, x, tops[0] + HEADER, 1, tops[1] - tops[0] - HEADER)
    violet = [y for y, colour in enumerate(column) if close_to(rgb(colour), (128, 0, 255), 12)]
    check(violet, "no violet under the Colour pane's wheel in the column x = %d (%s)" % (x, picture))
    y = tops[0] + HEADER + (violet[0] + violet[-1]) // 2
    d.click(x, y)

    def purple_box():
        shown = shot(d, "24-hue-picked")
        colour = rgb(pointer.pixel(d, shown, *pointer.centre(nudged)))
        return close_to(colour, PURPLE) and not pointer.boxes(d, shown, "#" + RED) and colour
    wait_for("the box filled with the picked colour", purple_box, timeout=15, every=0.3)

    # The file holds the new fill on that box; nothing else changed.
    def one_purple(rows):
        changed = [row for row in rows if tuple(row[:4]) not in original]
        return (len(rows) == len(original) and len(changed) == 1 and close_to(rgb(changed[0][3]), PURPLE, 2)
                and int(changed[0][4]) > original[tuple(changed[0][:3]) + (RED,)][0])
    saved_rows(d, drawing, one_purple, "the picked fill saved on the nudged box")

    # 3. Ctrl+Z: the box red again and still nudged.
    d.keys("ctrl+z")

    def red_again():
        found = pointer.boxes(d, shot(d, "25-undone"), "#" + RED)
        return found and found[0]
    back = wait_for("the red box back after Ctrl+Z", red_again, timeout=15, every=0.3)
    check(pointer.near(back[:2], nudged[:2], 1), "Ctrl+Z took more than the colour: %s -> %s" % (nudged, back))
    shot(d, "26-after-undo")

    def nudged_red(rows):
        changed = {tuple(row[:4]): [int(v) for v in row[4:]] for row in rows if tuple(row[:4]) in original}
        moved = [key for key in changed if changed[key] != original[key]]
        return len(rows) == len(original) and len(changed) == len(original) and [key[3] for key in moved] == [RED]
    saved_rows(d, drawing, nudged_red, "the red fill saved back, the nudge kept")

    # 4. Each tab of the studio's panes in front once, the red box still selected.
    for shed, index, name in TABS:
        picture = shot(d, "27-tab-%s-front" % name)
        spans = tab_spans(d, picture, tops[shed])
        check(len(spans) > index, "the strip of shed %d shows %d tabs: %s" % (shed + 1, len(spans), spans))
        if front_tab(d, picture, tops[shed]) != index:
            d.click((spans[index][0] + spans[index][1]) // 2, tops[shed] + HEADER // 2)
            wait_for("the %s tab in front" % name,
                     lambda: front_tab(d, shot(d, "27-tab-%s-front" % name), tops[shed]) == index,
                     timeout=15, every=0.3)
        if name == "line":
            # The pointer resting on the flat cap button: its tip shows.
            before = d.visible()
            d.xdotool("mousemove", "--sync", str(d.geometry(d.main)[2] - COLUMN + 55), str(tops[shed] + HEADER + 75))
            d.wait_new_window(before, timeout=15)
            d.picture("studio-28-line-cap-tip")
        if name == "transform":
            # The pane shows the selection once in front: text in its X and Y boxes.
            left = d.geometry(d.main)[2] - COLUMN
            wait_for("the Transform pane showing the selected box",
                     lambda: sum(1 for colour in pixels(d, shot(d, "27-tab-transform-front"), left + 66,
                                                        tops[shed] + HEADER + 8, 50, 40)
                                 if max(rgb(colour)) < 0x60) > 20, timeout=15, every=0.3)


FLOWS = [flow_studio_sheds_workspaces_and_dockfile, flow_studio_colour_fills_selection]
