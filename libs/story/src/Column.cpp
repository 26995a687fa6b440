/*
 * Holds a text column's box, measure and wrap shapes, reports the extents of its lines and
 * archives its settings. Each setter here, and a completed load, asks the layout to compose again;
 * the extent queries only read the lines already present. The lines themselves are not archived.
 */
#include "Story/Column.h"

#include "Story/Layout.h"

#include <Common/FF.h>

#include <algorithm>
#include <cmath>

namespace Story {

namespace {

long RoundColumn(double v)
{
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<long>(std::floor(v + 0.5));
}

// Wrap shapes are polygons of a drawing; more points than this are damage.
constexpr DWORD kMaxWrapPoints = 1u << 22;
constexpr DWORD kMaxWrapShapes = 4096;

} // namespace

void CColumn::SetFlowBox(const CRect& box)
{
    m_flowBox = box;
    Changed();
}

void CColumn::SetMeasure(int measure)
{
    m_measure = measure;
    Changed();
}

void CColumn::SetIsSingleLineOnly(bool on)
{
    m_singleLine = on;
    Changed();
}

void CColumn::AddWrapShape(const CWrapShape& shape)
{
    m_wrapShapes.push_back(shape);
    Changed();
}

void CColumn::RemoveWrapShapes()
{
    m_wrapShapes.clear();
    Changed();
}

void CColumn::Changed()
{
    // A column without a layout just keeps the new setting.
    if (m_pLayout)
        m_pLayout->Uncompose();
}

CRect CColumn::GetBBox() const
{
    CRect box(0, 0, 0, 0);
    bool any = false;
    for (const CLine& line : m_lines) {
        const CRect r(RoundColumn(line.startX), RoundColumn(line.top), RoundColumn(line.startX + std::max(line.width, 0.0)),
                      RoundColumn(line.bottom));
        // UnionRect passes over empty rectangles, so a first line of no width would lose its
        // position if merged into the starting box; it is taken as it is instead.
        if (!any)
            box = r;
        else
            box.UnionRect(box, r);
        any = true;
    }
    return box;
}

double CColumn::GetTextWidthUsed(bool) const
{
    double w = 0;
    for (const CLine& line : m_lines)
        w = std::max(w, line.width);
    return w;
}

double CColumn::GetTextHeightUsed(bool) const
{
    if (m_lines.empty())
        return 0;
    // Relies on the lines being in order from top to bottom.
    return m_lines.back().bottom - m_lines.front().top;
}

CPoint CColumn::GetArtisticOrigin() const
{
    if (m_lines.empty())
        return CPoint(m_flowBox.left, m_flowBox.top);
    return CPoint(m_flowBox.left, RoundColumn(m_lines.front().baseline));
}

void CColumn::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 10, 10);
    RECT box = m_flowBox;
    QCFF::Serialize(ar, box);
    QCFF::Serialize(ar, m_measure);
    QCFF::Serialize(ar, m_singleLine);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_wrapShapes.size());
        for (const CWrapShape& s : m_wrapShapes) {
            RECT borders = s.borders;
            QCFF::Serialize(ar, borders);
            ar << static_cast<DWORD>(s.counts.size());
            for (int c : s.counts)
                ar << c;
            ar << static_cast<DWORD>(s.points.size());
            for (POINT p : s.points)
                ar << p.x << p.y;
        }
        return;
    }
    m_flowBox = box;
    DWORD shapes = 0;
    ar >> shapes;
    // A shape takes at least 24 bytes, its borders and two counts, so a count the archive cannot
    // hold is refused before the loop starts.
    if (shapes > kMaxWrapShapes || shapes > ar.GetAvailableBound() / 24)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    m_wrapShapes.clear();
    for (DWORD i = 0; i < shapes; ++i) {
        CWrapShape s;
        RECT borders;
        QCFF::Serialize(ar, borders);
        s.borders = borders;
        DWORD counts = 0;
        ar >> counts;
        if (counts > kMaxWrapPoints || counts > ar.GetAvailableBound() / 4)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // Summed in 64 bits so that it cannot wrap: 2^22 counts below 2^31 stay under 2^53.
        ULONGLONG total = 0;
        for (DWORD c = 0; c < counts; ++c) {
            int n = 0;
            ar >> n;
            if (n < 0)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            total += static_cast<ULONGLONG>(n);
            s.counts.push_back(n);
        }
        DWORD points = 0;
        ar >> points;
        // The counts share out one run of points, so they must add up to it: counts 3 and 4 need
        // exactly 7 points. This is checked before the resize, so a damaged number allocates
        // nothing.
        if (points != total || points > kMaxWrapPoints || points > ar.GetAvailableBound() / 8)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        s.points.resize(points);
        for (POINT& p : s.points)
            ar >> p.x >> p.y;
        m_wrapShapes.push_back(std::move(s));
    }
    Changed();
}

} // namespace Story
