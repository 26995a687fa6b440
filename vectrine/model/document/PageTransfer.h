// Pages off their spreads: when pages are inserted or removed, or the page
// setup changes, the document takes the affected pages off their spreads with
// everything drawn on them, lets the model lay the pages out again and puts
// them back, moving their contents with them. The undo record of a page
// deletion keeps a transfer to put the pages back.
//
// Page and spread ids come from the document model; an id that names no page
// or spread of the document is refused, never used as an index.
#pragma once

#include "model/document/ObjectPosition.h"
#include "model/document/PageHints.h"

#include <Kernel/Ptr.h>

#include <vector>

class CPage;
class CSpread;
class CVectrineDoc;

// One page with what was drawn on it while it is off its spread.
struct CSavedPage
{
    Kernel::CPtr<CPage> m_pPage;
    CObjectPositions m_positions;
    CPageHints m_hints;
};

class CPageTransfer
{
public:
    CPageTransfer() = default;
    CPageTransfer(const CPageTransfer&) = delete;
    CPageTransfer& operator=(const CPageTransfer&) = delete;
    virtual ~CPageTransfer() = default;

    // Count pages from a page id off their spreads; spreads left without
    // pages leave the document (the transfer keeps them for putting back).
    // False, with nothing taken, for a page id the document does not hold
    // or when the transfer already holds pages.
    bool TakePages(CVectrineDoc& doc, int firstPageId, int count);
    // Every page of every spread from a spread id on; those spreads leave the
    // document.
    bool TakeSpreadsFrom(CVectrineDoc& doc, int firstPageId, int firstSpreadId);
    // Places the pages with ids first page id .. first page id + count - 1
    // where the model says, creating spreads and blank pages as needed.
    // False when the model names no spread for one of them (that page stays
    // in the transfer).
    bool PutBack(CVectrineDoc& doc, int count);
    bool PutBackAll(CVectrineDoc& doc) { return PutBack(doc, GetSavedPageCount()); }
    // Moves the other transfer's pages in before the page of this transfer
    // that has the other's first page id, and its spreads that are out of the
    // document to the end of the kept spreads; the other is left empty.
    void Splice(CVectrineDoc& doc, CPageTransfer& other);

    int GetFirstPageId() const { return m_nFirstPageId; }
    int GetFirstSpreadId() const { return m_nFirstSpreadId; }
    int GetSavedPageCount() const { return static_cast<int>(m_pages.size()); }
    const CSavedPage& GetSavedPage(int index) const { return m_pages[index]; }
    int GetKeptSpreadCount() const { return static_cast<int>(m_spreads.size()); }
    CSpread* GetKeptSpread(int index) const { return m_spreads[index].Get(); }
    bool IsEmpty() const { return m_pages.empty() && m_spreads.empty(); }

private:
    void Keep(CSpread* pSpread);
    void SavePage(CSpread& spread, int pageIndex);
    CSpread* SpreadForPut(CVectrineDoc& doc, int spreadId);
    void PlacePage(CVectrineDoc& doc, int pageId, CSpread& spread, CSavedPage& saved);

    std::vector<Kernel::CPtr<CSpread>> m_spreads;
    std::vector<CSavedPage> m_pages;
    int m_nFirstPageId { 0 };
    int m_nFirstSpreadId { 0 };
};

// Copies everything drawn on one page (objects, guides, hints) onto another,
// moved by the difference of the pages' top-left corners. False, with nothing
// copied, when either id names no page of the document or both are the same.
bool CopyPageContents(CVectrineDoc& doc, int destPageId, int sourcePageId);

// The layer of the spread that takes objects saved from the given layer: the
// web layer for the web layer, the layer itself when the spread holds it,
// else the first layer of that name, else a new empty copy of it, added to
// the spread and made current.
CLayer* MatchingLayer(CSpread& spread, const CLayer* pSaved);
