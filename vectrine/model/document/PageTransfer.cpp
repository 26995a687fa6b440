/*
 * Takes pages with their objects and hints off their spreads and later puts them back where the
 * document model then places them. TakePages or TakeSpreadsFrom fills the transfer and records the
 * first page and spread ids; the model is expected to be laid out anew before PutBack, which asks
 * it for each page's spread, rectangle and margins. Saved pages and kept spreads are matched to
 * ids by their offset from those first ids, so the order of both lists matters. CopyPageContents
 * works without a transfer and leaves the source page as it was.
 */
#include "model/document/PageTransfer.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"

#include "Vectrine/PagesRes.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtTranslate.h>

#include <algorithm>

namespace {

// The layers whose objects belong to pages: every layer, then the web layer.
std::vector<CLayer*> PageLayers(const CSpread& spread)
{
    std::vector<CLayer*> layers;
    for (int i = 0; i < spread.GetLayerCount(); ++i)
        layers.push_back(spread.GetLayer(i));
    if (CLayer* pWeb = spread.GetWebLayer())
        layers.push_back(pWeb);
    return layers;
}

struct PageOfDoc
{
    CSpread* pSpread { nullptr };
    int index { -1 };
};

// The spread and the index within it of a page id, when the document holds
// that page where the model says.
PageOfDoc FindPage(const CVectrineDoc& doc, int pageId)
{
    const CVnDocModel& model = doc.GetDocModel();
    if (!model.IsValidPageId(pageId))
        return {};
    const int spreadId = model.GetSpreadIdForPageId(pageId);
    CSpread* pSpread = doc.GetSpread(spreadId);
    const int first = model.GetFirstPageIdForSpreadId(spreadId);
    if (!pSpread || first < 0)
        return {};
    // Page 5 of a spread whose first page id is 4 has index 1. The range check catches a model and
    // a document that disagree about the page count.
    const int index = pageId - first;
    if (index < 0 || index >= pSpread->GetPageCount())
        return {};
    return { pSpread, index };
}

} // namespace

CLayer* MatchingLayer(CSpread& spread, const CLayer* pSaved)
{
    // Without a saved layer the objects go to the current one.
    if (!pSaved)
        return spread.GetCurrentLayer();
    if (pSaved->IsWebLayer())
        return spread.GetWebLayer();
    // Objects that go back to the spread they came from keep their own layer,
    // even where two layers share a name.
    if (spread.IndexOfLayer(pSaved) >= 0)
        return const_cast<CLayer*>(pSaved);
    if (CLayer* pLayer = spread.FindLayerByName(pSaved->GetName()))
        return pLayer;
    // The new layer joins the spread, so the next object saved from the same layer finds it by
    // name instead of adding another.
    CLayer* pLayer = pSaved->CloneEmpty();
    spread.AddLayer(pLayer);
    return pLayer;
}

// Keeps each spread once, in the order first met. A duplicate would shift the later entries, which
// SpreadForPut looks up by position.
void CPageTransfer::Keep(CSpread* pSpread)
{
    if (std::none_of(m_spreads.begin(), m_spreads.end(),
                     [&](const Kernel::CPtr<CSpread>& kept) { return kept.Get() == pSpread; }))
        m_spreads.emplace_back(pSpread);
}

// Objects and hints are collected while the page is still in the spread, since the tests for what
// lies on it go by page index. Removing the page first would make that index name another page or
// none.
void CPageTransfer::SavePage(CSpread& spread, int pageIndex)
{
    CSavedPage saved;
    saved.m_pPage = spread.GetPage(pageIndex);
    for (CLayer* pLayer : PageLayers(spread)) {
        // The index advances only past objects that stay; after a removal the next object has
        // moved into the same place.
        for (int i = 0; i < pLayer->GetCount();) {
            CBaseDo* pObject = pLayer->GetItem(i);
            if (!spread.IsObjectOnPage(pageIndex, pObject)) {
                ++i;
                continue;
            }
            // The position holds the object while it belongs to no layer.
            saved.m_positions.emplace_back(new CObjectPosition(spread, pObject));
            pLayer->RemoveAt(i);
        }
    }
    CPageHints& hints = spread.GetPageHints();
    for (int i = 0; i < hints.GetCount();) {
        if (spread.IsHintOnPage(pageIndex, hints.GetAt(i))) {
            // Added to the saved list before its removal, so the hint is held by one list or the
            // other throughout.
            saved.m_hints.Add(hints.GetAt(i));
            hints.RemoveAt(i);
        } else {
            ++i;
        }
    }
    spread.RemovePage(pageIndex);
    m_pages.push_back(std::move(saved));
}

bool CPageTransfer::TakePages(CVectrineDoc& doc, int firstPageId, int count)
{
    const PageOfDoc first = FindPage(doc, firstPageId);
    // PutBack empties the saved pages but keeps their slots and the kept spreads, so a transfer
    // that has taken something stays non-empty and is refused here even after its pages went back.
    if (!first.pSpread || count < 0 || !IsEmpty())
        return false;
    m_nFirstPageId = firstPageId;
    m_nFirstSpreadId = doc.GetSpreadIndex(first.pSpread);
    int spreadIndex = m_nFirstSpreadId;
    int position = first.index;
    int remaining = count;
    // With two-page spreads, three pages from index 1 on take one page of the first spread, which
    // stays, and both pages of the next, which leaves the document.
    while (remaining > 0 && spreadIndex < doc.GetSpreadCount()) {
        CSpread* pSpread = doc.GetSpread(spreadIndex);
        Keep(pSpread);
        const int take = std::min(pSpread->GetPageCount() - position, remaining);
        // The position stays fixed because each removal brings the next page into it.
        for (int i = 0; i < take; ++i)
            SavePage(*pSpread, position);
        remaining -= std::max(take, 0);
        // Removing the spread brings the following one to the same index, so the index advances
        // only when the spread stays.
        if (pSpread->GetPageCount() == 0)
            doc.RemoveSpreads(spreadIndex, 1);
        else
            ++spreadIndex;
        // Only the first spread can start part way through.
        position = 0;
    }
    // The document may run out of spreads before count pages are taken; GetSavedPageCount tells
    // how many were.
    return true;
}

bool CPageTransfer::TakeSpreadsFrom(CVectrineDoc& doc, int firstPageId, int firstSpreadId)
{
    // A spread id equal to the spread count is accepted: nothing is taken, but the ids are
    // recorded, so PutBack can add pages at the end.
    if (firstPageId < 0 || firstSpreadId < 0 || firstSpreadId > doc.GetSpreadCount() || !IsEmpty())
        return false;
    m_nFirstPageId = firstPageId;
    m_nFirstSpreadId = firstSpreadId;
    for (int s = firstSpreadId; s < doc.GetSpreadCount(); ++s) {
        CSpread* pSpread = doc.GetSpread(s);
        Keep(pSpread);
        while (pSpread->GetPageCount() > 0)
            SavePage(*pSpread, 0);
    }
    // Removed in one go after the loop, so the indexes stay valid while pages are taken; m_spreads
    // still holds the spreads.
    doc.RemoveSpreads(firstSpreadId, doc.GetSpreadCount() - firstSpreadId);
    return true;
}

void CPageTransfer::Splice(CVectrineDoc& doc, CPageTransfer& other)
{
    // If this transfer starts at page 4 and the other at page 6, the other's pages go in at index
    // 2, before the saved page 6. The clamp puts pages from outside the range at the nearer end.
    const int at = std::clamp(other.m_nFirstPageId - m_nFirstPageId, 0, GetSavedPageCount());
    m_pages.insert(m_pages.begin() + at, std::make_move_iterator(other.m_pages.begin()),
                   std::make_move_iterator(other.m_pages.end()));
    for (const Kernel::CPtr<CSpread>& spread : other.m_spreads)
        if (doc.GetSpreadIndex(spread.Get()) < 0)
            Keep(spread.Get());
    other.m_pages.clear();
    other.m_spreads.clear();
}

CSpread* CPageTransfer::SpreadForPut(CVectrineDoc& doc, int spreadId)
{
    // Spreads taken from id 2 on are kept in document order, so id 3 finds kept spread 1.
    const int kept = spreadId - m_nFirstSpreadId;
    if (kept >= 0 && kept < GetKeptSpreadCount()) {
        CSpread* pKept = m_spreads[kept].Get();
        // A kept spread still in the document (only some of its pages were
        // taken) is never inserted twice.
        if (doc.GetSpread(spreadId) != pKept && doc.GetSpreadIndex(pKept) < 0) {
            // Fills the gap with new spreads, so that the kept one really lands at spreadId.
            while (doc.GetSpreadCount() < spreadId)
                doc.InsertSpread(doc.GetSpreadCount(), new CSpread(IDS_LAYER_DEFAULT));
            doc.InsertSpread(spreadId, pKept);
        }
    }
    // Also serves ids beyond the kept spreads, as when the new layout needs more spreads than
    // before.
    while (doc.GetSpreadCount() <= spreadId)
        doc.InsertSpread(doc.GetSpreadCount(), new CSpread(IDS_LAYER_DEFAULT));
    return doc.GetSpread(spreadId);
}

void CPageTransfer::PlacePage(CVectrineDoc& doc, int pageId, CSpread& spread, CSavedPage& saved)
{
    const CVnDocModel& model = doc.GetDocModel();
    // Clamped because earlier pages of this spread may not be back yet.
    const int index = std::clamp(pageId - model.GetFirstPageIdForSpreadId(model.GetSpreadIdForPageId(pageId)), 0,
                                 spread.GetPageCount());
    CPage* pPage = saved.m_pPage.Get();
    // Both are read before SetRect and SetMargins replace them; the move and the paper layer need
    // the old values.
    const CPoint oldTopLeft = pPage->GetRect().TopLeft();
    CRect oldMargins = pPage->GetMarginRect();
    pPage->SetRect(model.GetPageRect(pageId));
    pPage->SetMargins(model.GetMargins(pageId));
    spread.InsertPage(index, pPage);

    // A page going from (0, 0) to (1000, 0) shifts its contents by 1000 to the right.
    const CPoint move = pPage->GetRect().TopLeft() - oldTopLeft;
    const Q2DLtTranslate translation(move.x, move.y);
    const Q2DLtGeneral t(translation);
    for (const Kernel::CPtr<CObjectPosition>& position : saved.m_positions) {
        CBaseDo* pObject = position->GetSavedObject();
        if (!pObject)
            continue;
        pObject->Transform(t);
        spread.AddObject(pObject, MatchingLayer(spread, position->GetLayer()));
    }
    // The old margin rectangle moved with the page and the new one cover the
    // same area of the page, so a page that only moves leaves the paper
    // layer's backdrops where the move put them.
    oldMargins.OffsetRect(move);
    spread.AdaptPaperLayer(pPage->GetMarginRect(), oldMargins);
    pPage->GetVerticalGuides().OffsetAndTrim(translation);
    pPage->GetHorizontalGuides().OffsetAndTrim(translation);
    for (const Kernel::CPtr<CPageHint>& hint : saved.m_hints.GetHints()) {
        hint->Transform(translation);
        spread.GetPageHints().Add(hint.Get());
    }
    // The slot is emptied, not erased, because PutBack finds the later pages by their index.
    saved = CSavedPage();
}

bool CPageTransfer::PutBack(CVectrineDoc& doc, int count)
{
    const CVnDocModel& model = doc.GetDocModel();
    bool placedAll = true;
    for (int i = 0; i < count; ++i) {
        const int pageId = m_nFirstPageId + i;
        const int spreadId = model.GetSpreadIdForPageId(pageId);
        // The remaining pages are still placed after one without a spread.
        if (spreadId < 0) {
            placedAll = false;
            continue;
        }
        CSpread* pSpread = SpreadForPut(doc, spreadId);
        // With first page id 4, two saved pages and a count of 3, pages 4 and 5 come from the
        // transfer and page 6 is a new blank one with the model's margins.
        if (i < GetSavedPageCount() && m_pages[i].m_pPage) {
            PlacePage(doc, pageId, *pSpread, m_pages[i]);
        } else {
            auto* pPage = new CPage(model.GetPageRect(pageId));
            pPage->SetMargins(model.GetMargins(pageId));
            const int index = pageId - model.GetFirstPageIdForSpreadId(spreadId);
            pSpread->InsertPage(std::clamp(index, 0, pSpread->GetPageCount()), pPage);
        }
    }
    return placedAll;
}

bool CopyPageContents(CVectrineDoc& doc, int destPageId, int sourcePageId)
{
    const PageOfDoc dest = FindPage(doc, destPageId);
    const PageOfDoc source = FindPage(doc, sourcePageId);
    if (!dest.pSpread || !source.pSpread || destPageId == sourcePageId)
        return false;
    CPage* pDestPage = dest.pSpread->GetPage(dest.index);
    const CPage* pSourcePage = source.pSpread->GetPage(source.index);
    const CPoint move = pDestPage->GetRect().TopLeft() - pSourcePage->GetRect().TopLeft();
    const Q2DLtTranslate translation(move.x, move.y);
    const Q2DLtGeneral t(translation);

    for (CLayer* pLayer : PageLayers(*source.pSpread)) {
        // Copies may land in the same layer; they are not examined again.
        const int count = pLayer->GetCount();
        for (int i = 0; i < count; ++i) {
            CBaseDo* pObject = pLayer->GetItem(i);
            if (!source.pSpread->IsObjectOnPage(source.index, pObject))
                continue;
            // An object that gives no clone is left out, and the copy goes on.
            CBaseDo* pCopy = pObject->Clone();
            if (!pCopy)
                continue;
            pCopy->Transform(t);
            dest.pSpread->AddObject(pCopy, MatchingLayer(*dest.pSpread, pLayer));
        }
    }

    // Only the copied guides move; the page's own guides stay where they are.
    auto appendGuides = [&](const CGuides& from, CGuides& to) {
        // Shifts a copy of the list, so the source page's guides keep their places.
        CGuides moved(from);
        moved.Offset(translation);
        for (int i = 0; i < moved.GetSize(); ++i)
            to.Add(moved.GetAt(i));
    };
    appendGuides(pSourcePage->GetVerticalGuides(), pDestPage->GetVerticalGuides());
    appendGuides(pSourcePage->GetHorizontalGuides(), pDestPage->GetHorizontalGuides());

    CPageHints& sourceHints = source.pSpread->GetPageHints();
    // Both pages may share a spread and so this list; the count taken beforehand keeps the
    // appended copies out of the loop.
    const int hintCount = sourceHints.GetCount();
    for (int i = 0; i < hintCount; ++i) {
        if (!source.pSpread->IsHintOnPage(source.index, sourceHints.GetAt(i)))
            continue;
        // Cloned because hints are held by pointer: adding the source hint itself would move the
        // original too.
        CPageHint* pCopy = sourceHints.GetAt(i)->Clone();
        dest.pSpread->GetPageHints().Add(pCopy);
        pCopy->Transform(translation);
    }
    return true;
}
