// CSymbolLibrary: the process-wide library the file QuickShape draws its
// symbols from: one group per category (a layer of the symbols file), whose
// children are the symbols. Every query answers something usable: names of
// categories out of range are "Missing" and symbols out of range the
// fallback square. User-interface thread only.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>

class CSymbolLibrary
{
public:
    static CSymbolLibrary& Instance();

    int GetCategoryCount() const;
    // 0 for a category out of range.
    int GetSymbolCount(int category) const;
    CString GetCategoryName(int category) const;
    CString GetSymbolName(int category, int symbol) const;
    // The symbol, or the fallback square (0, 0)-(1000, 1000) when either
    // index is out of range.
    CBaseDo* GetSymbol(int category, int symbol) const;

    // Opens the symbols file as a drawing: each layer of its first spread
    // becomes a category of the objects on it that touch the spread's pages.
    // False when the path is empty or the file does not open as a drawing.
    bool LoadFile(const CString& path);
    // Takes the categories group built from a symbols file (null empties the
    // library).
    void AdoptCategories(CGroupDo* pCategories);

private:
    CSymbolLibrary();

    CBaseDo* GetFallback() const;
    const CDoContainer* GetCategory(int category) const;

    Kernel::CPtr<CGroupDo> m_categories;
    mutable Kernel::CPtr<CPolyCurveDo> m_fallback;
};
