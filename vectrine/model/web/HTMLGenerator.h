// The HTML export's view of one spread: its image slices, hotspots and the
// slicing grid cut from the slices' edges. The web layer owns one and draws
// the grid; snapping while a slice is edited goes to the grid's lines.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <atltypes.h>

#include <vector>

class CSpread;
class CImageMapDo;
class CImageSliceDo;

class CHTMLGenerator
{
public:
    CHTMLGenerator();
    ~CHTMLGenerator();
    CHTMLGenerator(const CHTMLGenerator&) = delete;
    CHTMLGenerator& operator=(const CHTMLGenerator&) = delete;

    // Empties the slices, hotspots and grid.
    void Reset();
    // The spread area the grid covers.
    void SetBounds(const CRect& rect) { m_bounds = rect; }
    const CRect& GetBounds() const { return m_bounds; }
    void AddImageMap(CImageMapDo* pMap);
    // A slice already held is not added twice.
    void AddSlice(CSpread* pSpread, CImageSliceDo* pSlice);
    void RemoveSlice(CSpread* pSpread, CImageSliceDo* pSlice);
    int GetSliceCount() const { return static_cast<int>(m_slices.size()); }
    int GetImageMapCount() const { return static_cast<int>(m_maps.size()); }

    // Cuts the area (the bounds' top left, the given size) at every slice
    // edge inside it; the cells are the rectangles between neighbouring
    // lines, rows first.
    void BuildLayout(int width, int height);
    int GetCellCount() const;
    CRect GetCellRect(int index) const;
    const std::vector<int>& GetVerticalLines() const { return m_xs; }
    const std::vector<int>& GetHorizontalLines() const { return m_ys; }

    // Moves the coordinate to the nearest line (vertical lines for an x when
    // vertical is set, horizontal lines for a y otherwise) within the
    // tolerance; returns that line, or -1 when none is near.
    int SnapCoordinate(int& coordinate, bool vertical, int tolerance) const;
    // Moves the rectangle, keeping its size, so that its nearest edge meets
    // a line within the tolerance of each direction; true when it moved.
    bool SnapRect(CRect& rect, int horizontalTolerance, int verticalTolerance) const;

private:
    struct Slice {
        CSpread* pSpread;
        Kernel::CPtr<CImageSliceDo> pSlice;
    };
    static bool Nearest(const std::vector<int>& lines, int value, int tolerance, int& line);
    // The shift that brings the nearer edge of a and b to a line, or none.
    static bool EdgeShift(const std::vector<int>& lines, int a, int b, int tolerance, int& shift);

    CRect m_bounds { 0, 0, 0, 0 };
    std::vector<Slice> m_slices;
    std::vector<Kernel::CPtr<CImageMapDo>> m_maps;
    std::vector<int> m_xs;
    std::vector<int> m_ys;
};
