// CColourToolbarFlyout: the colour button of the context toolbar (Fill
// Start, Fill End, Fill Colour). Its face shows a colour (a linked colour
// marked by a white corner triangle); a press on the face or the arrow drops
// the document palette's swatch flyout under it when the toolbar agrees, and
// a colour picked there (or through its "More Colours...") becomes the
// button's and is told to the toolbar's owner as WM_NOTIFY from the button's
// command with code IColourFlyout::kPicked, also when it is the colour shown
// already. Without a document or a toolbar nothing drops.
#pragma once

#include "tools/fill/ColourChoice.h"

#include <QUI/TwoPartDynamicFlyoutButton.h>

#include <afxwin.h>

#include <memory>

namespace QuarnGDI {
class CColour;
}

class CColourToolbarFlyout : public QUITwoPartDynamicFlyoutButton, public IColourFlyout
{
    DECLARE_DYNAMIC(CColourToolbarFlyout)
public:
    CColourToolbarFlyout();
    ~CColourToolbarFlyout() override;

    void SetColourContext(CVectrineDoc* pDoc) override { m_pDoc = pDoc; }
    bool SetColour(const QuarnGDI::CColour* pColour) override;
    const QuarnGDI::CColour* GetColour() const override { return m_pColour.get(); }
    const QuarnGDI::CColour* GetPickedColour() const override { return m_pPicked.get(); }

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(CVectrineDoc* pDoc) { m_pDoc = pDoc; }

    // Drops the swatch flyout under the button and tells the owner of a pick.
    void Drop();
    // A colour picked: the button's from now on, and the owner told.
    void Pick(const QuarnGDI::CColour& colour);

    // The colour's square: the size of the library's button pictures.
    static constexpr int kSwatchSize = 16;

protected:
    void DrawFace(CDC& dc, const CRect& face) override;
    void OnDropDown() override { Drop(); }
    void OnFacePressed() override { Drop(); }
    // The flyout tells of a choice.
    afx_msg void OnSwatchChosen();
    DECLARE_MESSAGE_MAP()

private:
    CVectrineDoc* m_pDoc { nullptr };
    std::unique_ptr<QuarnGDI::CColour> m_pColour;
    std::unique_ptr<QuarnGDI::CColour> m_pPicked;
    bool m_chosen { false };
};
