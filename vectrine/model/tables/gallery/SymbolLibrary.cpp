/*
 * Answers queries for symbols by category and index, and fills its categories from a drawing file.
 * LoadFile opens the file as a temporary document, moves the suitable objects of each layer into a
 * new group and then discards the document. The queries check their indexes against these groups
 * and fall back to a substitute name or a square made on demand. Symbols are returned as plain
 * pointers that the library keeps holding.
 */
#include "model/tables/gallery/SymbolLibrary.h"

#include "Vectrine/resource.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"

#include <afxwin.h>

#include <memory>

#include <Q2DCurve.h>

CSymbolLibrary& CSymbolLibrary::Instance()
{
    static CSymbolLibrary library;
    return library;
}

// Starts with an empty group because the queries use m_categories without a null check;
// AdoptCategories keeps that rule.
CSymbolLibrary::CSymbolLibrary() : m_categories(new CGroupDo) {}

int CSymbolLibrary::GetCategoryCount() const
{
    return m_categories->GetCount();
}

const CDoContainer* CSymbolLibrary::GetCategory(int category) const
{
    if (category < 0 || category >= m_categories->GetCount())
        return nullptr;
    CBaseDo* pGroup = m_categories->GetItem(category);
    // An item that gives no container counts as a missing category, although GetCategoryName still
    // gives its name.
    return pGroup != nullptr ? pGroup->GetContainer() : nullptr;
}

int CSymbolLibrary::GetSymbolCount(int category) const
{
    const CDoContainer* pCategory = GetCategory(category);
    return pCategory != nullptr ? pCategory->GetCount() : 0;
}

CString CSymbolLibrary::GetCategoryName(int category) const
{
    if (category >= 0 && category < m_categories->GetCount())
        return m_categories->GetItem(category)->GetName();
    CString missing;
    missing.LoadString(IDS_MISSING);
    return missing;
}

CString CSymbolLibrary::GetSymbolName(int category, int symbol) const
{
    const CDoContainer* pCategory = GetCategory(category);
    // A bad category gives the "missing" text, but a bad symbol in a good category gives an empty
    // name.
    if (pCategory == nullptr) {
        CString missing;
        missing.LoadString(IDS_MISSING);
        return missing;
    }
    // Callers keep the symbol within the category; a stray index still
    // answers rather than reaching past the list.
    const CBaseDo* pSymbol = symbol >= 0 && symbol < pCategory->GetCount() ? pCategory->GetAt(symbol) : nullptr;
    return pSymbol != nullptr ? pSymbol->GetName() : CString();
}

CBaseDo* CSymbolLibrary::GetSymbol(int category, int symbol) const
{
    const CDoContainer* pCategory = GetCategory(category);
    if (pCategory == nullptr || symbol < 0 || symbol >= pCategory->GetCount())
        return GetFallback();
    return pCategory->GetAt(symbol);
}

CBaseDo* CSymbolLibrary::GetFallback() const
{
    // Made on the first miss and kept, so later misses return the same object. The member is
    // mutable because the queries are const.
    if (!m_fallback) {
        Q2DCurve square;
        square.StartCurve(CPoint(0, 0));
        square.AddLine(CPoint(1000, 0));
        square.AddLine(CPoint(1000, 1000));
        square.AddLine(CPoint(0, 1000));
        square.AddClose();
        m_fallback = new CPolyCurveDo(square);
        m_fallback->InvalidateAll();
    }
    return m_fallback.Get();
}

void CSymbolLibrary::AdoptCategories(CGroupDo* pCategories)
{
    m_categories = pCategories != nullptr ? pCategories : new CGroupDo;
}

// Adds to the categories already there, so loading a second file extends the library;
// AdoptCategories replaces them instead.
bool CSymbolLibrary::LoadFile(const CString& path)
{
    if (path.IsEmpty())
        return false;
    // A document of the program's own class on a template of its own, so
    // that opening it touches none of the documents the user has open.
    auto pTemplate = std::make_unique<CMultiDocTemplate>(IDR_VECTRINETYPE, RUNTIME_CLASS(CVectrineDoc), nullptr, nullptr);
    auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->CreateNewDocument());
    if (pDoc == nullptr)
        return false;
    // At least one spread is required because the code below takes spread 0 without a further
    // check.
    const bool opened = pDoc->OnOpenDocument(path) != FALSE && pDoc->GetSpreadCount() > 0;
    if (opened) {
        CSpread* pSpread = pDoc->GetSpread(0);
        // With no pages this stays empty, no object can intersect it, and the categories come out
        // empty.
        CRect pages(0, 0, 0, 0);
        for (int i = 0; i < pSpread->GetPageCount(); ++i)
            pages.UnionRect(pages, pSpread->GetPageRect(i));
        for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
            CLayer* pLayer = pSpread->GetLayer(l);
            Kernel::CPtr<CGroupDo> category = new CGroupDo;
            category->SetName(pLayer->GetName());
            // The index moves on only when an object stays, since a removal shifts the next one
            // into its place. With A, B, C and only B off the pages, A goes at 0, B is passed at 0
            // and C goes at 1.
            for (int i = 0; i < pLayer->GetCount();) {
                // This reference keeps the object alive between leaving the layer and joining the
                // category.
                Kernel::CPtr<CBaseDo> object = pLayer->GetItem(i);
                // IntersectRect needs a common area: an object whose bounds only share an edge
                // with the pages stays behind.
                CRect touching;
                if (object && category->CanAccept(object.Get()) &&
                    touching.IntersectRect(object->GetBoundsRect(1), pages)) {
                    pLayer->Remove(object.Get());
                    category->Add(object.Get());
                } else {
                    ++i;
                }
            }
            category->OnChildrenChanged();
            category->InvalidateAll();
            // Added even when it is empty, so the new categories follow the order of the layers.
            m_categories->Add(category.Get());
        }
        m_categories->OnChildrenChanged();
        m_categories->InvalidateAll();
    }
    // The document is detached from its template before it is deleted. The moved symbols outlive
    // it because their categories hold them.
    pTemplate->RemoveDocument(pDoc);
    delete pDoc;
    return opened;
}
