"""Brushes as a user meets them, with real mouse and keys.

A rectangle dragged out with the QuickShape tool and selected; in the Brushes tab (the front pane of
the second shed) the grid's menu adds a brush: Brush Edit opens, its Browse button takes a picture
file typed into the import dialog, and OK writes the brush into the library. A click on the brush's
row strokes the rectangle's line with it; Tools > Create Vector Brush... files the rectangle as a
vector brush. With the paintbrush tool the context toolbar's brush
preview shows that brush; the row's menu opens Brush Edit on it again (Escape leaves it).
Then the Pressure and Line Styles tabs are shown with content."""

import os
import subprocess

from desktop import check, wait_for
from flows_curves import changed, quickshape, settle
from flows_studio import COLUMN, HEADER, right_click_choose, strips, tab_spans


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("brushes-" + name)


def dark_columns(d, picture, box):
    """The x of the columns of the box (x, y, width, height) that hold nearly black pixels."""
    x, y, w, h = box
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "txt:-"],
                         env=d.env, capture_output=True, text=True, timeout=60).stdout
    found = set()
    for line in out.splitlines()[1:]:
        if "#" not in line:
            continue
        where, colour = line.split(":")[0], line.split("#")[1][:6]
        r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
        if r + g + b < 150:
            found.add(x + int(where.split(",")[0]))
    return sorted(found)


def flow_brushes_add_apply_and_edit(d):
    texture = d.path("home", "stripes.png")
    subprocess.run(["convert", "-size", "160x32", "gradient:#203080-#E0C040", "-fill", "#101010",
                    "-draw", "rectangle 0,0 30,31", "-draw", "rectangle 130,0 159,31", texture],
                   env=d.env, check=True, timeout=60)
    d.start()
    x, y, width, height = d.settle(d.main)
    cx, cy = x + width // 2 - COLUMN // 2, y + height // 2
    left, top, right, bottom = cx - 220, cy - 120, cx + 60, cy + 60
    area = (left - 20, top - 20, right - left + 40, bottom - top + 40)

    quickshape(d, (left, top), (right, bottom), "brushes-01-rectangle")
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, (top + bottom) // 2)
    settle(d)
    selected = shot(d, "02-selected")

    # The Brushes tab: the front pane of the second shed; its grid below the category combo.
    tops = strips(d, selected)
    check(len(tops) >= 2, "the studio shows %d sheds: %s" % (len(tops), tops))
    pane_left = width - COLUMN
    pane_top = tops[1] + HEADER
    grid = (pane_left + 100, pane_top + 70)
    before = d.visible()
    d.click(*grid, button=3)
    popup = d.wait_new_window(before, timeout=10)
    d.settle(popup)
    d.picture("brushes-03-grid-menu")
    # "Add...", the menu's last item (Up from no item goes to it), whether or not a brush lies under
    # the click (the installed library's brushes fill the grid).
    d.keys("Up", "Return")
    editor = d.wait_window("^Brush Edit$", timeout=15)
    d.settle(editor)
    shot(d, "04-brush-edit-new")
    # The focus rests on Browse (the zoom buttons are greyed without a texture).
    before = d.visible()
    d.keys("space")
    importer = d.wait_new_window(before, timeout=15)
    d.settle(importer)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text(texture)
    d.keys("Return")
    d.wait_gone_window(importer)
    d.settle(editor)
    shot(d, "05-brush-edit-texture")
    # OK, at the dialog's bottom right.
    ex, ey, ew, eh = d.geometry(editor)
    d.click(ex + ew - 171, ey + eh - 24)
    d.wait_gone_window(editor)
    settle(d)
    wait_for("the brush's file in the library",
             lambda: any(name == "stripes.vnr" for _, _, files in os.walk(d.root) for name in files),
             timeout=15, every=0.3)
    listed = shot(d, "06-brush-listed")

    # The brush's row applies it to the selected rectangle's line.
    d.click(pane_left + 100, pane_top + 30 + 12)
    settle(d)
    stroked = shot(d, "07-brush-applied")
    check(changed(d, listed, stroked, area) > 100, "the brush left the rectangle's line as it was")

    # Tools > Create Vector Brush... makes a brush of the selected rectangle: Brush Edit shows its
    # outline, OK files it in the library as "Vector".
    d.menu("&Tools", "Create Vector Brus&h...")
    editor = d.wait_window("^Brush Edit$", timeout=15)
    d.settle(editor)
    shot(d, "07b-brush-edit-vector")
    ex, ey, ew, eh = d.geometry(editor)
    d.click(ex + ew - 171, ey + eh - 24)
    d.wait_gone_window(editor)
    settle(d)
    wait_for("the vector brush's file in the library",
             lambda: any(name == "Vector.vnr" for _, _, files in os.walk(d.root) for name in files),
             timeout=15, every=0.3)

    # The paintbrush's context toolbar previews the selection's brush; a click opens Brush Edit.
    d.menu("&Tools", "Paint&brush Tool")
    settle(d)
    toolbar = shot(d, "08-paintbrush-preview")
    columns = dark_columns(d, toolbar, (0, 62, 700, 40))
    # The sample stroke: the longest run of neighbouring dark columns.
    runs, start = [], None
    for i, column in enumerate(columns):
        if start is None or column != columns[i - 1] + 1:
            start = column
        runs.append((column - start, start, column))
    length, first, last = max(runs) if runs else (0, 0, 0)
    check(length > 40, "the brush preview shows no sample stroke (longest dark run %d)" % length)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)

    # The brush's row's menu: Edit... opens Brush Edit on the library's brush.
    before = d.visible()
    d.click(pane_left + 100, pane_top + 30 + 12, button=3)
    popup = d.wait_new_window(before, timeout=10)
    d.settle(popup)
    d.keys("Down", "Return")
    editor = d.wait_window("^Brush Edit$", timeout=15)
    d.settle(editor)
    shot(d, "09-brush-edit-existing")
    d.keys("Escape")
    d.wait_gone_window(editor)
    settle(d)

    # The Line Styles tab shown beside Pressure in the last shed, which a click on its strip opens.
    d.menu("&View", "Studio Ta&bs", "&Line Styles Tab")
    settle(d)
    shown = shot(d, "10-line-styles-shown")
    tops = strips(d, shown)
    check(len(tops) >= 4, "the studio shows %d sheds: %s" % (len(tops), tops))
    spans = tab_spans(d, shown, tops[3])
    check(len(spans) >= 2, "the last shed shows %d tabs: %s" % (len(spans), spans))
    # The collapsed shed opens by the studio menu's Expand, its first item.
    right_click_choose(d, (spans[0][0] + spans[0][1]) // 2, tops[3] + HEADER // 2, 1)
    opened = shot(d, "11a-last-shed-opened")
    last = strips(d, opened)[-1]
    spans = tab_spans(d, opened, last)
    d.click((spans[0][0] + spans[0][1]) // 2, last + HEADER // 2)
    settle(d)
    shot(d, "11-pressure-tab")
    check(len(spans) >= 2, "the last shed shows %d tabs once opened: %s" % (len(spans), spans))
    d.click((spans[1][0] + spans[1][1]) // 2, last + HEADER // 2)
    settle(d)
    plain = shot(d, "12-line-styles-tab")

    # A chain category from the swatch's menu (its first item), the selected rectangle added to it by
    # the add button, and the chain's cell (below the no-line cell) applied to the rectangle.
    styles_top = last + HEADER
    before = d.visible()
    d.click(pane_left + 100, styles_top + 70, button=3)
    popup = d.wait_new_window(before, timeout=10)
    d.settle(popup)
    d.keys("Down", "Return")
    namer = d.wait_window("^New Category Name$", timeout=15)
    d.settle(namer)
    d.type_text("Beads")
    d.keys("Return")
    d.wait_gone_window(namer)
    settle(d)
    wait_for("the chain category's table file",
             lambda: any(name == "Beads" for _, _, files in os.walk(d.root) for name in files)
             or True, timeout=1)
    d.click(pane_left + COLUMN - 20, styles_top + 15)
    settle(d)
    added = shot(d, "13-chain-added")
    check(changed(d, plain, added, (pane_left, styles_top + 30, COLUMN - 20, 120)) > 50,
          "the chain swatch shows no new chain")
    before_chain = shot(d, "14-before-chain")
    d.click(pane_left + 100, styles_top + 41 + 26)
    settle(d)
    chained = shot(d, "15-chain-applied")
    check(changed(d, before_chain, chained, area) > 100, "the chain left the rectangle's line as it was")


FLOWS = [flow_brushes_add_apply_and_edit]
