// CLinesCT: the command target of line styles, line ends, dimension styles
// and stroke brushes. Every line change on a selection is one line-style
// command; with nothing selected the same change goes to the document's
// object defaults and nothing is recorded. It takes the line pane's and the
// line-style gallery's studio notifications, the brush pane's brush, and the
// brush controls of the context toolbar.
#pragma once

#include "commands/targets/BaseCt.h"

#include <afxwin.h>

namespace QuarnGDI {
class CLineStyle;
class CStroke_Brush;
}
class CBaseDo;
class CDsBase;
class StrokeBrushManager_Doc;

class CLinesCT : public CBaseCt
{
    DECLARE_DYNAMIC(CLinesCT)
public:
    CLinesCT() = default;

    // The first selected object's style; with nothing selected the
    // defaults' brush style while the paintbrush tool is current, else
    // their line style. Null when there is none.
    virtual const QuarnGDI::CLineStyle* CurrentLineStyle() const;
    // The parts of the style the mask chooses, to the selection as one
    // step, or to the defaults (the brush style while the paintbrush tool
    // is current). False without a view.
    virtual bool ApplyLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask);

    // The brush on the object's line, made a brush stroke first when it is
    // not one; groups pass it to what they hold. The stroke uses the
    // document's brush of the same identity, which a copy joins when the
    // document has none yet.
    static void ApplyBrushToObject(CBaseDo* pObject, StrokeBrushManager_Doc& brushes,
                                   QuarnGDI::CStroke_Brush& brush);

    bool IsBrushWarningPending() const { return m_bBrushWarningPending; }

    // The line style's parts named by a part mask of the studio's masked
    // style code: 0x1 the kind, 0x2 the width, 0x4 the pattern, 0x8 the join,
    // 0x10 and 0x20 the start and end, 0x40 behind the fill, 0x100 ends
    // inside the path, 0x200 the cap, 0x800 the mitre limit, 0x10000 the pen
    // angle (the kind's own settings); all bits: the whole style.
    static DWORD LinePartsOfStudioMask(DWORD studioMask);

protected:
    bool IsPaintbrushCurrent() const;
    // Selection not empty: the style as one command; else the defaults of
    // every kind.
    void ApplyMaskedStyle(const QuarnGDI::CLineStyle& style, DWORD mask);
    void ApplyBrush(QuarnGDI::CStroke_Brush& brush);
    // The parts (a studio part mask) that a style chosen from a list or the
    // gallery sets: its kind (dashes, chain, nib), style id and line ends.
    static constexpr DWORD kChosenStyleMask = 0x10135;

    // On while the selection holds a brush stroke, or, with nothing
    // selected, while the defaults have a brush line style. Shows the
    // brush warning once when it is pending.
    afx_msg void OnUpdateEditCurrentBrush(CCmdUI* pCmdUI);
    // The width box shows the single object's (or the defaults') width in
    // points; a width typed or picked goes to the selection or the defaults.
    afx_msg void OnUpdateLineWidth(CCmdUI* pCmdUI);
    afx_msg void OnLineWidthTyped();
    afx_msg void OnLineWidthPicked();
    void ApplyLineWidth(const CString& text);
    // The style, start and end boxes show the single object's (or the
    // defaults') line; a choice goes round as the masked-style notification.
    afx_msg void OnUpdateLineStyleBox(CCmdUI* pCmdUI);
    afx_msg void OnLineStyleBoxChosen(UINT id);
    // The dimension-line boxes, for a selection of one dimension line.
    afx_msg void OnUpdateDimensionBox(CCmdUI* pCmdUI);
    afx_msg void OnDimensionBoxChosen(UINT id);
    afx_msg void OnUpdateBrushWidth(CCmdUI* pCmdUI);
    // Inside one "Dimension Style" step, every selected dimension line takes the style's masked parts.
    void ApplyDimensionStyle(const CDsBase& style, int mask);
    afx_msg void OnBrushWidthChanged();
    afx_msg void OnUpdateBrushOpacity(CCmdUI* pCmdUI);
    afx_msg void OnBrushOpacityChanged();

    // Studio notifications.
    afx_msg void OnLineDragFeedback(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnLineStyleDrop(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnChainDrop(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnChosenLineStyle(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnMaskedLineStyle(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnApplyChain(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnToggleBehindFill(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnToggleScaleWithObject(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnLineWeight(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnApplyDimensionStyle(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnApplyBrush(NMHDR* pHeader, LRESULT* pResult);
    // The brush preview's click: Brush Edit on the document's brush it shows.
    afx_msg void OnEditCurrentBrush();
    // Tools > Create Vector Brush: the selection drawn from the last object
    // to the first makes a vector brush, which Brush Edit names and files in
    // a category of the library; nothing is made when no filled shape shows.
    afx_msg void OnCreateVectorBrush();
    afx_msg void OnUpdateCreateVectorBrush(CCmdUI* pCmdUI);
    void NewBrush(const QuarnGDI::CStroke_Brush& brush);
    // Format > Chain Line: the display list editor on a copy of the single
    // object's chain; OK applies the edited chain as one step.
    afx_msg void OnEditChainLine();
    afx_msg void OnUpdateEditChainLine(CCmdUI* pCmdUI);
    // The Brushes pane's menus, carried out by the pane.
    afx_msg void OnBrushCommand(UINT id);
    afx_msg void OnUpdateBrushCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

public:
    // The brush controls' changes, as the controls report them.
    void ApplyBrushWidth(int width);
    void ApplyBrushOpacity(int percent);

private:
    bool m_bBrushWarningPending { false };

private:
    // Whether the units box holds angle units (-1 while it was never filled).
    int m_unitsAngular { -1 };
};
