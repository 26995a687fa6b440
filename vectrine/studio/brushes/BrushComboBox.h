// CBrushComboBox: an owner-drawn toolbar combo box whose items are stroke
// brushes (the item data, not owned), each drawn as a sample stroke that
// fills the item's height. Its owner adds the brushes.
#pragma once

#include <QUI/ToolBarControls.h>
#include <QuarnGDI/QuarnGDIForward.h>

class CBrushComboBox : public QUIToolBarComboBox
{
public:
    CBrushComboBox() = default;

    // Owner-drawn items; a selection field 15 pixels high.
    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
    int AddBrush(QuarnGDI::CStroke_Brush* pBrush);
    // The brush of an item; null for an index outside the list.
    QuarnGDI::CStroke_Brush* GetBrush(int index) const;

    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;
    // Nothing for an item outside the list, one without a brush, or while
    // no document is active.
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
};
