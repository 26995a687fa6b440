/*
 * Runs a pop-up colour picker around one value, m_pChosen, which is both the starting colour and
 * the result. Flyout builds the button and the swatch, fills the grid and selects the current
 * colour. Choices from either control arrive in OnCmdMsg, which updates m_pChosen and then tells
 * the owner; ChooseColourUnder wraps the whole sequence for one button.
 */
#include "studio/editors/FillSwatchFlyout.h"

#include "model/colour/ColourTableVn.h"
#include "model/document/VectrineDoc.h"
#include "studio/colour/VnColourDlg.h"

#include <QuarnUiGdi/GridCell.h>

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>

IMPLEMENT_DYNAMIC(FillSwatchFlyout, QUIFlyout)

BEGIN_MESSAGE_MAP(FillSwatchFlyout, QUIFlyout)
    ON_MESSAGE(QUIFlyout::ClickQueryMessage, &FillSwatchFlyout::OnClickQuery)
END_MESSAGE_MAP()

FillSwatchFlyout::FillSwatchFlyout(CVectrineDoc* pDoc, const CRect& rect, bool includeNone, bool)
    : QUIFlyout(true, true), m_rect(rect), m_includeNone(includeNone), m_pDoc(pDoc)
{
}

FillSwatchFlyout::~FillSwatchFlyout()
{
    // The children before the flyout's own window.
    if (m_swatch.GetSafeHwnd() != nullptr)
        m_swatch.DestroyWindow();
    if (m_button.GetSafeHwnd() != nullptr)
        m_button.DestroyWindow();
}

void FillSwatchFlyout::SetOwner(CWnd* pOwner, QuarnGDI::CColour* pColour)
{
    // The owner is borrowed, but the colour is taken over and deleted with m_pChosen, so it must
    // be a separate heap object or null.
    m_pOwner = pOwner;
    m_pChosen.reset(pColour);
}

void FillSwatchFlyout::SetColour(QuarnGDI::CColour* pColour)
{
    m_pChosen.reset(pColour);
}

void FillSwatchFlyout::SetRGB(COLORREF colour)
{
    m_pChosen = std::make_unique<QuarnGDI::CRGBColour>(colour);
}

BOOL FillSwatchFlyout::Flyout(int x, int y, CWnd* pParent)
{
    // The base call comes first because the controls below need an existing parent window.
    if (!QUIFlyout::Flyout(x, y, pParent))
        return FALSE;
    // For a flyout of 136 by 138 the inner area is (5, 5) to (131, 133): the button takes y 113 to
    // 133 and the swatch 5 to 110, leaving a gap of 3.
    CRect inner(CPoint(0, 0), m_rect.Size());
    inner.DeflateRect(5, 5);
    CString more;
    if (!more.LoadString(IdMoreColours))
        more = L"More Colours...";
    m_button.Create(more, WS_CHILD | WS_VISIBLE, CRect(inner.left, inner.bottom - 20, inner.right, inner.bottom), this,
                    IdMoreColours);
    m_swatch.Create(WS_CHILD | WS_VISIBLE, CRect(inner.left, inner.top, inner.right, inner.bottom - 23), this, IdSwatch);
    m_swatch.SetCellSize(21);
    m_swatch.SetXPMode(true);
    m_swatch.SetFocus();
    if (m_includeNone)
        m_swatch.AddFill(QuarnGDI::CFillNone(0), L"");
    if (m_pDoc != nullptr) {
        const CColourTableVn& table = m_pDoc->GetColourTable();
        for (int i = 0; i < table.GetCount(); ++i)
            if (const QuarnGDI::CColour* pColour = table.GetAt(i))
                m_swatch.AddFill(QuarnGDI::CFillSolid(*pColour), L"");
    }
    if (m_pChosen)
        m_swatch.SetCurSel(m_swatch.FindFill(QuarnGDI::CFillSolid(*m_pChosen)));
    return TRUE;
}

void FillSwatchFlyout::TellOwner()
{
    // SendMessage returns after the owner has handled the command, so m_pChosen must be up to date
    // before this call.
    if (m_pOwner != nullptr)
        m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(IdSwatch, ChosenCode), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL FillSwatchFlyout::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC passes a non-null pHandlerInfo when it merely asks who handles a command; such queries
    // must fall through to the base class without acting.
    if (pHandlerInfo == nullptr && nID == IdSwatch && nCode == static_cast<int>(QuarnUiGdi::CFillSwatch::SelChangeCode)) {
        const QuarnUiGdi::CGridCell* pCell = m_swatch.GetCell(m_swatch.GetCurSel());
        const QuarnGDI::CFill* pFill = pCell != nullptr ? pCell->GetFill() : nullptr;
        // A cell without a solid colour, such as the none cell, clears the choice. A colour is
        // cloned because the original belongs to the cell's fill.
        if (pFill != nullptr && pFill->IsSolid() && static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour() != nullptr)
            m_pChosen.reset(static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour()->Clone());
        else
            m_pChosen.reset();
        TellOwner();
        return TRUE;
    }
    if (pHandlerInfo == nullptr && nID == IdMoreColours && nCode == CN_COMMAND) {
        CVnColourDlg dialog(CVectrineDoc::GetActiveDoc(), m_pChosen.get(), TRUE, GetParent(), 0);
        // Cancelling keeps the earlier colour, though the owner is told in either case. The clone
        // is taken while the dialog still exists.
        if (dialog.DoModal() == IDOK && dialog.GetColour() != nullptr)
            m_pChosen.reset(dialog.GetColour()->Clone());
        TellOwner();
        return TRUE;
    }
    return QUIFlyout::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT FillSwatchFlyout::OnClickQuery(WPARAM, LPARAM lParam)
{
    // These macros keep the sign, so negative coordinates survive where LOWORD would turn them
    // into large positive ones.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return m_swatch.GetSafeHwnd() != nullptr && m_swatch.IsInScrollRegion(point) ? 0 : 1;
}

std::unique_ptr<QuarnGDI::CColour> ChooseColourUnder(CWnd& button, CWnd* pOwner, CVectrineDoc* pDoc,
                                                     const QuarnGDI::CColour* pCurrent)
{
    constexpr int kWidth = 136;
    constexpr int kHeight = 138;
    CRect rect;
    button.GetWindowRect(&rect);
    FillSwatchFlyout flyout(pDoc, CRect(0, 0, kWidth, kHeight), false);
    flyout.SetOwner(pOwner, pCurrent != nullptr ? pCurrent->Clone() : nullptr);
    // Lines up the right edges: a button ending at x 500 puts the flyout at 364, and 364 + 136 is
    // 500 again.
    flyout.TrackFlyout(rect.right - kWidth, rect.bottom, pOwner);
    const QuarnGDI::CColour* pChosen = flyout.GetChosenColour();
    // The flyout started with a clone of the current colour, so an unchanged choice has to be
    // recognised by value and not by address.
    if (pChosen == nullptr || (pCurrent != nullptr && *pChosen == *pCurrent))
        return nullptr;
    // Cloned because the flyout deletes its own colour when this function returns.
    return std::unique_ptr<QuarnGDI::CColour>(pChosen->Clone());
}
