/*
 * Lists stroke brushes in a toolbar combo box and paints each as a sample stroke. AddBrush keeps
 * the label as the item's text and the bare pointer as its data, and DrawItem gets the pointer
 * back through GetBrush, so a brush must outlive its item.
 */
#include "studio/brushes/BrushComboBox.h"

#include "model/document/VectrineDoc.h"

#include <QUI/ButtonDefinition.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnUiGdi/StrokeBrushGridCell.h>

namespace {

constexpr int kBrushItemHeight = 20;
constexpr int kBrushFieldHeight = 15;

} // namespace

BOOL CBrushComboBox::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    QUIButtonDefinition drawn = definition;
    // Without CBS_HASSTRINGS an owner-drawn combo would keep the pointer given to AddString as the
    // item data; with it, text and brush pointer are held apart. The definition is copied because
    // the caller's is const.
    drawn.params[5] = (drawn.params[5] & ~static_cast<DWORD>(CBS_OWNERDRAWVARIABLE)) | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    if (!QUIToolBarComboBox::CreateWnd(pToolBar, drawn, rect))
        return FALSE;
    // Index -1 means the selection field, not a row of the list.
    SetItemHeight(-1, kBrushFieldHeight);
    return TRUE;
}

int CBrushComboBox::AddBrush(QuarnGDI::CStroke_Brush* pBrush)
{
    const int index = AddString(pBrush != nullptr ? pBrush->GetLabel() : CString());
    if (index >= 0)
        SetItemDataPtr(index, pBrush);
    return index;
}

QuarnGDI::CStroke_Brush* CBrushComboBox::GetBrush(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<QuarnGDI::CStroke_Brush*>(GetItemDataPtr(index));
}

void CBrushComboBox::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemHeight = kBrushItemHeight;
}

void CBrushComboBox::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    // An empty combo can ask for item -1 to be drawn; GetBrush answers null for it.
    QuarnGDI::CStroke_Brush* pBrush = GetBrush(static_cast<int>(pDraw->itemID));
    if (pBrush == nullptr || CVectrineDoc::GetActiveDoc() == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    const CRect rect(pDraw->rcItem);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The brush's sample stroke across the item's whole height.
    const QuarnUiGdi::CStrokeBrushGridCell sample(pBrush);
    sample.Draw(*pDC, CRect(rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1), false);
}
