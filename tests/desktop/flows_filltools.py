"""The fill and transparency tools on a new drawing, with real mouse and keys.

A rectangle dragged out with the QuickShape tool and selected with the
pointer; the fill tool drags a linear gradient across it, then drags the
gradient's end handle with Shift held (15-degree steps); the transparency
tool drags a linear transparency across it. Each step changes the picture;
Ctrl+Z takes the three steps back to the plain rectangle."""

from desktop import check
from flows_curves import changed, drag, quickshape, settle
from flows_editors import work_area


def shot(d, name):
    d.xdotool("mousemove", "1", "1")
    d.xdotool("sleep", "0.5")
    return d.picture("filltools-" + name)


def flow_filltools_gradient_and_transparency(d):
    left, top, right, bottom, area, middle = work_area(d)

    quickshape(d, (left, top), (right, bottom), "filltools-00-dragged")
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    d.click(left, middle)
    settle(d)
    plain = shot(d, "01-rectangle")
    pictures = [plain]

    def step(name, what):
        picture = shot(d, name)
        check(changed(d, pictures[-1], picture, area) > 20, "nothing changed on screen after " + what)
        pictures.append(picture)
        return picture

    # 1. A linear gradient dragged across the rectangle.
    d.menu("&Tools", "&Fill Tool")
    settle(d)
    start, end = (left + 30, middle), (right - 30, middle)
    drag(d, start, end)
    settle(d)
    step("02-linear-gradient", "dragging a gradient across the rectangle")

    # 2. Its end handle dragged with Shift: the end goes onto a 15-degree ray.
    drag(d, end, (end[0] - 20, end[1] - 70), keys="shift")
    settle(d)
    step("03-end-handle-shift", "dragging the gradient's end with Shift")

    # 3. A linear transparency dragged across it.
    d.menu("&Tools", "Transparenc&y Tool")
    settle(d)
    drag(d, (left + 30, top + 30), (right - 30, bottom - 30))
    settle(d)
    step("04-linear-transparency", "dragging a transparency across the rectangle")

    # 4. Ctrl+Z three times: the plain rectangle again.
    for _ in range(3):
        d.keys("ctrl+z")
        settle(d)
    d.menu("&Tools", "&Pointer Tool")
    settle(d)
    back = shot(d, "05-undone")
    check(changed(d, plain, back, area) <= 20, "three undos did not give the plain rectangle back")


FLOWS = [flow_filltools_gradient_and_transparency]
