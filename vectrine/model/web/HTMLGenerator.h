// The layout of a web page cut from a spread: a grid of columns and rows cut
// by the image slices' edges, the table cells that cover the area with their
// image and file names, rollover states and navigation-bar calls, and the
// image maps that carry the hotspots. The picture export builds one in
// pixels for each export; the web layer keeps one in drawing units for the
// slicing grid it draws and snaps to. Output units count from the area's top
// left.
#pragma once

#include "model/base/DelimStrings.h"

#include <Q2DDblPoint.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <afx.h>
#include <atltypes.h>

#include <vector>

class CSpread;
class CImageMapDo;
class CImageSliceDo;

class CHTMLGenerator : public CObject
{
public:
    enum { StateNormal = 1, StateOver = 2, StateDown = 4, StateDownOver = 8 };

    // The arguments of a navigation-bar call: the items in order, and the
    // joined text searched for names already given.
    struct ArgList {
        CDelimStrings joined { L'\n' };
        std::vector<CString> items;
        void Add(const CString& item);
        bool Contains(const CString& text) const { return joined.Find(text) != 0; }
        bool HasItems() const { return !items.empty(); }
    };
    // One image-slice object, its bounds as fractions of the area.
    struct CInputSlice {
        double left { 0 }, right { 0 }, top { 0 }, bottom { 0 };
        int states { StateNormal };
        int navBar { 0 };
        CString href, alt;
        int x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
        int col0 { 0 }, row0 { 0 }, col1 { 0 }, row1 { 0 };
        bool SameObject(const CInputSlice& other) const;
        bool Contains(int c0, int r0, int c1, int r1) const { return col0 <= c0 && row0 <= r0 && col1 >= c1 && row1 >= r1; }
    };
    // One hotspot: its outline's points as fractions, then in output units.
    struct CInputMap {
        CString href, alt;
        std::vector<Q2DDblPoint> fractions;
        std::vector<CPoint> points;
    };
    // A grid edge: on one line, between two perpendicular lines.
    struct CSegment {
        int line, first, last;
    };
    struct CHTMLSlice {
        int col0 { 0 }, row0 { 0 }, col1 { 0 }, row1 { 0 };
        int x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
        CString name, src, href, alt;
        WORD states { StateNormal };
        BYTE navBar { 0 };
        ArgList overList;  // triples: image, over image, down-and-over image
        ArgList downList;  // pairs: image, down image
        BYTE hasMap { 0 };
    };
    struct CHTMLMapArea {
        CString href, alt, shape, coords;
        ArgList overList, downList;
    };
    struct CHTMLMap {
        CString name;
        std::vector<CHTMLMapArea> areas;
    };

    CHTMLGenerator();
    ~CHTMLGenerator() override;
    CHTMLGenerator(const CHTMLGenerator&) = delete;
    CHTMLGenerator& operator=(const CHTMLGenerator&) = delete;

    // Input.
    void SetArea(const CRect& rect) { m_area = rect; }
    const CRect& GetArea() const { return m_area; }
    // A slash or backslash ends the folder once set.
    void SetFolder(const CString& folder);
    const CString& GetFolder() const { return m_folder; }
    void SetBaseName(const CString& name) { m_baseName = name; }
    const CString& GetBaseName() const { return m_baseName; }
    void SetExtension(const CString& extension) { m_extension = extension; }
    const CString& GetExtension() const { return m_extension; }
    // The slice's bounds clipped to the area (nothing when outside it), its
    // link, text and the rollover states its spread has layers for.
    void AddSlice(CSpread* pSpread, CImageSliceDo* pSlice);
    // Removes the first input slice equal to what AddSlice would add.
    void RemoveSlice(CSpread* pSpread, CImageSliceDo* pSlice);
    // The first contour of the hotspot's outline, not clipped; an outline
    // without one throws the framework's invalid-argument exception.
    void AddHotspot(CImageMapDo* pHotspot);
    // The layout, the area, the input and the names.
    void Clear();
    int GetInputSliceCount() const { return static_cast<int>(m_slices.size()); }
    int GetHotspotCount() const { return static_cast<int>(m_hotspots.size()); }

    // The layout from scratch, in output units of that width and height.
    void BuildLayout(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    const std::vector<int>& GetVerticalLines() const { return m_xs; }
    const std::vector<int>& GetHorizontalLines() const { return m_ys; }
    const std::vector<int>& GetColumnWidths() const { return m_widths; }
    const std::vector<int>& GetRowHeights() const { return m_heights; }
    const std::vector<CSegment>& GetHorizontalSegments() const { return m_horz; }
    const std::vector<CSegment>& GetVerticalSegments() const { return m_vert; }

    // Cells and maps; an index out of range throws the framework's
    // invalid-argument exception.
    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    const CHTMLSlice& GetCell(int index) const;
    CRect GetSliceRect(int index) const;
    int GetMapCount() const { return static_cast<int>(m_maps.size()); }
    const CHTMLMap& GetMap(int index) const;
    bool SliceHasState(int index, int state) const;
    bool SliceHasRollovers(int index) const { return GetCell(index).states > StateNormal; }
    bool IsNavBarSlice(int index) const { return GetCell(index).navBar != 0; }
    bool HasStateAnywhere(int state) const;
    bool HasRollovers() const;
    bool HasNavBar() const;
    // The base name's letters and digits (S_ in front unless it starts with
    // a letter), with the cell's index unless the grid is a single cell.
    CString GetSliceImageName(int index) const;
    CString GetStateImageName(int index, int state) const;
    // The base name as given, the index, the state's suffix, the extension.
    CString GetSliceFileName(int index, int state) const;
    CString GetSliceFilePath(int index, int state) const { return m_folder + GetSliceFileName(index, state); }
    // The cell's part of the page bitmap as a new bitmap (the caller takes
    // the reference); null when nothing of the cell lies on the bitmap.
    QuarnGDI::CLtBitmap* GetSliceBitmap(int index, const QuarnGDI::CLtBitmap& page) const;

    // Moves the value onto the nearest segment's line within the tolerance
    // (horizontal segments' y lines when horizontal is set) and returns it;
    // negative when none is in reach, 0 with no layout built.
    int SnapCoordinate(int& value, bool horizontal, int tolerance) const;
    // Moves the rectangle, keeping its size, so that the edge nearest a line
    // within the tolerance lies on it; each axis on its own.
    void SnapRect(CRect& rect, int horizontalTolerance, int verticalTolerance) const;

private:
    void ResetLayout();
    bool MakeInputSlice(CSpread* pSpread, CImageSliceDo* pSlice, CInputSlice& slice) const;
    CString IndexSuffix(int index) const;
    void BuildGrid();
    void BuildEdges();
    void BuildCells();
    void BuildNavigationLists();
    void BuildMaps();
    void MakeCell(int col0, int row0, int col1, int row1);
    static void AddSegment(std::vector<CSegment>& list, const CSegment& segment);

    CRect m_area { 0, 0, 0, 0 };
    std::vector<CInputSlice> m_slices;
    std::vector<CInputMap> m_hotspots;
    CString m_folder, m_baseName, m_extension;
    std::vector<CSegment> m_horz, m_vert;
    int m_rows { 0 }, m_columns { 0 };
    std::vector<int> m_xs, m_ys, m_widths, m_heights;
    std::vector<CHTMLSlice> m_cells;
    std::vector<CHTMLMap> m_maps;
    int m_width { 0 }, m_height { 0 };
};
