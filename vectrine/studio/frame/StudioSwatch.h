// CStudioSwatch: the swatch window the studio's panes build their galleries
// on (the line swatches). Its style may have it draw the cells' borders
// itself, mark the selected cell with a thick border in the highlight
// colour, and fit the cell width or the spacing to the window's width.
#pragma once

#include <QUI/SwatchWnd.h>

enum StudioSwatchStyle : DWORD {
    StudioSwatchOwnBorders = 1,    // the swatch draws the cells' borders
    StudioSwatchThickSelection = 2, // with 1: the selected cell in a thick highlight border
    StudioSwatchFitCellWidth = 4,  // the cell width follows the window's width
    StudioSwatchFitSpacing = 8,    // the spacing follows the window's width
};

class CStudioSwatch : public QUISwatchWnd
{
    DECLARE_DYNAMIC(CStudioSwatch)
public:
    CStudioSwatch() = default;

    BOOL Create(CWnd* pParent, const CRect& rect, const tagCreateAppearance& appearance, UINT id, DWORD studioStyle);
    DWORD GetStudioStyle() const { return m_studioStyle; }
    int GetBaseCellWidth() const { return m_baseCellWidth; }

protected:
    void PaintBorder(CDC& dc, QUISwatchCell& cell, CRect first, CRect second, BorderInfo info) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    DWORD m_studioStyle { 0 };
    int m_baseCellWidth { 0 };
};
