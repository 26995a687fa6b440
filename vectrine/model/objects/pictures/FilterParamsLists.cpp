/*
 * Searches and rebuilds nested adjustment lists by recursion: one function returns a pointer into
 * the given list, the other builds a new list and leaves the old one unchanged.
 */
#include "model/objects/pictures/FilterParamsLists.h"

#include <Raster/CompositeFilterParams.h>

CFilterParams* FindFilterParams(CFilterParams* pList, int type)
{
    if (pList == nullptr)
        return nullptr;
    // The list is tested before its entries, so a composite can itself be the match. The pointer
    // found still belongs to the list.
    if (pList->GetType() == type)
        return pList;
    if (const auto* pComposite = dynamic_cast<const CCompositeFilterParams*>(pList))
        for (int i = 0; i < pComposite->GetCount(); ++i)
            if (CFilterParams* pFound = FindFilterParams(pComposite->GetAt(i), type))
                return pFound;
    return nullptr;
}

namespace {

// The entry goes in once; further places of its type get copies, so the new
// list owns each of its entries once.
CFilterParams* Replace(CFilterParams* pEntry, const CFilterParams* pList, bool& used)
{
    if (pList->GetType() == pEntry->GetType()) {
        if (used)
            return pEntry->Clone();
        used = true;
        return pEntry;
    }
    const auto* pComposite = dynamic_cast<const CCompositeFilterParams*>(pList);
    if (pComposite == nullptr)
        return pList->Clone();
    auto* pResult = new CCompositeFilterParams;
    // With an entry of type A, the list A, B, A becomes the entry, a clone of B and a clone of the
    // entry.
    for (int i = 0; i < pComposite->GetCount(); ++i)
        pResult->Add(Replace(pEntry, pComposite->GetAt(i), used));
    return pResult;
}

}  // namespace

CFilterParams* ReplaceFilterParams(CFilterParams* pEntry, const CFilterParams* pList)
{
    if (pList == nullptr)
        return nullptr;
    if (pEntry == nullptr)
        return pList->Clone();
    bool used = false;
    // When no place has its type, pEntry is not in the result and stays the caller's.
    return Replace(pEntry, pList, used);
}
