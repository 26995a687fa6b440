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
    d.xdotool("mousemove", "--sync", "600", "880")  # the pointer off the studio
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


FLOWS = [flow_studio_sheds_workspaces_and_dockfile]
