// Layer Properties: a layer's name, colour and its Visible, Printable and
// Locked flags. For a new layer ("Add Layer") it proposes a free name
// ("Frame n" in an animation, else "Layer n", from n = the layer count + 1),
// visible and printable on, locked off, and a random colour, and refuses a
// name another layer has (letter case ignored); an existing layer may keep
// any name.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnUiGdi/ColourCellButton.h>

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

    COLORREF GetColour() const { return m_colour; }

    // The proposal for a new layer of the spread: the format with n from the
    // layer count + 1, raised past every name a layer has (letter case
    // ignored), rescanning from the first layer after each raise.
    static CString FreeName(const CSpread& spread, const CString& format);
    static CString FreeName(const CSpread& spread);

protected:
    void OnControlsReady() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnColour();
    DECLARE_MESSAGE_MAP()

private:
    const CSpread& m_spread;
    bool m_bNew;
    QuarnUiGdi::ColourCellButton m_colourButton;
};
