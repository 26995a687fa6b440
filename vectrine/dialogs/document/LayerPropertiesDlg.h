// Layer Properties: a layer's name and its Visible, Printable and Locked
// flags. For a new layer it proposes a free name "Layer n", visible and
// printable on, locked off, and a random colour.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CLayer;
class CSpread;

class CLayerPropertiesDlg : public CAnsweredDialog
{
public:
    // pLayer null: a new layer of the spread.
    CLayerPropertiesDlg(CWnd* pParent, const CSpread& spread, const CLayer* pLayer);

    CString m_strName;
    int m_bVisible { TRUE };
    int m_bPrintable { TRUE };
    int m_bLocked { FALSE };
    COLORREF m_colour { 0 };

    // The first "Layer n" (n from 1) no layer of the spread is called.
    static CString FreeName(const CSpread& spread);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
