/*
 * Changes colour tables on the user's behalf: each function settles on a colour or an entry, asks
 * the user where needed, and only then opens an edit scope and touches the table. Every refusal or
 * cancel returns before the scope exists, so it leaves no undo step. Colours are worked on as
 * owned copies, which are freed on return.
 */
#include "commands/colour/PaletteEdits.h"

#include "model/colour/AppPalettes.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/ColourTableEditScope.h"
#include "studio/colour/VnColourDlg.h"

#include <memory>

bool EditColourTableEntry(CVectrineDoc& doc, CColourTableVn& table, int index)
{
    const QuarnGDI::CColour* pEntry = table.GetAt(index);
    if (pEntry == nullptr || index < 0 || index >= table.GetCount())
        return false;
    const auto* pLinked = dynamic_cast<const CLinkedColour*>(pEntry);
    // The dialog gets a copy, so cancelling leaves the table's entry as it was. A linked entry
    // without a base is shown as itself.
    std::unique_ptr<QuarnGDI::CColour> shown(pLinked != nullptr && pLinked->GetBase() != nullptr ? pLinked->GetBase()->Clone()
                                                                                                  : pEntry->Clone());
    // A base colour may carry a name of its own; the user should see the name of the entry being
    // edited.
    shown->SetName(pEntry->GetName());
    CVnColourDlg dialog(&doc, shown.get(), FALSE, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK || dialog.GetColour() == nullptr)
        return false;
    std::unique_ptr<QuarnGDI::CColour> result;
    if (pLinked != nullptr) {
        // A linked entry keeps its link: the new colour becomes its base.
        result.reset(pLinked->Clone());
        // The cast holds because the copy was cloned from an entry just found to be a
        // CLinkedColour.
        static_cast<CLinkedColour&>(*result).SetBase(dialog.GetColour());
        result->SetName(dialog.GetColour()->GetName());
    } else {
        result.reset(dialog.GetColour()->Clone());
    }
    const CString description = L"Edit Gallery Colour";
    // Opened before the table changes and alive until the return, so SetAt falls inside the
    // undoable step.
    CColourTableEditScope scope(doc, result.get(), &description);
    table.SetAt(index, *result);
    return true;
}

bool AddColourToTable(CAppPalettes& palettes, CVectrineDoc& doc, CColourTableVn& table, const QuarnGDI::CColour* pColour,
                      bool dialog, bool warn)
{
    std::unique_ptr<QuarnGDI::CColour> colour;
    if (dialog) {
        std::unique_ptr<CVnColourDlg> selector;
        // The palette manager is opened without pColour; the plain selector starts from it.
        if (&table == palettes.GetCurrentPalette())
            selector = std::make_unique<CPaletteManagerDlg>(&doc, FALSE, AfxGetMainWnd());
        else
            selector = std::make_unique<CVnColourDlg>(&doc, pColour, FALSE, AfxGetMainWnd(), 0);
        if (selector->DoModal() != IDOK || selector->GetColour() == nullptr)
            return false;
        // Decided by the colour passed in, not by the one chosen: with a linked pColour the chosen
        // colour becomes the base of a new link.
        if (pColour != nullptr && dynamic_cast<const CLinkedColour*>(pColour) != nullptr)
            colour = std::make_unique<CLinkedColour>(selector->GetColour());
        else
            colour.reset(selector->GetColour()->Clone());
    } else if (pColour != nullptr) {
        colour.reset(pColour->Clone());
    }
    // Reached with no colour when no dialog was wanted and pColour is null.
    if (!colour)
        return false;
    // Checked before the scope opens, so a duplicate records nothing.
    if (table.Find(*colour) >= 0) {
        if (warn)
            AfxMessageBox(L"That colour is already in the gallery", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const CString description = L"Add New Colour...";
    CColourTableEditScope scope(doc, colour.get(), &description);
    table.Add(*colour);
    return true;
}

bool DeleteColourTableEntry(CVectrineDoc& doc, CColourTableVn& table, int index)
{
    const QuarnGDI::CColour* pEntry = table.GetAt(index);
    if (pEntry == nullptr || index < 0 || index >= table.GetCount())
        return false;
    // The high bit of the key state is set while the key is down.
    if ((::GetKeyState(VK_LCONTROL) & 0x8000) == 0) {
        CString question;
        question.Format(L"Delete this colour '%s'. Are you sure?", pEntry->GetName().GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    const CString description = L"Edit Gallery Colour";
    // No colour goes to the scope here, as a deletion puts none in the entry's place.
    CColourTableEditScope scope(doc, nullptr, &description);
    table.RemoveAt(index);
    return true;
}
