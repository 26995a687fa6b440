#!/usr/bin/env python3
"""Writes the CAD import tests' drawings with ezdxf: every entity kind the
importer reads, at known coordinates, in the DXF version asked for.
Usage: make_drawings.py <output.dxf> <R12|R2000|R2018>"""
import sys

import ezdxf

path, version = sys.argv[1], sys.argv[2]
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
    msp.add_lwpolyline([(0, 0, 0), (10, 0, 1.0), (20, 0, 0)], format="xyb", dxfattribs={"layer": "B", "lineweight": 100})
msp.add_circle((50, 50), 10, dxfattribs={"color": 3})
msp.add_arc((0, 0), 20, 0, 90)
msp.add_text("Hello", dxfattribs={"height": 2.5, "insert": (5, 5)})

inner = doc.blocks.new("INNER")
inner.add_line((0, 0), (10, 0))
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (0, 5))
msp.add_blockref("OUTER", (100, 100), dxfattribs={"xscale": 2, "yscale": 2})

if version != "R12":
    msp.add_ellipse((0, 0), major_axis=(30, 0), ratio=0.5)
    msp.add_open_spline([(0, 0), (10, 20), (20, 0), (30, 20)], degree=3)
    msp.add_mtext("Line1\\PLine2", dxfattribs={"char_height": 3, "insert": (0, -20)})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)], is_closed=True)
    hatch.paths.add_polyline_path([(10, 10), (30, 10), (30, 30), (10, 30)], is_closed=True)
    dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(100, 0))
    dim.render()
doc.saveas(path)
