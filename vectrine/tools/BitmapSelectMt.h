// CBitmapSelectMt: the pointer tool of pictures. Its context toolbar offers
// the picture controls, and two one-shot picking modes replace the next
// drag: "Transparent Colour" picks a colour under the pointer (shown
// magnified) that becomes the picture's transparent colour, and "Red Eye"
// takes the red out of eyes at a click or in a dragged rectangle. After
// either drag the tool is the ordinary pointer again.
#pragma once

#include "tools/SelectMt.h"
#include "tools/magnifier/ColourPicker.h"

#include <memory>

class CNewBitmapDo;
class CRedEyeParams;

class CBitmapSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CBitmapSelectMt)
public:
    enum { ModePointer = 0, ModeTransparentColour = 1, ModeRedEye = 2 };
    enum { TransparentColourCursor = 502, RedEyeCursor = 238 };

    CBitmapSelectMt();
    ~CBitmapSelectMt() override;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;

    int GetMode() const { return m_mode; }
    CColourPicker* GetColourPicker() const { return m_pPicker.get(); }
    // The pixel rectangle of the picture's bitmap that a layout rectangle
    // covers (normalised; empty when the picture has no bitmap).
    static CRect LayoutToPixels(const CNewBitmapDo& picture, const CRect& layout, const Q2DLtGeneral& layoutToSpread);

protected:
    afx_msg void OnTransparentColour();
    afx_msg void OnUpdateTransparentColour(CCmdUI* pCmdUI);
    afx_msg void OnRedEye();
    afx_msg void OnUpdateRedEye(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool HasOneSelected() const;
    void PickAtDragPoint();
    void ApplyTransparentColour();
    void ApplyRedEye();

    int m_mode { ModePointer };
    std::unique_ptr<CColourPicker> m_pPicker;
};
