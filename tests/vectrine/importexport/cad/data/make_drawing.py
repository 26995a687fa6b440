#!/usr/bin/env python3
"""Writes the program's CAD import tests' drawings with ezdxf.

make_drawing.py drawing <out.dxf> <R12|R2000|R2018>
    every entity kind the importer reads, and beside it <out.dxf>.expected:
    one line per model-space entity, "layer kind x0 y0 x1 y1" with ezdxf's
    own extents of it in drawing units (text and dimensions: their points).
make_drawing.py many <out.dxf> <count>
    count lines, circles and polylines in turn (the benchmark's drawing).
make_drawing.py picture <in.dxf> <out.png>
    ezdxf's drawing add-on's picture of a drawing."""
import sys

import ezdxf
from ezdxf import bbox


def drawing(path, version):
    doc = ezdxf.new(version)
    if version != "R12":
        doc.units = 4  # millimetres
    msp = doc.modelspace()
    doc.layers.add("A", color=1)
    doc.layers.add("B", color=5).lock()
    doc.layers.add("Hidden", color=3).off()
    doc.linetypes.add("DASHED2", pattern=[10.0, 6.0, -4.0], description="Dashed")

    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "A", "linetype": "DASHED2"})
    if version == "R12":
        msp.add_polyline2d([(0, 0), (10, 0), (20, 0)], dxfattribs={"layer": "B"})
        msp[-1].vertices[1].dxf.bulge = 1.0
    else:
        msp.add_lwpolyline([(0, 0, 0), (10, 0, 1.0), (20, 0, 0)], format="xyb",
                           dxfattribs={"layer": "B", "lineweight": 100})
    msp.add_circle((50, 50), 10, dxfattribs={"color": 3, "layer": "A"})
    msp.add_arc((0, 0), 20, 0, 90, dxfattribs={"layer": "Hidden"})
    msp.add_text("Hello", dxfattribs={"height": 2.5, "insert": (5, 5), "layer": "A"})

    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (10, 0))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 5))
    outer.add_circle((0, 0), 3)
    msp.add_blockref("OUTER", (100, 100), dxfattribs={"xscale": 2, "yscale": 2, "layer": "A"})
    doc.blocks.new("EMPTY")
    msp.add_blockref("EMPTY", (7, 7))

    if version != "R12":
        msp.add_ellipse((0, 0), major_axis=(30, 0), ratio=0.5, dxfattribs={"layer": "A"})
        msp.add_open_spline([(0, 0), (10, 20), (20, 0), (30, 20)], degree=3, dxfattribs={"layer": "A"})
        msp.add_mtext("Line1\\PLine2", dxfattribs={"char_height": 3, "insert": (0, -20), "layer": "A"})
        hatch = msp.add_hatch(color=2, dxfattribs={"layer": "A"})
        hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)], is_closed=True)
        hatch.paths.add_polyline_path([(10, 10), (30, 10), (30, 30), (10, 30)], is_closed=True)
        dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(100, 0), dxfattribs={"layer": "A"})
        dim.render()
    doc.saveas(path)

    # What ezdxf makes of what it wrote, read back from the file.
    read = ezdxf.readfile(path)
    with open(path + ".expected", "w") as out:
        for e in read.modelspace():
            kind = e.dxftype()
            if kind in ("TEXT", "MTEXT"):
                p = e.dxf.insert
                box = (p.x, p.y, p.x, p.y)
            elif kind == "DIMENSION":
                a, b = e.dxf.defpoint2, e.dxf.defpoint3
                box = (a.x, a.y, b.x, b.y)
            else:
                ext = bbox.extents([e], flatten=0.001)
                if not ext.has_data:
                    box = (0, 0, 0, 0)
                    kind += "-EMPTY"
                else:
                    box = (ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y)
            out.write("%s %s %.6f %.6f %.6f %.6f\n" % ((e.dxf.layer, kind) + tuple(box)))


def many(path, count):
    doc = ezdxf.new("R2018")
    doc.units = 4
    msp = doc.modelspace()
    for i in range(count):
        x, y = (i % 1000) * 2.0, (i // 1000) * 2.0
        k = i % 3
        if k == 0:
            msp.add_line((x, y), (x + 1.5, y + 1))
        elif k == 1:
            msp.add_circle((x + 1, y + 1), 0.8)
        else:
            msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)], close=True)
    doc.saveas(path)


def picture(source, target):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import RenderContext, Frontend
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
    doc = ezdxf.readfile(source)
    figure = plt.figure(figsize=(8, 8))
    axes = figure.add_axes([0, 0, 1, 1])
    Frontend(RenderContext(doc), MatplotlibBackend(axes)).draw_layout(doc.modelspace(), finalize=True)
    figure.savefig(target, dpi=100, facecolor="white")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "drawing":
        drawing(sys.argv[2], sys.argv[3])
    elif mode == "many":
        many(sys.argv[2], int(sys.argv[3]))
    elif mode == "picture":
        picture(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown mode " + mode)
