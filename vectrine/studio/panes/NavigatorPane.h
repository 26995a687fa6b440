// NavigatorPane: the Navigator tab: a thumbnail of the active view's spread
// with the visible area outlined (CNavigatorCtrl), and buttons that zoom the
// view in by 3/2 and out by 2/3.
#pragma once

#include "studio/frame/VNDockPane.h"
#include "studio/panes/NavigatorCtrl.h"

#include <QuarnUiGdi/FlexiDlgButton.h>

class NavigatorPane : public VNDockPane
{
    DECLARE_DYNCREATE(NavigatorPane)
public:
    enum : UINT { IdZoomIn = 133, IdZoomOut = 134, IdNavigator = 116 };

    NavigatorPane();
    ~NavigatorPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 135; }
    UINT GetTabCommandID() const override;

    // The thumbnail follows the active document and view.
    void Refresh();
    CNavigatorCtrl& GetNavigator() { return m_navigator; }
    QuarnUiGdi::FlexiDlgButton& GetZoomIn() { return m_zoomIn; }
    QuarnUiGdi::FlexiDlgButton& GetZoomOut() { return m_zoomOut; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    DECLARE_MESSAGE_MAP()

private:
    void ZoomBy(int numerator, int denominator);

    QuarnUiGdi::FlexiDlgButton m_zoomIn;
    QuarnUiGdi::FlexiDlgButton m_zoomOut;
    CNavigatorCtrl m_navigator;
    CBitmap m_images;
};
