/*
 * Feeds the colour manager from the document's colour table and carries its edits back. Cells are
 * added in table order, matching the indices that replacing and removing work with. Each edit
 * checks the document, and the index where there is one, then opens an edit scope before it
 * touches the table.
 */
#include "studio/colour/VnColourManagerDlg.h"

#include "model/colour/ColourTableVn.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/ColourTableEditScope.h"
#include "studio/colour/VnColourDlg.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnUiGdi/ColourGridCell.h>
#include <QuarnUiGdi/GridCtrl.h>

using QuarnUiGdi::CColourManagerDlg;

IMPLEMENT_DYNAMIC(CVnColourManagerDlg, CColourManagerDlg)

CVnColourManagerDlg::CVnColourManagerDlg(CVectrineDoc* pDoc) : CColourManagerDlg(nullptr), m_pDoc(pDoc) {}

int CVnColourManagerDlg::FillColourGrid()
{
    if (m_pDoc == nullptr)
        return 0;
    const CColourTableVn& table = m_pDoc->GetColourTable();
    for (int i = 0; i < table.GetCount(); ++i)
        GetColourGrid().AddCell(new QuarnUiGdi::CColourGridCell(*table.GetAt(i)));
    return table.GetCount();
}

QuarnUiGdi::CColourDlg* CVnColourManagerDlg::CreateColourEditor(const QuarnGDI::CColour* pColour)
{
    // No pointer to the new dialog is kept here, so disposing of it is left to the caller.
    return new CVnColourDlg(m_pDoc, pColour, FALSE, nullptr, 0);
}

int CVnColourManagerDlg::FindColour(const QuarnGDI::CColour& colour)
{
    return m_pDoc != nullptr ? m_pDoc->GetColourTable().Find(colour) : -1;
}

void CVnColourManagerDlg::ReplaceColour(int index, const QuarnGDI::CColour& colour)
{
    if (m_pDoc == nullptr || index < 0 || index >= m_pDoc->GetColourTable().GetCount())
        return;
    const CString description = L"Edit Gallery Colour";
    // Declared before the change and alive until the function returns, so SetAt happens wholly
    // inside the scope.
    CColourTableEditScope scope(*m_pDoc, const_cast<QuarnGDI::CColour*>(&colour), &description);
    m_pDoc->GetColourTable().SetAt(index, colour);
}

void CVnColourManagerDlg::AddColour(const QuarnGDI::CColour& colour)
{
    if (m_pDoc == nullptr)
        return;
    const CString description = L"Add New Colour...";
    CColourTableEditScope scope(*m_pDoc, const_cast<QuarnGDI::CColour*>(&colour), &description);
    m_pDoc->GetColourTable().Add(colour);
}

void CVnColourManagerDlg::RemoveColour(int index)
{
    if (m_pDoc == nullptr || index < 0 || index >= m_pDoc->GetColourTable().GetCount())
        return;
    const CString description = L"Edit Gallery Colour";
    // A removal brings no new colour, hence the null where the other edits pass theirs.
    CColourTableEditScope scope(*m_pDoc, nullptr, &description);
    m_pDoc->GetColourTable().RemoveAt(index);
}
