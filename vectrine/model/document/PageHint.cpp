/*
 * Keeps a note's anchor point in document coordinates and finds, moves, draws and archives the
 * note from that point. HitTest takes the icon size from its caller, while Render converts the
 * point to device coordinates and lets the system draw the icon at its own size, so zooming moves
 * the icon without scaling it.
 */
#include "model/document/PageHint.h"

#include "model/units/Measure.h"

#include "Vectrine/PagesRes.h"

#include <Common/FF.h>
#include <Q2DLtBase.h>

#include <QuarnGDI/contexts/RenderContextStack.h>

#include <afxwin.h>

IMPLEMENT_SERIAL(CPageHint, CObject, VERSIONABLE_SCHEMA | 12)

CPageHint::CPageHint() : m_point(0, 0)
{
    m_strText.LoadString(IDS_PAGE_HINT_TEXT);
}

CPageHint::CPageHint(const CPageHint& other)
    : CObject(), Kernel::CRefCount(), m_point(other.m_point), m_strText(other.m_strText), m_nKind(other.m_nKind)
{
}

bool CPageHint::HitTest(const CPoint& point, const CSize& iconSize) const
{
    return point.x >= m_point.x && point.y >= m_point.y && point.x < m_point.x + iconSize.cx &&
           point.y < m_point.y + iconSize.cy;
}

void CPageHint::Transform(const Q2DLtBase& transform)
{
    transform.ApplyTo(m_point);
}

HICON CPageHint::GetIcon() const
{
    static constexpr UINT kIcons[kKindCount] = { IDI_PAGE_HINT_0, IDI_PAGE_HINT_1, IDI_PAGE_HINT_2, IDI_PAGE_HINT_3 };
    if (m_nKind < 0 || m_nKind >= kKindCount)
        return nullptr;
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcons[m_nKind]));
}

void CPageHint::Render(QuarnGDI::CRenderContextStack& stack) const
{
    HDC dc = stack.GetDeviceDC();
    HICON icon = GetIcon();
    if (!dc || !icon)
        return;
    // LPtoDP overwrites what it is given, so a copy keeps m_point in document units.
    CPoint at = m_point;
    stack.LPtoDP(&at, 1);
    ::DrawIcon(dc, at.x, at.y, icon);
}

void CPageHint::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 12);
    Kernel::CRefCount::Serialize(ar);
    QCFF::Serialize(ar, static_cast<POINT&>(m_point));
    QCFF::Serialize(ar, m_strText);
    QCFF::SerializeAsWord(ar, m_nKind);
    // From schema 12 on the point is stored in document units; an older 1440 becomes one inch
    // here.
    if (ar.IsLoading() && schema <= 11)
        m_point = CPoint(TwipsToDocUnits(m_point.x), TwipsToDocUnits(m_point.y));  // kept in 1/1440 inch
}
