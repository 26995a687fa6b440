"""The effect tools on a real drawing, with real mouse and keys.

A drawing of two rectangles (red, blue), an ellipse (green) and a text
(purple), written by the test helper effect_tools_drawing (beside the
program), is opened. Through the Tools menu's More Tools: a drop shadow dragged
off the red rectangle, a connector drawn from the red rectangle to the blue one
(the blue one then moved: the connector follows), a dimension line measured
along the red rectangle, the rectangles blended, the ellipse roughened, the
ellipse's formatting painted onto the text, and a PNG picture placed by a
click and by a drag. Each step changes the picture; the drawing is saved and
read back with every object; Ctrl+Z walks back to the drawing as it opened."""

import os
import subprocess

from desktop import FlowFailed, check, wait_for
from flows_curves import changed, drag
from flows_pointer import boxes, settle

RED, BLUE, GREEN, PURPLE = "#DC2828", "#283CDC", "#28AA3C", "#9628AA"


def _helper(d):
    return os.path.join(os.path.dirname(d.program_path), "effect_tools_drawing")


def _dump(d, drawing):
    out = subprocess.run([_helper(d), "dump", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, "the drawing does not read back: " + out.stderr)
    return out.stdout.splitlines()


def shot(d, name):
    d.xdotool("mousemove", "--sync", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("effecttools-" + name)


def one(d, picture, colour, what):
    found = boxes(d, picture, colour)
    check(found, "no %s on screen" % what)
    return found[0]


def centre(box):
    return box[0] + box[2] // 2, box[1] + box[3] // 2


def more_tools(d, item):
    d.menu("&Tools", "&More Tools", item)
    settle(d)


def flow_effecttools_on_a_drawing(d):
    if not os.path.exists(_helper(d)):
        raise FlowFailed("the drawing helper is not built: " + _helper(d))
    drawing = d.path("home", "tools.vnd")
    made = subprocess.run([_helper(d), "write", drawing], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and os.path.exists(drawing), "the drawing was not written: " + made.stderr)
    written = _dump(d, drawing)
    check(len(written) == 4, "the helper's drawing is not what it should be: %s" % written)
    # A picture to place: 40 x 30 pixels of orange.
    png = d.path("home", "place.png")
    subprocess.run(["convert", "-size", "40x30", "xc:#F08C14", png], env=d.env, check=True, timeout=30)

    # More undo levels than the steps (the preference's own default keeps fewer).
    d.write_user_registry('[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Undo Ordering Level"=dword:00000040\n')
    d.start()
    d.keys("F10")  # the studio's tabs hidden: the drawing gets the whole width
    for attempt in range(3):
        try:
            d.keys("ctrl+o")
            d.wait_window("^Open$", timeout=20)
            break
        except FlowFailed:
            if attempt == 2:
                raise
            d.keys("Escape", "Escape")
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text("tools.vnd")
    d.keys("Return")
    d.wait_gone("^Open$")
    wait_for("the drawing's red rectangle", lambda: boxes(d, d.picture("effecttools-00-opening"), RED),
             timeout=20, every=0.5)
    settle(d)

    opened = shot(d, "01-opened")
    red, blue = one(d, opened, RED, "red rectangle"), one(d, opened, BLUE, "blue rectangle")
    green, purple = one(d, opened, GREEN, "green ellipse"), one(d, opened, PURPLE, "purple text")
    everything = (min(red[0], green[0]) - 80, min(red[1], green[1]) - 80,
                  max(blue[0] + blue[2], green[0] + green[2]) - min(red[0], green[0]) + 200,
                  max(blue[1] + blue[3], purple[1] + purple[3]) - min(red[1], green[1]) + 200)
    pictures = [opened]
    steps = 0

    def step(name, what):
        picture = shot(d, name)
        check(changed(d, pictures[-1], picture, everything) > 20, "nothing changed on screen after " + what)
        pictures.append(picture)
        return picture

    # 1. A drop shadow dragged down and to the right off the red rectangle.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(*centre(red))
    settle(d)
    more_tools(d, "&Shadow Tool")
    start = centre(red)
    drag(d, start, (start[0] + 30, start[1] + 30))
    settle(d)
    step("02-shadow", "dragging a shadow")
    steps += 1

    # 2. A connector from the red rectangle to the blue one.
    more_tools(d, "&Connector Tool")
    drag(d, centre(red), centre(blue))
    settle(d)
    step("03-connector", "drawing a connector")
    steps += 1

    # 3. The blue rectangle moved to the right: the connector follows it.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    start = centre(blue)
    drag(d, start, (start[0] + 90, start[1] - 20))
    settle(d)
    moved = step("04-blue-moved", "moving the blue rectangle")
    steps += 1
    blue = one(d, moved, BLUE, "blue rectangle after its move")

    # 4. A vertical dimension line along the red rectangle's left edge, its
    # text placed by a click to the left of it.
    more_tools(d, "&Dimension Tool")
    drag(d, (red[0], red[1]), (red[0], red[1] + red[3]))
    settle(d)
    d.click(red[0] - 40, red[1] + red[3] // 2)
    settle(d)
    step("05-dimension", "measuring with a dimension line")
    steps += 1

    # 5. The red rectangle blended into the blue one in 5 steps.
    more_tools(d, "&Blend Tool")
    drag(d, (red[0] + 10, red[1] + 10), (blue[0] + 10, blue[1] + 10))
    d.wait_window("^Blend$", timeout=20)
    d.xdotool("sleep", "0.5")
    d.keys("ctrl+a")
    d.type_text("5")
    d.keys("Return")
    d.wait_gone("^Blend$")
    settle(d)
    step("06-blend", "blending the rectangles")
    steps += 1

    # 6. The ellipse roughened by a drag upwards.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(*centre(green))
    settle(d)
    more_tools(d, "&Roughen Tool")
    start = centre(green)
    drag(d, start, (start[0], start[1] - 60))
    settle(d)
    step("07-roughen", "roughening the ellipse")
    steps += 1

    # 7. The ellipse's formatting painted onto the text.
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(green[0] + 10, green[1] + green[3] // 2)
    settle(d)
    more_tools(d, "&Format Painter")
    d.click(*centre(purple))
    settle(d)
    painted = step("08-format-painted", "painting the ellipse's format onto the text")
    steps += 1
    check(len(boxes(d, painted, PURPLE)) == 0 or boxes(d, painted, PURPLE)[0][2] * boxes(d, painted, PURPLE)[0][3] <
          purple[2] * purple[3] // 2, "the text is still purple after the format painter")

    # 8. The PNG placed by a click at its own size, then by a drag.
    for name, gesture in (("09-placed-by-click", "click"), ("10-placed-by-drag", "drag")):
        more_tools(d, "&Insert Picture...")
        d.wait_window("^Insert Picture$", timeout=20)
        d.xdotool("sleep", "0.5")
        d.keys("ctrl+a")
        d.type_text(png)
        d.keys("Return")
        d.wait_gone("^Insert Picture$")
        settle(d)
        x, y = everything[0] + 60, everything[1] + everything[3] - 60
        if gesture == "click":
            d.click(x, y)
        else:
            drag(d, (x + 120, y - 40), (x + 220, y + 20))
        settle(d)
        step(name, "placing the picture by a " + gesture)
        steps += 1

    # Saved and read back: the four objects and what the tools made.
    d.keys("ctrl+s")
    settle(d)
    saved = wait_for("the saved drawing", lambda: len(_dump(d, drawing)) > 4 and _dump(d, drawing), timeout=20,
                     every=0.5)
    kinds = " ".join(line.split()[0] for line in saved)
    for kind in ("CConnectorDo", "CDimensionLineDo"):
        check(kind in kinds, "the saved drawing has no %s: %s" % (kind, kinds))

    # Ctrl+Z for every step: the drawing as it opened.
    for _ in range(steps):
        d.keys("ctrl+z")
        settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    # A click on empty paper between the red rectangle and the text: nothing selected, as it opened.
    d.click(red[0] + red[2] // 2, (red[1] + red[3] + purple[1]) // 2)
    settle(d)
    back = shot(d, "11-undone")
    check(changed(d, opened, back, everything) <= 40, "Ctrl+Z did not walk back to the drawing as it opened")


FLOWS = [flow_effecttools_on_a_drawing]
