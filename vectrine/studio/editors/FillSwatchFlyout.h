// FillSwatchFlyout: the pop-up grid of the document palette's colours (and,
// when asked, a none cell first) with a "More Colours..." button that opens
// the colour selector. It lives for one tracking: the caller makes it, gives
// it an owner and the current colour, tracks it, and reads the chosen
// colour (none for the none cell) when it has closed. A choice is also sent
// to the owner as a command with the swatch's id and code 256.
#pragma once

#include <QUI/FlatButton.h>
#include <QUI/Flyout.h>
#include <QuarnUiGdi/FillSwatch.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CVectrineDoc;

// The document's colours fly out under the button (their right edges
// together), current the colour given; the colour chosen there, when it
// differs from the current one, or null.
std::unique_ptr<QuarnGDI::CColour> ChooseColourUnder(CWnd& button, CWnd* pOwner, CVectrineDoc* pDoc,
                                                     const QuarnGDI::CColour* pCurrent);

class FillSwatchFlyout : public QUIFlyout
{
    DECLARE_DYNAMIC(FillSwatchFlyout)
public:
    enum : UINT { IdSwatch = 16004, IdMoreColours = 1610, ChosenCode = 256 };

    // The second flag is the callers' and unused here.
    FillSwatchFlyout(CVectrineDoc* pDoc, const CRect& rect, bool includeNone, bool unused = false);
    ~FillSwatchFlyout() override;

    void SetOwner(CWnd* pOwner, QuarnGDI::CColour* pColour);
    // Takes the colour as the current one.
    void SetColour(QuarnGDI::CColour* pColour);
    void SetRGB(COLORREF colour);
    // The flyout keeps it.
    const QuarnGDI::CColour* GetChosenColour() const { return m_pChosen.get(); }

    BOOL Flyout(int x, int y, CWnd* pParent) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    QuarnUiGdi::CFillSwatch& GetSwatch() { return m_swatch; }
    CButton& GetMoreButton() { return m_button; }

protected:
    CSize GetFlyoutSize() const override { return m_rect.Size(); }
    afx_msg LRESULT OnClickQuery(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void TellOwner();

    CRect m_rect;
    bool m_includeNone;
    CWnd* m_pOwner { nullptr };
    QUIFlatButton m_button;
    std::unique_ptr<QuarnGDI::CColour> m_pChosen;
    QuarnUiGdi::CFillSwatch m_swatch;
    CVectrineDoc* m_pDoc;
};
