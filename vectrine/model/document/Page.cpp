/*
 * Holds a page's rectangle, its margins and the two guides objects it owns through raw pointers,
 * draws the margin lines and guides, and reads and writes them all. Both guides exist from
 * construction on, so the methods use them without null checks. Each guides object must belong to
 * one page, since the destructor deletes both; SharesGuidesWith finds a breach of that and
 * DropSharedGuides ends it.
 */
#include "model/document/Page.h"

#include "model/document/PenLines.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Common/PaperSizes.h>
#include <QuarnUiGdi/StdObj.h>

#include <QuarnGDI/contexts/RenderContextStack.h>

// VERSIONABLE_SCHEMA makes MFC hand an older schema to Serialize instead of refusing the object,
// which the schema 11 branch there depends on.
IMPLEMENT_SERIAL(CPage, CObject, VERSIONABLE_SCHEMA | 12)

namespace {

CRect TwipsRect(const CRect& rect)
{
    return CRect(TwipsToDocUnits(rect.left), TwipsToDocUnits(rect.top), TwipsToDocUnits(rect.right),
                 TwipsToDocUnits(rect.bottom));
}

// Reads one guides object in place of the one held. Each has one owner: a
// record that names one another page or the spread holds is damaged.
void ReadGuides(CArchive& ar, CGuides*& guides)
{
    auto* read = static_cast<CGuides*>(ar.ReadObject(RUNTIME_CLASS(CGuides)));
    if (!read)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    if (!read->TakeFromArchive())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // The old guides go only after both checks have passed, so a throw above leaves the page with
    // the ones it had.
    delete guides;
    guides = read;
}

} // namespace

CPage::CPage()
    : m_pHorizontalGuides(new CGuides(CGuides::Horizontal)), m_pVerticalGuides(new CGuides(CGuides::Vertical)),
      m_rcPage(0, 0, 0, 0), m_rcMargins(0, 0, 0, 0)
{
}

// Delegating first gives SetRect the guides whose bounds it sets.
CPage::CPage(const CRect& rect) : CPage()
{
    SetRect(rect);
}

CPage::~CPage()
{
    delete m_pHorizontalGuides;
    delete m_pVerticalGuides;
}

void CPage::SetRect(const CRect& rect)
{
    m_rcPage = rect;
    m_pHorizontalGuides->SetBounds(rect);
    m_pVerticalGuides->SetBounds(rect);
}

bool CPage::SharesGuidesWith(const CPage& other) const
{
    const CGuides* mine[] = { m_pHorizontalGuides, m_pVerticalGuides };
    for (const CGuides* guides : mine)
        if (guides == other.m_pHorizontalGuides || guides == other.m_pVerticalGuides)
            return true;
    return false;
}

bool CPage::OwnsGuides(const CObject* pGuides) const
{
    return pGuides == m_pHorizontalGuides || pGuides == m_pVerticalGuides;
}

// Call this on the page that gives way, never with itself as owner: it would then lose its own
// guides undeleted.
void CPage::DropSharedGuides(const CPage& owner)
{
    // The other page owns them: take fresh guides without deleting those.
    if (owner.OwnsGuides(m_pHorizontalGuides))
        m_pHorizontalGuides = new CGuides(CGuides::Horizontal);
    if (owner.OwnsGuides(m_pVerticalGuides))
        m_pVerticalGuides = new CGuides(CGuides::Vertical);
}

// Margins are distances inward from each edge, not coordinates: a page from 0 to 1000 across with
// margins of 50 and 70 gives 50 to 930.
CRect CPage::GetMarginRect() const
{
    return CRect(m_rcPage.left + m_rcMargins.left, m_rcPage.top + m_rcMargins.top, m_rcPage.right - m_rcMargins.right,
                 m_rcPage.bottom - m_rcMargins.bottom);
}

void CPage::Render(QuarnGDI::CRenderContextStack& stack) const
{
    if (stack.GetDrawMode() != 0 || !CPreferences::View().IsShowGuides())
        return;
    const CRect inner = GetMarginRect();
    // Room for four lines of two points each. Line k fills entries 2k and 2k + 1, so with top and
    // bottom margins alone entries 0 to 3 are used and count is 2.
    CPoint lines[8];
    int count = 0;
    auto line = [&](CPoint a, CPoint b) {
        lines[2 * count] = a;
        lines[2 * count + 1] = b;
        ++count;
    };
    if (m_rcMargins.left != 0)
        line(CPoint(inner.left, inner.top), CPoint(inner.left, inner.bottom));
    if (m_rcMargins.top != 0)
        line(CPoint(inner.left, inner.top), CPoint(inner.right, inner.top));
    if (m_rcMargins.right != 0)
        line(CPoint(inner.right, inner.top), CPoint(inner.right, inner.bottom));
    if (m_rcMargins.bottom != 0)
        line(CPoint(inner.left, inner.bottom), CPoint(inner.right, inner.bottom));
    DrawPenLines(stack, QuarnUiGdi_StdObj::GetNiceBluePen(), lines, count);
    m_pHorizontalGuides->Render(stack);
    m_pVerticalGuides->Render(stack);
}

void CPage::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 11, 12);
    Kernel::CRefCount::Serialize(ar);
    QCFF::Serialize(ar, static_cast<RECT&>(m_rcPage));
    QCFF::Serialize(ar, m_rcMargins.left);
    QCFF::Serialize(ar, m_rcMargins.top);
    QCFF::Serialize(ar, m_rcMargins.right);
    QCFF::Serialize(ar, m_rcMargins.bottom);
    if (ar.IsStoring()) {
        // Vertical before horizontal, the order in which the guides are read back below.
        ar << m_pVerticalGuides;
        ar << m_pHorizontalGuides;
        return;
    }
    ReadGuides(ar, m_pVerticalGuides);
    ReadGuides(ar, m_pHorizontalGuides);
    if (schema == 11) {
        // Kept in 1/1440 inch: convert, then snap to the standard paper the
        // page was made from.
        m_rcPage = TwipsRect(m_rcPage);
        m_rcMargins = TwipsRect(m_rcMargins);
        QCPaperSizes papers;
        papers.LoadDefaults();
        // The paper is looked up by the converted width and height, so the conversion has to come
        // first. The top left corner stays and only the right and bottom edges move: with left at
        // 100 and a paper 2000 wide, right becomes 2100.
        const CSize size = papers.Create(m_rcPage.Width(), m_rcPage.Height()).AsCSize();
        m_rcPage.right = m_rcPage.left + size.cx;
        m_rcPage.bottom = m_rcPage.top + size.cy;
    }
}
