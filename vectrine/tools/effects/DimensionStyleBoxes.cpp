/*
 * Maps three toolbar combo boxes to single parts of a dimension style and back. Text position and
 * units travel in each entry's item data, while precision is the entry's own index, so the order
 * in which Fill adds the precision entries is a rule that Show and Read rely on. A box has to be
 * filled before Show can select anything in it.
 */
#include "tools/effects/DimensionStyleBoxes.h"

#include "Vectrine/EditToolsRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"

namespace DimensionStyleBoxes {

CComboBox* Find(UINT id)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
        return nullptr;
    return dynamic_cast<CComboBox*>(pMain->GetDescendantWindow(static_cast<int>(id), FALSE));
}

void Fill(UINT id, CComboBox& box, const CDimensionRouter* pRouter)
{
    // A box that already has entries is left alone, so a caller that wants other units must empty
    // it first.
    if (box.GetSafeHwnd() == nullptr || box.GetCount() > 0)
        return;
    if (id == ID_DIMENSION_ALIGN) {
        const UINT names[] = { IDS_DIMENSION_ABOVE, IDS_DIMENSION_ON_LINE, IDS_DIMENSION_BELOW };
        for (int i = 0; i < 3; ++i)
            box.SetItemData(box.AddString(LoadToolText(names[i])), static_cast<DWORD_PTR>(i));
    } else if (id == ID_DIMENSION_UNITS) {
        if (pRouter == nullptr)
            return;
        CArray<int> units;
        pRouter->GetUnitChoices(units);
        for (INT_PTR i = 0; i < units.GetSize(); ++i) {
            const CString name =
                units[i] == kUnitHorizontal ? LoadToolText(IDS_DIMENSION_RULER_UNITS) : GetUnitName(units[i]);
            // Going through INT_PTR keeps the sign of the unit; Show and Read cast back the same
            // way.
            box.SetItemData(box.AddString(name), static_cast<DWORD_PTR>(static_cast<INT_PTR>(units[i])));
        }
    } else {
        box.AddString(L"0");
        // Entry n lands at index n: n = 2 adds "2 - 0.00" at index 2, which Read takes as
        // precision 2.
        for (int n = 1; n <= 8; ++n) {
            CString item;
            item.Format(L"%d - 0.%s", n, CString(L'0', n).GetString());
            box.AddString(item);
        }
    }
}

void Show(UINT id, CComboBox& box, const CDsBase& style)
{
    int shown = -1;
    if (id == ID_DIMENSION_PRECISION) {
        shown = style.GetPrecision() >= 0 && style.GetPrecision() < box.GetCount() ? style.GetPrecision() : -1;
    } else {
        const int value = id == ID_DIMENSION_ALIGN ? style.GetTextPosition() : style.GetUnits();
        for (int i = 0; i < box.GetCount(); ++i)
            if (static_cast<int>(static_cast<INT_PTR>(box.GetItemData(i))) == value)
                shown = i;
    }
    if (box.GetCurSel() != shown)
        box.SetCurSel(shown);
}

// Sets one part of the style and leaves the rest as it came, so the caller must apply it with the
// returned mask.
bool Read(UINT id, CComboBox& box, CDsBase& style, int& mask)
{
    const int chosen = box.GetCurSel();
    if (chosen < 0)
        return false;
    if (id == ID_DIMENSION_ALIGN) {
        style.SetTextPosition(static_cast<int>(box.GetItemData(chosen)));
        mask = CDsBase::MaskTextPosition;
    } else if (id == ID_DIMENSION_UNITS) {
        style.SetUnits(static_cast<int>(static_cast<INT_PTR>(box.GetItemData(chosen))));
        mask = CDsBase::MaskUnits;
    } else {
        style.SetPrecision(chosen);
        mask = CDsBase::MaskPrecision;
    }
    return true;
}

} // namespace DimensionStyleBoxes
