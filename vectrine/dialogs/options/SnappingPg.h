// CSnappingPg: the Options dialog's Snapping page: the snap grid of the view
// (spacing shown as lines per ruler unit of the working drawing scale,
// subdivisions, style and colour), snapping to the grid and the guides, and
// how the grid and the guides show.
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "dialogs/options/OptionsManagerPage.h"

#include <QUI/ColourButton.h>

class CDrawingScale;

class CSnappingPg : public OptionsManagerPage
{
public:
    CSnappingPg(CVectrineDoc* pDoc, OptionsManager* pManager);

    // Lines per ruler unit for a spacing in document units under the scale
    // and ruler unit, and back (the formula is its own inverse).
    static double LinesPerUnit(double spacing, const CDrawingScale& scale, int rulerUnit);

    double m_dHorizontalSpacing { 9000.0 };
    double m_dVerticalSpacing { 9000.0 };
    double m_dHorizontalLines { 8.0 };
    double m_dVerticalLines { 8.0 };
    int m_nHorizontalSubdivisions { 5 };
    int m_nVerticalSubdivisions { 5 };
    BOOL m_bSnapping { FALSE };
    BOOL m_bSnapToGuides { FALSE };
    BOOL m_bSnapToGrid { FALSE };
    BOOL m_bShowGuides { FALSE };
    BOOL m_bShowGrid { FALSE };
    BOOL m_bLockGuides { FALSE };
    BOOL m_bGridBehind { TRUE };
    COLORREF m_gridColour { RGB(180, 180, 190) };
    COLORREF m_guideColour { RGB(255, 0, 0) };
    int m_nStyle { 1 };  // 0 dots, 1 lines, 2 dashes
    int m_nRulerUnit { -1 };

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGridColour();
    afx_msg void OnGuideColour();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

private:
    void ChooseColour(QUIColourButton& button);

    CEditUnit m_horizontal;
    CEditUnit m_vertical;
    CEditUnit m_horizontalSubdivisions;
    CEditUnit m_verticalSubdivisions;
    QUIColourButton m_gridButton;
    QUIColourButton m_guideButton;
};
