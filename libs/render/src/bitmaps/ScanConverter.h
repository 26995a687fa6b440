// CScanConverter: the coverage rasteriser behind IPolyPolygon and the render
// contexts. Edges are collected in device pixels (doubles); Render walks the
// rows with an active edge list, sorts each sub-scanline's crossings, and
// accumulates exact horizontal coverage of the inside spans into one row of
// cells (a difference array, so a long span costs four additions), which a
// running sum turns into coverage bytes. Buffers are kept between uses: a
// converter reused for many shapes allocates nothing once warm.
#pragma once
#include <atltypes.h>
#include <windef.h>
#include <cstddef>
#include <vector>

namespace QuarnGDI::Detail {

class CScanConverter {
public:
    void Reset();
    // A closed ring of n points, x y pairs.
    void AddRing(const double *xy, int n);
    void AddEdge(double x0, double y0, double x1, double y1);
    bool IsEmpty() const { return m_edges.empty(); }
    // The bounds of every edge added; false when there are none.
    bool GetBounds(double &left, double &top, double &right, double &bottom) const;

    // Writes coverage for the device rectangle clip: row y of it at
    // first + (y - clip.top) * stride, pixel x at + (x - clip.left). Every
    // byte of the rectangle is written. samples is 1 (draft), 4, 8 or 16.
    // Returns the rows and columns that received coverage (empty when none).
    CRect Render(BYTE *first, std::ptrdiff_t stride, const CRect &clip, bool evenOdd, int samples);
    // After Render: row y's pixels with coverage lie from RowExtents()[2 * (y
    // - clip.top)] to the value after it (device x, the end excluded; the
    // two equal when the row has none).
    const int *RowExtents() const { return m_rowExtents.data(); }

private:
    struct Edge {
        double x0, y0, y1, dxdy;
        int dir;
    };
    // An edge crossing the sub-scanlines: its x on the current one, the
    // step to the next, where it ends and which way it winds.
    struct Active {
        double x, dx, y1;
        int dir;
    };

    std::vector<Edge> m_edges;
    std::vector<Active> m_active;
    std::vector<int> m_cells;
    std::vector<int> m_rowExtents;
    std::vector<int> m_pairs;  // the spans' edges on a sub-scanline
    double m_minX { 0 }, m_minY { 0 }, m_maxX { 0 }, m_maxY { 0 };
};

// The coverage Render gives a box with upright sides, less a box inside it
// when inner is given (the even-odd ring of a box's outline), each as
// {left, top, right, bottom} in device pixels: the same bytes, worked out
// from the boxes' sides without edge lists. Writes every byte of rect (at
// most kBoxCoverageSide across); returns the pixels that received coverage.
constexpr int kBoxCoverageSide = 8;
CRect BoxCoverage(const double outer[4], const double *inner, BYTE *first, std::ptrdiff_t stride, const CRect &rect,
                  int samples);

// One converter per thread, kept warm between shapes.
CScanConverter &ThreadConverter();

}  // namespace QuarnGDI::Detail
