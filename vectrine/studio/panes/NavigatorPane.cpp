/*
 * Hosts the thumbnail control above two zoom buttons and keeps it tied to the active view.
 * Document hints and size changes both end in Refresh, which hands over the view with its document
 * and marks the thumbnail dirty. The buttons act on the view's zoom and don't touch the thumbnail
 * themselves.
 */
#include "studio/panes/NavigatorPane.h"

#include "model/document/VectrineDoc.h"
#include "view/VectrineView.h"
#include "Vectrine/StudioRes.h"

#include <cmath>

IMPLEMENT_DYNCREATE(NavigatorPane, VNDockPane)

BEGIN_MESSAGE_MAP(NavigatorPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_BN_CLICKED(NavigatorPane::IdZoomIn, &NavigatorPane::OnZoomIn)
    ON_BN_CLICKED(NavigatorPane::IdZoomOut, &NavigatorPane::OnZoomOut)
END_MESSAGE_MAP()

namespace {

// Every hint but the begin and end of changes and edits and the colour and
// bitmap-category hints.
constexpr LPARAM kNavigatorHints = static_cast<LPARAM>(0xFFC1FFD9u);

// Two 16-pixel images: a magnifier with plus and with minus.
void DrawZoomImages(CBitmap& strip)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // Made from the screen's DC, since a new memory DC holds a monochrome bitmap and would give a
    // monochrome strip.
    strip.CreateCompatibleBitmap(&screen, 32, 16);
    CBitmap* pOld = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 32, 16, GetSysColor(COLOR_BTNFACE));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (int i = 0; i < 2; ++i) {
        const int x = 16 * i;
        dc.Draw3dRect(x + 2, 2, 9, 9, ink, ink);
        dc.FillSolidRect(x + 10, 10, 4, 4, ink);
        dc.FillSolidRect(x + 4, 6, 5, 1, ink);
        if (i == 0)
            dc.FillSolidRect(x + 6, 4, 1, 5, ink);
    }
    dc.SelectObject(pOld);
}

} // namespace

NavigatorPane::NavigatorPane() : VNDockPane(IDS_PANE_NAVIGATOR, CSize(250, 110), CSize(250, 250), CSize(250, 500)) {}

NavigatorPane::~NavigatorPane()
{
    // Done here while the child controls, which are members, still exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT NavigatorPane::GetTabCommandID() const { return ID_TAB_NAVIGATOR; }

int NavigatorPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    DrawZoomImages(m_images);
    if (!m_navigator.Create(CRect(0, 0, 0, 0), this, IdNavigator))
        return -1;
    m_zoomOut.Create(CRect(0, 0, 0, 0), this, IdZoomOut);
    m_zoomOut.SetImage(&m_images, 1);
    m_zoomOut.SetTooltip(L"Zoom Out");
    m_zoomIn.Create(CRect(0, 0, 0, 0), this, IdZoomIn);
    m_zoomIn.SetImage(&m_images, 0);
    m_zoomIn.SetTooltip(L"Zoom In");
    return 0;
}

void NavigatorPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnCreate has made the children.
    if (m_navigator.GetSafeHwnd() == nullptr)
        return;
    if (cx > 0 && cy > 0) {
        // At 250 x 250 the thumbnail takes 242 x 214 and ends at y = 218; the buttons start at y =
        // 222, zoom in at x = 194 and zoom out at x = 222.
        m_navigator.MoveWindow(4, 4, cx - 8, cy - 36);
        Refresh();
    }
    m_zoomOut.MoveWindow(cx - 28, cy - 28, 24, 24);
    m_zoomIn.MoveWindow(cx - 56, cy - 28, 24, 24);
}

void NavigatorPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    // One bit within the mask is enough; a hint of 0 refreshes nothing.
    if ((hint & kNavigatorHints) != 0)
        Refresh();
}

void NavigatorPane::Refresh()
{
    if (m_navigator.GetSafeHwnd() == nullptr)
        return;
    CVectrineView* pView = GetActiveVectrineView();
    m_navigator.SetDocView(pView != nullptr ? pView->GetDocument() : nullptr, pView);
    // Needed even after SetDocView, which does nothing when document and view are the same as
    // before.
    m_navigator.Invalidate();
}

void NavigatorPane::ZoomBy(int numerator, int denominator)
{
    CVectrineView* pView = GetView();
    if (pView == nullptr)
        return;
    // Works in whole percents, rounded at each step, so the two buttons aren't exact inverses: 100
    // goes out to 67, and 67 comes back in to 101.
    const int percent = static_cast<int>(std::lround(pView->GetZoom() * 100));
    pView->SetZoom(::MulDiv(percent, numerator, denominator) / 100.0);
}

void NavigatorPane::OnZoomIn() { ZoomBy(3, 2); }

void NavigatorPane::OnZoomOut() { ZoomBy(2, 3); }
