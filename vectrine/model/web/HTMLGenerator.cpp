/*
 * Cuts a page area into table cells with links, rollover lists and image maps. AddSlice and
 * AddHotspot store their objects as fractions of m_area, so the area must be set before them, and
 * the same inputs can be laid out at several sizes. BuildLayout then works in a fixed order, each
 * step reading earlier ones: grid lines, edge segments, cells, rollover lists, maps. Cell names
 * are made during that run, so base name and extension must be set before it. Bitmap cutting and
 * snapping read the finished layout.
 */
#include "model/web/HTMLGenerator.h"

#include "model/document/Spread.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"

#include <Q2DOutline.h>
#include <Q2DPolyPolygon.h>
#include <Q2DShapeMan.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fractions become output units by the nearest integer, halves to even.
int ToUnits(double fraction, int size)
{
    return static_cast<int>(std::nearbyint(fraction * size));
}

// The value must already be in the sorted list, as BuildGrid ensures; otherwise this is the
// position of the next larger line.
int IndexOf(const std::vector<int>& lines, int value)
{
    return static_cast<int>(std::lower_bound(lines.begin(), lines.end(), value) - lines.begin());
}

// Keeps the list sorted and free of duplicates, so slices that meet at an edge share one grid
// line.
void InsertLine(std::vector<int>& lines, int value)
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), value);
    if (at == lines.end() || *at != value)
        lines.insert(at, value);
}

const wchar_t* StateSuffix(int state)
{
    switch (state) {
    case CHTMLGenerator::StateOver: return L"_h";
    case CHTMLGenerator::StateDown: return L"_d";
    case CHTMLGenerator::StateDownOver: return L"_hd";
    default: return L"";
    }
}

Q2DPolyPolygon RingOf(const std::vector<CPoint>& points)
{
    Q2DPolyPolygon ring;
    ring.AddPolygon(points.data(), static_cast<INT_PTR>(points.size()));
    return ring;
}

} // namespace

void CHTMLGenerator::ArgList::Add(const CString& item)
{
    joined.Add(item);
    items.push_back(item);
}

// The fractions are compared exactly. That works because RemoveSlice computes them again with the
// same arithmetic; a slice moved or relinked since AddSlice, or a changed area, no longer matches.
bool CHTMLGenerator::CInputSlice::SameObject(const CInputSlice& other) const
{
    return left == other.left && right == other.right && top == other.top && bottom == other.bottom &&
           states == other.states && navBar == other.navBar && href == other.href && alt == other.alt;
}

CHTMLGenerator::CHTMLGenerator() = default;
CHTMLGenerator::~CHTMLGenerator() = default;

// An empty folder leaves the current one in place. The added separator lets a file name be
// appended directly.
void CHTMLGenerator::SetFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    m_folder = folder;
    const wchar_t last = folder[folder.GetLength() - 1];
    if (last != L'/' && last != L'\\')
        m_folder += L'\\';
}

// Clips the slice to the area, so its fractions stay within 0 to 1, and answers false when nothing
// is left. In an area from 100 to 300, a slice from 150 to 200 gets 0.25 and 0.5, which an output
// 800 wide turns into 200 and 400.
bool CHTMLGenerator::MakeInputSlice(CSpread* pSpread, CImageSliceDo* pSlice, CInputSlice& slice) const
{
    if (pSlice == nullptr || m_area.Width() <= 0 || m_area.Height() <= 0)
        return false;
    CRect clipped;
    if (!clipped.IntersectRect(pSlice->GetBoundsRect(2), m_area))
        return false;
    const double width = m_area.Width(), height = m_area.Height();
    slice.left = (clipped.left - m_area.left) / width;
    slice.right = (clipped.right - m_area.left) / width;
    slice.top = (clipped.top - m_area.top) / height;
    slice.bottom = (clipped.bottom - m_area.top) / height;
    slice.href = pSlice->GetURL();
    slice.alt = pSlice->GetText();
    int states = pSlice->GetRolloverStates();
    bool downAllowed = true;
    if (pSpread != nullptr)
        pSpread->CheckRolloverStates(states, downAllowed);
    // Every slice carries the normal state, whatever its rollovers.
    slice.states = states | StateNormal;
    slice.navBar = pSlice->GetInitialState() && downAllowed ? 1 : 0;
    return true;
}

void CHTMLGenerator::AddSlice(CSpread* pSpread, CImageSliceDo* pSlice)
{
    CInputSlice slice;
    if (MakeInputSlice(pSpread, pSlice, slice))
        m_slices.push_back(slice);
}

void CHTMLGenerator::RemoveSlice(CSpread* pSpread, CImageSliceDo* pSlice)
{
    CInputSlice slice;
    if (!MakeInputSlice(pSpread, pSlice, slice))
        return;
    // Only the first equal slice goes, so one that was added twice must be removed twice.
    const auto found = std::find_if(m_slices.begin(), m_slices.end(), [&](const CInputSlice& s) { return s.SameObject(slice); });
    if (found != m_slices.end())
        m_slices.erase(found);
}

// Takes the first polygon of the first outline and throws when there is none. Unlike slices, the
// points are not clipped to the area; their fractions may lie outside 0 to 1 until BuildMaps cuts
// them to the cells.
void CHTMLGenerator::AddHotspot(CImageMapDo* pHotspot)
{
    if (pHotspot == nullptr)
        AfxThrowInvalidArgException();
    Q2DOutline outline;
    pHotspot->GetOutline(&outline, 1);
    if (outline.IsEmpty() || outline.GetAt(0)->GetPolygonCount() == 0)
        AfxThrowInvalidArgException();
    Q2DArrayPoint points;
    outline.GetAt(0)->GetPolygon(0, points);
    CInputMap map;
    map.href = pHotspot->GetURL();
    map.alt = pHotspot->GetText();
    // An empty area divides by 1 instead of 0.
    const double width = m_area.Width() != 0 ? m_area.Width() : 1, height = m_area.Height() != 0 ? m_area.Height() : 1;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        map.fractions.emplace_back((points[i].x - m_area.left) / width, (points[i].y - m_area.top) / height);
    m_hotspots.push_back(std::move(map));
}

// Drops the results and keeps the slices and hotspots, which lets BuildLayout run again for
// another size.
void CHTMLGenerator::ResetLayout()
{
    m_rows = m_columns = 0;
    m_xs.clear();
    m_ys.clear();
    m_widths.clear();
    m_heights.clear();
    m_cells.clear();
    m_maps.clear();
    m_horz.clear();
    m_vert.clear();
}

void CHTMLGenerator::Clear()
{
    ResetLayout();
    m_width = m_height = 0;
    m_area.SetRectEmpty();
    m_slices.clear();
    m_hotspots.clear();
    m_folder.Empty();
    m_baseName.Empty();
    m_extension.Empty();
}

void CHTMLGenerator::BuildLayout(int width, int height)
{
    ResetLayout();
    m_width = width;
    m_height = height;
    BuildGrid();
    for (CInputMap& map : m_hotspots) {
        map.points.clear();
        CPoint previous(-1, -1);
        for (const Q2DDblPoint& f : map.fractions) {
            const CPoint p(ToUnits(f.x, width), ToUnits(f.y, height));
            // Neighbouring points that round to the same place are merged. A tiny hotspot can fall
            // below three points this way, and BuildMaps then skips it.
            if (p != previous)
                map.points.push_back(p);
            previous = p;
        }
    }
    BuildEdges();
    BuildCells();
    BuildNavigationLists();
    BuildMaps();
}

// For a width of 800 and one slice from 200 to 400 the lines are 0, 200, 400 and 800, giving three
// columns of 200, 200 and 400; the slice has col0 1 and col1 2.
void CHTMLGenerator::BuildGrid()
{
    m_xs = { 0, m_width };
    m_ys = { 0, m_height };
    for (CInputSlice& s : m_slices) {
        s.x0 = ToUnits(s.left, m_width);
        s.x1 = ToUnits(s.right, m_width);
        s.y0 = ToUnits(s.top, m_height);
        s.y1 = ToUnits(s.bottom, m_height);
        InsertLine(m_xs, s.x0);
        InsertLine(m_xs, s.x1);
        InsertLine(m_ys, s.y0);
        InsertLine(m_ys, s.y1);
    }
    m_columns = static_cast<int>(m_xs.size()) - 1;
    m_rows = static_cast<int>(m_ys.size()) - 1;
    for (int i = 0; i < m_columns; ++i)
        m_widths.push_back(m_xs[i + 1] - m_xs[i]);
    for (int i = 0; i < m_rows; ++i)
        m_heights.push_back(m_ys[i + 1] - m_ys[i]);
    // A second pass, because inserting a line shifts the indices of those after it. The positions
    // hold only once every slice has added its lines.
    for (CInputSlice& s : m_slices) {
        s.col0 = IndexOf(m_xs, s.x0);
        s.col1 = IndexOf(m_xs, s.x1);
        s.row0 = IndexOf(m_ys, s.y0);
        s.row1 = IndexOf(m_ys, s.y1);
    }
}

// Keeps the list ordered by line and then along the line, which BuildCells relies on. A segment
// that touches one already there extends it: 0 to 2 followed by 2 to 5 leaves 0 to 5.
void CHTMLGenerator::AddSegment(std::vector<CSegment>& list, const CSegment& segment)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->line > segment.line)
            return void(list.insert(it, segment));
        if (it->line < segment.line || it->last < segment.first)
            continue;
        if (it->first > segment.last)
            return void(list.insert(it, segment));
        // Overlapping or touching: one segment covers both.
        it->first = std::min(it->first, segment.first);
        it->last = std::max(it->last, segment.last);
        return;
    }
    list.push_back(segment);
}

// Lays the border first, then the sides, then tops and bottoms, because a top's length depends on
// the finished sides. One slice in the middle of a 3 by 3 grid gives full-width lines at rows 0, 1
// and 3, a short one at row 2 and sides from 1 to 3. BuildCells makes five cells of that instead
// of nine.
void CHTMLGenerator::BuildEdges()
{
    AddSegment(m_horz, { 0, 0, m_columns });
    AddSegment(m_horz, { m_rows, 0, m_columns });
    AddSegment(m_vert, { 0, 0, m_rows });
    AddSegment(m_vert, { m_columns, 0, m_rows });
    // A slice's sides run down until another slice across the same line
    // begins or ends at or below the slice's bottom.
    for (const CInputSlice& s : m_slices)
        for (const int column : { s.col0, s.col1 }) {
            // Without a slice further down, the side runs to the bottom border.
            int limit = m_rows;
            for (const CInputSlice& t : m_slices) {
                if (&t == &s || column < t.col0 || column > t.col1)
                    continue;
                if (t.row0 >= s.row1 && t.row0 < limit)
                    limit = t.row0;
                else if (t.row1 >= s.row1 && t.row1 < limit)
                    limit = t.row1;
            }
            AddSegment(m_vert, { column, s.row0, limit });
        }
    // A slice's top runs out sideways to the nearest sides that reach it.
    for (const CInputSlice& s : m_slices) {
        CSegment top { s.row0, 0, m_columns };
        for (const CSegment& v : m_vert) {
            // Sides starting at this very row are passed over, the slice's own among them, so the
            // top runs on to a side that comes from above.
            if (v.first >= s.row0 || v.last < s.row0)
                continue;
            if (v.line <= s.col0 && v.line > top.first)
                top.first = v.line;
            else if (v.line >= s.col1 && v.line < top.last)
                top.last = v.line;
        }
        AddSegment(m_horz, top);
        // The bottom spans only the slice, which lets the cells beside it reach further down.
        AddSegment(m_horz, { s.row1, s.col0, s.col1 });
    }
}

void CHTMLGenerator::BuildCells()
{
    // True for a side that crosses h or starts on it and goes on below. One that ends on h bounds
    // nothing beneath it.
    auto runsDown = [](const CSegment& h, const CSegment& v) {
        return v.line >= h.first && v.line <= h.last && v.first <= h.line && v.last > h.line;
    };
    for (size_t hi = 0; hi < m_horz.size(); ++hi) {
        const CSegment& h = m_horz[hi];
        const CSegment* u = nullptr;
        for (const CSegment& v : m_vert) {
            if (!runsDown(h, v))
                continue;
            if (u != nullptr) {
                // m_vert is sorted, so u and v are neighbouring sides, left and right. The first
                // lower segment that spans both closes the cell, and the order of m_horz makes it
                // the nearest.
                for (size_t bi = hi + 1; bi < m_horz.size(); ++bi) {
                    const CSegment& b = m_horz[bi];
                    if (b.line >= u->first && b.line <= u->last && b.line >= v.first && b.line <= v.last &&
                        b.first <= u->line && b.last >= v.line) {
                        MakeCell(u->line, h.line, v.line, b.line);
                        break;
                    }
                }
            }
            u = &v;
        }
        // No side goes on below the bottom border, so the scan ends there.
        if (u == nullptr)
            break;
    }
}

// Moves the corners inwards past rows and columns of size zero before anything is read from them.
// The cell then gathers its states and link from the slices that contain it.
void CHTMLGenerator::MakeCell(int col0, int row0, int col1, int row1)
{
    while (m_widths[col0] == 0 && col0 < m_columns - 1)
        ++col0;
    while (col1 > 0 && m_widths[col1 - 1] == 0)
        --col1;
    while (m_heights[row0] == 0 && row0 < m_rows - 1)
        ++row0;
    while (row1 > 0 && m_heights[row1 - 1] == 0)
        --row1;
    CHTMLSlice cell;
    cell.col0 = col0, cell.row0 = row0, cell.col1 = col1, cell.row1 = row1;
    cell.x0 = m_xs[col0], cell.y0 = m_ys[row0], cell.x1 = m_xs[col1], cell.y1 = m_ys[row1];
    // States add up over all containing slices, but link and text come from the smallest, so a
    // slice nested in another keeps its own. Among equal areas the first added wins.
    long long smallest = -1;
    for (const CInputSlice& s : m_slices) {
        if (!s.Contains(col0, row0, col1, row1))
            continue;
        cell.states |= static_cast<WORD>(s.states);
        cell.navBar |= static_cast<BYTE>(s.navBar != 0);
        const long long area = static_cast<long long>(s.x1 - s.x0) * (s.y1 - s.y0);
        if (smallest < 0 || area < smallest) {
            smallest = area;
            cell.href = s.href;
            cell.alt = s.alt;
        }
    }
    m_cells.push_back(std::move(cell));
    // The names need the cell's index, which is known once it is in the list.
    const int index = GetCellCount() - 1;
    m_cells.back().name = GetSliceImageName(index);
    m_cells.back().src = GetSliceFileName(index, StateNormal);
}

// One slice can be split into several cells. Each of them lists all the cells of the slice, so
// that pointing at one part changes the pictures of every part. The names must exist already, as
// they are the keys.
void CHTMLGenerator::BuildNavigationLists()
{
    for (CHTMLSlice& cell : m_cells)
        for (const CInputSlice& s : m_slices) {
            if ((s.states & (StateOver | StateDown)) == 0 || !s.Contains(cell.col0, cell.row0, cell.col1, cell.row1))
                continue;
            for (int j = 0; j < GetCellCount(); ++j) {
                const CHTMLSlice& other = m_cells[static_cast<size_t>(j)];
                if (!s.Contains(other.col0, other.row0, other.col1, other.row1))
                    continue;
                // The test for the name stops overlapping slices from listing a cell twice.
                if ((s.states & (StateOver | StateDownOver)) != 0 && !cell.overList.Contains(other.name)) {
                    cell.overList.Add(other.name);
                    // Over entries come in threes: name, over file, down-over file. A missing
                    // state adds an empty text so that the threes stay aligned. Down entries come
                    // in pairs.
                    cell.overList.Add((s.states & StateOver) != 0 ? GetSliceFileName(j, StateOver) : CString());
                    cell.overList.Add((s.states & StateDownOver) != 0 ? GetSliceFileName(j, StateDownOver) : CString());
                }
                if ((s.states & StateDown) != 0 && !cell.downList.Contains(other.name)) {
                    cell.downList.Add(other.name);
                    cell.downList.Add(GetSliceFileName(j, StateDown));
                }
            }
        }
}

// Cuts each hotspot to each cell, so one that crosses a cell border becomes an area in several
// maps. It runs after BuildNavigationLists because the areas copy the cell's lists.
void CHTMLGenerator::BuildMaps()
{
    if (m_hotspots.empty())
        return;
    for (CHTMLSlice& cell : m_cells) {
        const std::vector<CPoint> corners = { CPoint(cell.x0, cell.y0), CPoint(cell.x1, cell.y0), CPoint(cell.x1, cell.y1),
                                              CPoint(cell.x0, cell.y1), CPoint(cell.x0, cell.y0) };
        const Q2DPolyPolygon rect = RingOf(corners);
        Q2DPolyPolygon covered;
        CHTMLMap map;
        for (const CInputMap& hotspot : m_hotspots) {
            Q2DPolyPolygon common;
            if (hotspot.points.size() < 3 || !Q2DShapeMan::GpcPolygonClip(rect, RingOf(hotspot.points), common, Q2DShapeMan::ClipIntersection) ||
                common.IsEmpty())
                continue;
            Q2DArrayPoint contour;
            // Only the first contour of the common part becomes an area.
            common.GetPolygon(0, contour);
            CString coords, item;
            for (INT_PTR i = 0; i < contour.GetSize(); ++i) {
                // Coordinates count from the cell's own corner. The commas sit around x, so points
                // (10, 20) and (30, 40) become 10,20,30,40.
                item.Format(i == 0 ? L"%d," : L",%d,", contour[i].x - cell.x0);
                coords += item;
                item.Format(L"%d", contour[i].y - cell.y0);
                coords += item;
            }
            map.areas.push_back({ hotspot.href, hotspot.alt, L"poly", coords, cell.overList, cell.downList });
            // The union goes into its own polygon because covered is one of its inputs.
            Q2DPolyPolygon joined;
            if (covered.IsEmpty())
                joined = common;
            else
                Q2DShapeMan::GpcPolygonClip(covered, common, joined, Q2DShapeMan::ClipUnion);
            covered = joined;
        }
        if (map.areas.empty())
            continue;
        Q2DPolyPolygon rest;
        Q2DShapeMan::GpcPolygonClip(rect, covered, rest, Q2DShapeMan::ClipDifference);
        const bool ownEntries = !cell.href.IsEmpty() || !cell.alt.IsEmpty() || cell.overList.HasItems() || cell.downList.HasItems();
        // The cell's own link gets an area only if the hotspots leave some of the cell free. It
        // covers the whole cell and is added last, since the earlier of two overlapping areas
        // takes precedence in an HTML image map.
        if (!rest.IsEmpty() && ownEntries) {
            CString coords;
            coords.Format(L"0,0,%d,%d", cell.x1 - cell.x0, cell.y1 - cell.y0);
            map.areas.push_back({ cell.href, cell.alt, L"rect", coords, cell.overList, cell.downList });
        }
        // Cells without areas get no map, so map and cell indices differ; the name ties the two
        // together.
        map.name = L"m_" + cell.name;
        cell.hasMap = 1;
        m_maps.push_back(std::move(map));
    }
}

const CHTMLGenerator::CHTMLSlice& CHTMLGenerator::GetCell(int index) const
{
    if (index < 0 || index >= GetCellCount())
        AfxThrowInvalidArgException();
    return m_cells[static_cast<size_t>(index)];
}

const CHTMLGenerator::CHTMLMap& CHTMLGenerator::GetMap(int index) const
{
    if (index < 0 || index >= GetMapCount())
        AfxThrowInvalidArgException();
    return m_maps[static_cast<size_t>(index)];
}

// In output units from the page's corner, with right and bottom exclusive. GetCell throws on a bad
// index before the lines are read.
CRect CHTMLGenerator::GetSliceRect(int index) const
{
    const CHTMLSlice& cell = GetCell(index);
    return CRect(m_xs[cell.col0], m_ys[cell.row0], m_xs[cell.col1], m_ys[cell.row1]);
}

// The normal state answers true without looking up the cell, so the index is then not checked.
bool CHTMLGenerator::SliceHasState(int index, int state) const
{
    return state == StateNormal || (GetCell(index).states & state) != 0;
}

bool CHTMLGenerator::HasStateAnywhere(int state) const
{
    return state == StateNormal || std::any_of(m_cells.begin(), m_cells.end(), [&](const CHTMLSlice& c) { return (c.states & state) != 0; });
}

bool CHTMLGenerator::HasRollovers() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const CHTMLSlice& c) { return c.states > StateNormal; });
}

bool CHTMLGenerator::HasNavBar() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const CHTMLSlice& c) { return c.navBar != 0; });
}

// A grid of one cell needs no number. Otherwise cell 3 gets _03 and cell 100 gets _100.
CString CHTMLGenerator::IndexSuffix(int index) const
{
    CString suffix;
    if (m_rows != 1 || m_columns != 1)
        suffix.Format(L"_%02d", index);
    return suffix;
}

// Makes a name that is usable as an identifier: characters other than letters and digits go, and
// S_ is put before an empty name or one that starts with a digit. Base name 2-page and index 3
// give S_2page_03.
CString CHTMLGenerator::GetSliceImageName(int index) const
{
    CString name;
    for (int i = 0; i < m_baseName.GetLength(); ++i)
        if (IsCharAlphaNumericW(m_baseName[i]))
            name += m_baseName[i];
    if (name.IsEmpty() || !IsCharAlphaW(name[0]))
        name = L"S_" + name;
    return name + IndexSuffix(index);
}

CString CHTMLGenerator::GetStateImageName(int index, int state) const
{
    // The normal state has a suffix here but none in file names, which keeps the name apart from
    // the cell's own.
    const wchar_t* suffix = state == StateNormal ? L"_n" : StateSuffix(state);
    return GetCell(index).name + suffix;
}

// Uses the base name unfiltered, so 2-page, index 3, the over state and extension gif give
// 2-page_03_h.gif. The folder is not included.
CString CHTMLGenerator::GetSliceFileName(int index, int state) const
{
    return m_baseName + IndexSuffix(index) + StateSuffix(state) + L"." + m_extension;
}

// The page must be drawn at the size given to BuildLayout, as the cell's rectangle is in those
// units. A cell reaching past the page is cut to it. The answer is null when nothing is left or
// the bitmap cannot be made.
QuarnGDI::CLtBitmap* CHTMLGenerator::GetSliceBitmap(int index, const QuarnGDI::CLtBitmap& page) const
{
    CRect rect = GetSliceRect(index);
    if (!rect.IntersectRect(rect, CRect(0, 0, page.Width(), page.Height())))
        return nullptr;
    const LONG bits = page.GetBitsPerPixel();
    auto* pSlice = new QuarnGDI::CLtBitmap(rect.Width(), rect.Height(), bits);
    if (!pSlice->IsValid()) {
        delete pSlice;
        return nullptr;
    }
    // Taken for the caller, who releases it when done. Before this point the bitmap is simply
    // deleted.
    pSlice->AddRef();
    if (const DWORD* palette = page.GetPalette())
        pSlice->SetPalette(palette, 256);
    const size_t rowBytes = static_cast<size_t>(rect.Width()) * static_cast<size_t>(bits / 8);
    // Copied row by row, since a page row is wider than a slice row. Each row's start is asked for
    // by its point.
    for (int y = 0; y < rect.Height(); ++y)
        std::memcpy(pSlice->GetBits(CPoint(0, y)), page.GetBits(CPoint(rect.left, rect.top + y)), rowBytes);
    return pSlice;
}

// Horizontal means horizontal lines, so value is then a y. Gives 0 without a layout and -1 when no
// line is within the tolerance, leaving value alone in both cases. With a line at 200 and a
// tolerance of 5, 203 becomes 200.
int CHTMLGenerator::SnapCoordinate(int& value, bool horizontal, int tolerance) const
{
    const std::vector<CSegment>& segments = horizontal ? m_horz : m_vert;
    if (segments.empty())
        return 0;
    const std::vector<int>& lines = horizontal ? m_ys : m_xs;
    int best = -1;
    long long bestDistance = 0;
    for (const CSegment& s : segments) {
        const int position = lines[static_cast<size_t>(s.line)];
        const long long distance = std::llabs(static_cast<long long>(position) - value);
        // Strictly nearer, so of two equally near lines the first stays.
        if (distance <= tolerance && (best < 0 || distance < bestDistance)) {
            best = position;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return -1;
    value = best;
    return best;
}

void CHTMLGenerator::SnapRect(CRect& rect, int horizontalTolerance, int verticalTolerance) const
{
    // One axis: the smallest move within the tolerance that lays either edge
    // on a line.
    auto snap = [](const std::vector<CSegment>& segments, const std::vector<int>& lines, LONG& low, LONG& high, int tolerance) {
        // The size is taken before anything moves, so the rectangle shifts without being
        // stretched.
        const LONG size = high - low;
        bool found = false;
        long long bestMove = 0;
        LONG newLow = low;
        for (const CSegment& s : segments) {
            const int position = lines[static_cast<size_t>(s.line)];
            for (const LONG edge : { low, high }) {
                const long long move = std::llabs(static_cast<long long>(position) - edge);
                if (move <= tolerance && (!found || move < bestMove)) {
                    found = true;
                    bestMove = move;
                    // When the high edge fits, the low edge follows by the size: 97 to 147 with a
                    // line at 150 moves by 3 to 100 to 150.
                    newLow = edge == low ? position : position - size;
                }
            }
        }
        if (found) {
            low = newLow;
            high = newLow + size;
        }
    };
    // The axes are independent, so one can snap while the other stays.
    snap(m_horz, m_ys, rect.top, rect.bottom, verticalTolerance);
    snap(m_vert, m_xs, rect.left, rect.right, horizontalTolerance);
}
