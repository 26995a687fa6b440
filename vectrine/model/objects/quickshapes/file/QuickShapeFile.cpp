/*
 * Draws a shape from a symbol in the shared CSymbolLibrary instead of computing its outline.
 * Construction makes sure the library has been looked for, AssignFileShape then ties the object to
 * a category, and the value of handle 0 selects the symbol that BuildCurves fits to the design
 * rectangle. Labels and names are read from the same library, so they follow its current content.
 */
#include "model/objects/quickshapes/file/QuickShapeFile.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/objects/FilledDo.h"
#include "model/tables/gallery/SymbolLibrary.h"

#include <Common/AppRegistry.h>
#include <Common/FileName.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DMath.h>

#include <algorithm>

// Fills in the base fields directly, as there is no handle table; m_fileIndex stays -1 until
// AssignFileShape is called.
CQuickShapeFile::CQuickShapeFile()
{
    m_handleCount = 1;
    m_closed = true;
    m_fillShows = true;
    m_nameId = 0;
    m_handles[0] = Handle { TrackTop, 0, 0 };
    EnsureShapeLibrary();
}

void CQuickShapeFile::EnsureShapeLibrary()
{
    // A missing registry entry or file leaves the library empty without an error, so the next
    // construction tries again.
    CSymbolLibrary& library = CSymbolLibrary::Instance();
    if (library.GetCategoryCount() > 0)
        return;
    CString path;
    if (!QCAppRegistry::Instance().GetRegistry().Get(L"Misc", L"Symbols", path) || path.IsEmpty())
        return;
    if (!QCFileName::Exists(path))
        return;
    library.LoadFile(path);
}

void CQuickShapeFile::AssignFileShape(int index)
{
    // Replacing the whole handle drops the variant chosen before. Five symbols give a last index
    // of 4; an empty category gives 0, not -1.
    const CSymbolLibrary& library = CSymbolLibrary::Instance();
    m_fileIndex = index;
    m_nameText = library.GetCategoryName(index);
    // A shape the library does not hold keeps its handle at the fallback.
    m_handles[0] = Handle { TrackTop, std::max(library.GetSymbolCount(index) - 1, 0), 0 };
}

CString CQuickShapeFile::GetFileShapeName(int index)
{
    return CSymbolLibrary::Instance().GetCategoryName(index);
}

CQuickShapeInfo* CQuickShapeFile::CreateNew() const
{
    // Indices 0 to 5 go through the kind factory, so index 2 asks for kind 33. Otherwise the new
    // object is unassigned, with index -1.
    if (m_fileIndex >= 0 && m_fileIndex <= 5)
        return CreateShapeInfo(m_fileIndex + 31);
    return new CQuickShapeFile;
}

void CQuickShapeFile::BuildCurves(Q2DPolyPolyCurve& out) const
{
    // A missing symbol, or one that is not a CFilledDo, adds no curves.
    const CFilledDo* pSymbol = dynamic_cast<const CFilledDo*>(CSymbolLibrary::Instance().GetSymbol(m_fileIndex, V(0)));
    if (pSymbol == nullptr)
        return;
    const CRect bounds = pSymbol->GetBoundsRect(0);
    // Either extent is a divisor below, so a flat symbol is left out.
    if (bounds.Width() == 0 || bounds.Height() == 0)
        return;
    const CRect& k = m_designRect;
    // Centre the symbol on the origin, scale, then move to the centre of the design rectangle;
    // scaling elsewhere would also shift it. Bounds of 200 by 100 in a 1000 by 1000 rectangle
    // scale by 5 and 10, so proportions may change.
    Q2DLtGeneral t(Q2DLtTranslate(-bounds.left - bounds.Width() / 2, -bounds.top - bounds.Height() / 2));
    t += Q2DLtScale(static_cast<double>(k.Width()) / bounds.Width(), static_cast<double>(k.Height()) / bounds.Height());
    t += Q2DLtTranslate(k.left + k.Width() / 2, k.top + k.Height() / 2);
    // Curves already in out belong to the caller and must not be transformed; the loop starts
    // after them.
    const INT_PTR first = out.GetSize();
    pSymbol->GetCurves(&out);
    for (INT_PTR i = first; i < out.GetSize(); ++i)
        out.GetAt(i)->Transform(t);
}

void CQuickShapeFile::GetLabel(CString& out, int) const
{
    const CSymbolLibrary& library = CSymbolLibrary::Instance();
    out = library.GetCategoryName(m_fileIndex) + L":" + library.GetSymbolName(m_fileIndex, V(0));
}

void CQuickShapeFile::Reset(int)
{
    // The index is ignored because there is one handle; 0 is the category's first symbol.
    m_handles[0].value = 0;
}

void CQuickShapeFile::GetHandleName(CString& out, int) const
{
    out.LoadString(IDS_QS_FILE_TYPE);
}

int CQuickShapeFile::GetDisplayUnit(int) const
{
    return QCUnit::Number;
}

void CQuickShapeFile::GetDisplayValue(int n, QCUnit& out) const
{
    out.SetValue(GetHandle(n).value);
}

void CQuickShapeFile::SetDisplayValue(int n, const QCUnit& value)
{
    // Handle values are whole symbol indices, so the entered value is rounded before it is stored.
    SetHandleValue(n, Q2DRound(value.GetValue()));
}
