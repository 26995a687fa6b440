// CDrawingScalePg: the Options dialog's Drawing Scale page: whether the
// drawing is scaled, a page distance in the page unit standing for a ruler
// distance in the ruler unit, and the page's printed and scaled sizes. It
// works on its own copy of the dialog's working scale and hands it back
// when left.
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "dialogs/options/OptionsManagerPage.h"
#include "model/document/DrawingScale.h"

class CDrawingScalePg : public OptionsManagerPage
{
public:
    CDrawingScalePg(CVectrineDoc* pDoc, OptionsManager* pManager);

    const CDrawingScale& GetScale() const { return m_scale; }
    BOOL IsScaleOn() const { return m_bScaled; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnScaleClicked();
    afx_msg void OnChanged();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void TakeWorkingScale();
    void EnableControls();
    void UpdateSizes();
    void Refresh();

    CDrawingScale m_scale;
    BOOL m_bScaled { FALSE };
    BOOL m_bScaledOnEntry { FALSE };
    double m_dPageDistance { 1.0 };
    double m_dRulerDistance { 1.0 };
    int m_nPageUnitIndex { 0 };
    int m_nRulerUnitIndex { 0 };
    CString m_strPrinted;
    CString m_strScaled;
    bool m_bLoading { false };
    CEditUnit m_pageDistance;
    CEditUnit m_rulerDistance;
};
