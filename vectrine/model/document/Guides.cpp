/*
 * Keeps guide positions as an array of longs along one axis, and the orientation picks which
 * coordinate and which pair of bounds each method uses. Hit testing and trimming go by the bounds,
 * while drawing cuts the line ends to the part of them in view. Moving guides can carry them past
 * the bounds, so OffsetAndTrim moves first and removes strays after. Loading converts older
 * positions to document units and replaces extreme bounds with the unbounded rectangle's edges.
 */
#include "model/document/Guides.h"

#include "model/document/PenLines.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Q2DLtBase.h>

#include <QuarnGDI/contexts/RenderContextStack.h>

#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CGuides, CArrayLong, VERSIONABLE_SCHEMA | 12)

namespace {

constexpr LONG kOldGuideMin = LONG(-0x7FFFFFFF - 1);
constexpr LONG kOldGuideMax = 0x7FFFFFFF;

LONG GuideTwips(LONG value)
{
    return TwipsToDocUnits(value);
}

} // namespace

// Half the LONG range each way, so that a width, 0x3FFFFFFF + 0x40000000 = 0x7FFFFFFF, still fits
// a LONG.
const CRect CGuides::kUnbounded(-0x40000000, -0x40000000, 0x3FFFFFFF, 0x3FFFFFFF);

CGuides::CGuides(int orientation) : m_nOrientation(orientation), m_rcBounds(kUnbounded)
{
}

CGuides::CGuides(const CGuides& other)
    : CArrayLong(other), m_nOrientation(other.m_nOrientation), m_rcBounds(other.m_rcBounds)
{
}

CGuides& CGuides::operator=(const CGuides& other)
{
    // The taken mark is left alone: the target stays as owned as it was before.
    CArrayLong::operator=(other);
    m_nOrientation = other.m_nOrientation;
    m_rcBounds = other.m_rcBounds;
    return *this;
}

bool CGuides::TakeFromArchive()
{
    if (m_bTaken)
        return false;
    m_bTaken = true;
    return true;
}

bool CGuides::IsInBounds(LONG position) const
{
    // The far edge is excluded: bounds from 0 to 100 accept 0 and 99, not 100.
    if (m_nOrientation == Vertical)
        return m_rcBounds.left <= position && position < m_rcBounds.right;
    return m_rcBounds.top <= position && position < m_rcBounds.bottom;
}

CRect CGuides::GetGuideRect(int index) const
{
    const LONG g = GetAt(index);
    if (m_nOrientation == Vertical)
        return CRect(g, m_rcBounds.top, g + 1, m_rcBounds.bottom);
    return CRect(m_rcBounds.left, g, m_rcBounds.right, g + 1);
}

int CGuides::HitTest(const CPoint& point, int tolerance) const
{
    if (!m_rcBounds.PtInRect(point))
        return -1;
    // Widened to 64 bits so that adding the tolerance near the ends of the LONG range cannot
    // overflow.
    const long long p = m_nOrientation == Vertical ? point.x : point.y;
    for (int i = 0; i < GetSize(); ++i) {
        const long long g = GetAt(i);
        // With p = 100 and a tolerance of 3, guides at 97 to 102 hit and 103 does not; a tolerance
        // of 0 hits nothing.
        if (p - tolerance <= g && g < p + tolerance)
            return i;
    }
    return -1;
}

LONG CGuides::Offset(const Q2DLtBase& translation)
{
    const double move = m_nOrientation == Vertical ? translation.GetM13() : translation.GetM23();
    const LONG by = static_cast<LONG>(std::lround(move));
    for (int i = 0; i < GetSize(); ++i)
        ElementAt(i) += by;
    return by;
}

void CGuides::RemoveOutOfBounds()
{
    // Runs backwards so that a removal shifts only places already checked.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (!IsInBounds(GetAt(i)))
            RemoveAt(i);
}

void CGuides::OffsetAndTrim(const Q2DLtBase& translation)
{
    Offset(translation);
    RemoveOutOfBounds();
}

void CGuides::Render(QuarnGDI::CRenderContextStack& stack) const
{
    if (stack.GetDrawMode() != 0 || GetSize() == 0 || !CPreferences::View().IsShowGuides())
        return;
    CRect area = stack.GetVisibleRect();
    area.IntersectRect(area, m_rcBounds);
    if (area.IsRectEmpty())
        return;
    std::vector<CPoint> lines;
    for (int i = 0; i < GetSize(); ++i) {
        const LONG g = GetAt(i);
        if (m_nOrientation == Vertical) {
            lines.emplace_back(g, area.top);
            lines.emplace_back(g, area.bottom);
        } else {
            lines.emplace_back(area.left, g);
            lines.emplace_back(area.right, g);
        }
    }
    // Two points were added per guide, so the count passed is of lines, not points.
    DrawColourLines(stack, CPreferences::View().GetGuidesColour(), lines.data(), GetSize());
}

void CGuides::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 12);
    CArrayLong::Serialize(ar);
    QCFF::SerializeAsByte(ar, m_nOrientation);
    QCFF::Serialize(ar, static_cast<RECT&>(m_rcBounds));
    if (!ar.IsLoading())
        return;
    // Refused here because later code treats anything but Vertical as horizontal.
    if (m_nOrientation != Horizontal && m_nOrientation != Vertical)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // Tested before any conversion, since these extremes mean no limit and must not be scaled as
    // measurements.
    const bool wholePlane = m_rcBounds == CRect(kOldGuideMin, kOldGuideMin, kOldGuideMax, kOldGuideMax);
    if (schema <= 11) {
        // Positions kept in 1/1440 inch.
        for (int i = 0; i < GetSize(); ++i)
            ElementAt(i) = GuideTwips(GetAt(i));
        if (!wholePlane)
            m_rcBounds.SetRect(GuideTwips(m_rcBounds.left), GuideTwips(m_rcBounds.top), GuideTwips(m_rcBounds.right),
                               GuideTwips(m_rcBounds.bottom));
    }
    // Each edge is replaced separately, for every schema, so one open side does not loosen the
    // others.
    if (m_rcBounds.left == kOldGuideMin)
        m_rcBounds.left = kUnbounded.left;
    if (m_rcBounds.top == kOldGuideMin)
        m_rcBounds.top = kUnbounded.top;
    if (m_rcBounds.right == kOldGuideMax)
        m_rcBounds.right = kUnbounded.right;
    if (m_rcBounds.bottom == kOldGuideMax)
        m_rcBounds.bottom = kUnbounded.bottom;
}
