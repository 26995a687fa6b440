// The zoom dialog: shows the current zoom in percent and answers a new one
// within the view's range. Its Fit button ends it with IDC_EDIT_ZOOM_FIT,
// asking for a zoom that fits the whole page or sheet.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CEditZoomDlg : public CAnsweredDialog
{
public:
    // Zooms as factors (1 = 100 %).
    CEditZoomDlg(double zoom, double minZoom, double maxZoom, CWnd* pParent = nullptr);

    // The zoom entered, held within the range (1 = 100 %).
    double GetZoom() const;

    int m_nPercent { 100 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    double m_minZoom;
    double m_maxZoom;
};
