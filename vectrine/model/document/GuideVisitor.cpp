/*
 * Walks the guides of a spread and its pages, and lets derived visitors hit-test them or
 * invalidate the areas they cover. The spread's own guides come before those of its pages, and
 * vertical ones before horizontal. The hit testers keep their first hit, so this order decides
 * between guides that lie together.
 */
#include "model/document/GuideVisitor.h"

#include "model/document/DocHint.h"
#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/document/PageHints.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"

void CGuideVisitor::VisitSpread(CSpread* pSpread)
{
    if (!pSpread)
        return;
    VisitGuides(&pSpread->GetVerticalGuides());
    VisitGuides(&pSpread->GetHorizontalGuides());
    for (int i = 0; i < pSpread->GetPageCount(); ++i)
        VisitPage(pSpread->GetPage(i));
}

void CGuideVisitor::VisitPage(CPage* pPage)
{
    VisitGuides(&pPage->GetVerticalGuides());
    VisitGuides(&pPage->GetHorizontalGuides());
}

void CVHitTesterGuide::VisitGuides(CGuides* pGuides)
{
    // The walk goes on after a hit; without this test a later list could replace it.
    if (m_pGuides)
        return;
    const int index = pGuides->HitTest(m_point, m_nTolerance);
    if (index >= 0) {
        m_pGuides = pGuides;
        m_nIndex = index;
    }
}

void CVHitTesterPageHints::VisitSpread(CSpread* pSpread)
{
    if (m_pHints || !pSpread)
        return;
    const int index = pSpread->GetPageHints().HitTest(m_point, m_iconSize);
    if (index >= 0) {
        m_pHints = &pSpread->GetPageHints();
        m_nIndex = index;
    }
}

void CVInvalidateGuides::Run()
{
    // Checked here because the visits below use m_pDoc without testing it.
    if (m_pDoc && m_pDoc->GetSpread(m_nSpread))
        VisitSpreadAt(m_pDoc, m_nSpread);
}

void CVInvalidateGuides::VisitGuides(CGuides* pGuides)
{
    for (int i = 0; i < pGuides->GetSize(); ++i) {
        // The area lives for one pass of the loop, so a receiver of the hint must not keep its
        // address.
        CSpreadRect area(m_nSpread, pGuides->GetGuideRect(i), 1);
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
        m_pDoc->CloseCmdGroup();
    }
}

void CVInvalidateGuides::VisitPage(CPage* pPage)
{
    CGuideVisitor::VisitPage(pPage);
    const CRect m = pPage->GetMarginRect();
    // Each margin line becomes a strip one unit thick, as a CRect with equal sides is empty: a
    // right margin at 50 gives 50 to 51.
    const CRect edges[] = {
        CRect(m.left, m.top, m.right, m.top + 1),
        CRect(m.left, m.bottom, m.right, m.bottom + 1),
        CRect(m.left, m.top, m.left + 1, m.bottom),
        CRect(m.right, m.top, m.right + 1, m.bottom),
    };
    m_pDoc->OpenCmdGroup();
    for (const CRect& edge : edges) {
        CSpreadRect area(m_nSpread, edge, 1);
        m_pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
    }
    m_pDoc->CloseCmdGroup();
}
