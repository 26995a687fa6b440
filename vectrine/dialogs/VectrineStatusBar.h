// The status bars of the main window. CVectrineStatusBar carries the page
// buttons, the page indicator, the message pane, the object name pane and
// the studio tabs' button; PrintPreviewStatusBar replaces it while print
// preview shows, with the preview's zoom, print and close buttons and its
// zoom percentage. Both send their buttons' commands to the main frame.
#pragma once

#include <QUI/CustomStatusBar.h>

class CVectrineStatusBar : public QUICustomStatusBar
{
    DECLARE_DYNAMIC(CVectrineStatusBar)
public:
    // Pane positions.
    enum { PaneFirst, PanePrevious, PaneIndicator, PaneNext, PaneLast, PanePages, PaneMessage, PaneName, PaneStudio };
    static constexpr int kIndicatorWidth = 70;
    static constexpr int kMessageWidth = 200;
    static constexpr int kNameWidth = 120;
    static constexpr int kMinHeight = 24;

    // Creates the bar at the bottom of the parent; false when the window
    // cannot be made.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR) override;

protected:
    void OnPaneHover(int index) override;
    void OnPaneClick(int index) override;
};

class PrintPreviewStatusBar : public QUICustomStatusBar
{
    DECLARE_DYNAMIC(PrintPreviewStatusBar)
public:
    enum { PaneZoomOut, PaneZoom, PaneZoomIn, PaneZoomTool, PaneActualSize, PaneFitPage, PanePrint, PaneClose };
    static constexpr int kMinHeight = 22;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR) override;

protected:
    void OnPaneClick(int index) override;
};
