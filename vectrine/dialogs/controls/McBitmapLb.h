// CMcBitmapLb: a grid list of the cells of one image strip, a bitmap
// resource cut into columns x rows cells of one size: item i shows cell i,
// counted along the rows. Dialog templates place it as an owner-drawn,
// multi-column list box.
#pragma once

#include <afxwin.h>

class CMcBitmapLb : public CListBox
{
    DECLARE_DYNCREATE(CMcBitmapLb)
public:
    CMcBitmapLb();
    ~CMcBitmapLb() override;

    // Loads the strip (with the system's colours mapped in when asked), adds
    // one item a cell, sizes the items to the cell and the window to whole
    // cells. False when the bitmap is missing.
    BOOL LoadStrip(UINT bitmapId, int columns, int rows, BOOL mapSystemColours = TRUE);
    int GetCellCount() const { return m_columns * m_rows; }
    CSize GetCellSize() const { return m_cell; }

    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;

private:
    void FitWindow();

    CBitmap m_strip;
    int m_columns { 0 };
    int m_rows { 0 };
    CSize m_cell { 0, 0 };
};
