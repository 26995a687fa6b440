// CColourToolbarFlyout: the colour button of the context toolbar (Fill
// Start, Fill End, Fill Colour). It shows a colour; a click drops the
// document palette's swatch flyout under it, and a colour picked there (or
// through its "More Colours...") becomes the button's and is told to the
// parent as a command of the button's id and code IColourFlyout::kPicked.
#pragma once

#include "tools/fill/ColourChoice.h"

#include <afxwin.h>

#include <memory>

namespace QuarnGDI {
class CColour;
}

class CColourToolbarFlyout : public CWnd, public IColourFlyout
{
    DECLARE_DYNAMIC(CColourToolbarFlyout)
public:
    CColourToolbarFlyout();
    ~CColourToolbarFlyout() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);

    void SetColourContext(CVectrineDoc* pDoc) override { m_pDoc = pDoc; }
    bool SetColour(const QuarnGDI::CColour* pColour) override;
    const QuarnGDI::CColour* GetColour() const override { return m_pColour.get(); }
    const QuarnGDI::CColour* GetPickedColour() const override { return m_pPicked.get(); }

    // Drops the swatch flyout under the button and tells the parent of a pick.
    void Drop();
    // A colour picked: the button's from now on, and the parent told.
    void Pick(const QuarnGDI::CColour& colour);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CVectrineDoc* m_pDoc { nullptr };
    std::unique_ptr<QuarnGDI::CColour> m_pColour;
    std::unique_ptr<QuarnGDI::CColour> m_pPicked;
};
