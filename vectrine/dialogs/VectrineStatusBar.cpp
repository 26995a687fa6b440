/*
 * Builds two status bars from tables: one of command ids, which makes the panes in order, and one
 * that pairs pane positions with button bitmaps. Both Create methods hand their tables to
 * CreateBar and then size and fill the panes that show text. A click on the page indicator or the
 * zoom percentage is passed on as that pane's command by the OnPaneClick overrides.
 */
#include "dialogs/VectrineStatusBar.h"

#include <Vectrine/PrintRes.h>
#include <Vectrine/StatusBarRes.h>

#include <iterator>

IMPLEMENT_DYNAMIC(CVectrineStatusBar, QUICustomStatusBar)
IMPLEMENT_DYNAMIC(PrintPreviewStatusBar, QUICustomStatusBar)

namespace {

// The order must match the pane enum of CVectrineStatusBar, whose values are used as positions:
// ID_PAGE_INDICATOR stands third and PaneIndicator is 2.
const UINT kMainIndicators[] = {
    ID_PAGE_FIRST, ID_PAGE_PREVIOUS, ID_PAGE_INDICATOR,        ID_PAGE_NEXT,        ID_PAGE_LAST,
    ID_PAGE_MANAGER, ID_SEPARATOR,   ID_INDICATOR_OBJECT_NAME, ID_VIEW_STUDIO_TABS,
};

// Follows the enum of PrintPreviewStatusBar in the same way: the zoom box stands second and
// PaneZoom is 1.
const UINT kPreviewIndicators[] = {
    ID_PREVIEW_ZOOM_OUT,    ID_PREVIEW_ZOOM_BOX, ID_PREVIEW_ZOOM_IN,    ID_PREVIEW_ZOOM_TOOL,
    ID_PREVIEW_ACTUAL_SIZE, ID_PREVIEW_FIT_PAGE, ID_PREVIEW_FILE_PRINT, ID_PREVIEW_CLOSE,
};

struct Button
{
    int pane;
    UINT bitmap;
};

// PaneIndicator, PaneMessage and PaneName have no entry, as they show text and not a picture.
const Button kMainButtons[] = {
    { CVectrineStatusBar::PaneFirst, IDB_STATUS_FIRST_PAGE },   { CVectrineStatusBar::PanePrevious, IDB_STATUS_PREVIOUS_PAGE },
    { CVectrineStatusBar::PaneNext, IDB_STATUS_NEXT_PAGE },     { CVectrineStatusBar::PaneLast, IDB_STATUS_LAST_PAGE },
    { CVectrineStatusBar::PanePages, IDB_STATUS_PAGE_MANAGER }, { CVectrineStatusBar::PaneStudio, IDB_STATUS_STUDIO_TABS },
};

const Button kPreviewButtons[] = {
    { PrintPreviewStatusBar::PaneZoomOut, IDB_STATUS_ZOOM_OUT },
    { PrintPreviewStatusBar::PaneZoomIn, IDB_STATUS_ZOOM_IN },
    { PrintPreviewStatusBar::PaneZoomTool, IDB_STATUS_ZOOM_TOOL },
    { PrintPreviewStatusBar::PaneActualSize, IDB_STATUS_ACTUAL_SIZE },
    { PrintPreviewStatusBar::PaneFitPage, IDB_STATUS_FIT_PAGE },
    { PrintPreviewStatusBar::PanePrint, IDB_STATUS_PRINT },
    { PrintPreviewStatusBar::PaneClose, IDB_STATUS_CLOSE_PREVIEW },
};

// Creates the window, its panes and buttons.
BOOL CreateBar(QUICustomStatusBar& bar, CWnd* pParentWnd, DWORD dwStyle, UINT nID, const UINT* indicators, int count,
               const Button* buttons, int buttonCount, int minHeight)
{
    // The qualified call makes the base window. A plain bar.Create would go to the derived
    // override, which calls this function again without end. The panes must exist before buttons
    // are put on them.
    if (pParentWnd == nullptr || !bar.QUICustomStatusBar::Create(pParentWnd, dwStyle, nID) ||
        !bar.SetIndicators(indicators, count))
        return FALSE;
    for (int i = 0; i < buttonCount; ++i)
        if (!bar.AddButton(buttons[i].pane, buttons[i].bitmap))
            return FALSE;
    bar.SetMinHeight(minHeight);
    bar.LayoutButtons();
    return TRUE;
}

// The width of a text in the bar's font.
int TextWidth(CWnd& bar, LPCTSTR text)
{
    CClientDC dc(&bar);
    CFont* pOld = nullptr;
    // A null font means the window uses the system font; the device context then keeps the font it
    // came with.
    if (auto hFont = reinterpret_cast<HFONT>(bar.SendMessage(WM_GETFONT)))
        pOld = dc.SelectObject(CFont::FromHandle(hFont));
    const int width = dc.GetTextExtent(text).cx;
    // The bar's font must not stay selected when the device context is released.
    if (pOld != nullptr)
        dc.SelectObject(pOld);
    return width;
}

} // namespace

BOOL CVectrineStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CreateBar(*this, pParentWnd, dwStyle, nID, kMainIndicators, static_cast<int>(std::size(kMainIndicators)),
                   kMainButtons, static_cast<int>(std::size(kMainButtons)), kMinHeight))
        return FALSE;
    // The page buttons' pictures: the outer pair narrow and tall, the inner
    // pair the other way round.
    SetButtonSizes(PaneFirst, CSize(7, 16), CSize(9, 14));
    SetButtonSizes(PaneLast, CSize(7, 16), CSize(9, 14));
    SetButtonSizes(PanePrevious, CSize(9, 14), CSize(7, 16));
    SetButtonSizes(PaneNext, CSize(9, 14), CSize(7, 16));
    // Passing the current style back changes only the pane's width.
    SetPaneInfo(PaneIndicator, ID_PAGE_INDICATOR, GetPaneStyle(PaneIndicator), kIndicatorWidth);
    SetPaneText(PaneIndicator, L"0 of 0");
    SetPaneExtended(PaneIndicator, 6, 4880);
    SetPaneInfo(PaneMessage, ID_SEPARATOR, GetPaneStyle(PaneMessage), kMessageWidth);
    SetPaneExtended(PaneMessage, SBPS_STRETCH, 6146);
    SetPaneInfo(PaneName, ID_INDICATOR_OBJECT_NAME, GetPaneStyle(PaneName), kNameWidth);
    SetPaneText(PaneName, L"");
    // CreateBar placed the buttons for the earlier pane widths, and the widths set since then
    // shift the panes.
    LayoutButtons();
    return TRUE;
}

void CVectrineStatusBar::OnPaneHover(int index)
{
    // The other panes leave the frame's message as it is.
    if (index != PaneIndicator)
        return;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(IDS_PAGE_INDICATOR_HINT);
}

void CVectrineStatusBar::OnPaneClick(int index)
{
    // The indicator opens the page manager through the page commands.
    if (index == PaneIndicator)
        SendPaneCommand(index);
}

BOOL PrintPreviewStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CreateBar(*this, pParentWnd, dwStyle, nID, kPreviewIndicators,
                   static_cast<int>(std::size(kPreviewIndicators)), kPreviewButtons,
                   static_cast<int>(std::size(kPreviewButtons)), kMinHeight))
        return FALSE;
    // The zoom pane is as wide as the widest percentage it shows.
    SetPaneInfo(PaneZoom, ID_PREVIEW_ZOOM_BOX, GetPaneStyle(PaneZoom), TextWidth(*this, L"10000%"));
    SetPaneText(PaneZoom, L"");
    return TRUE;
}

void PrintPreviewStatusBar::OnPaneClick(int index)
{
    // The percentage opens the preview's zoom box.
    if (index == PaneZoom)
        SendPaneCommand(index);
}
