// ColourCellButton: a flat button that shows one colour in a cell. A click
// sends BN_CLICKED to the parent with the button's id; the text is its
// tooltip.
#pragma once

#include <afxwin.h>

namespace QuarnUiGdi {

class ColourCellButton : public CWnd
{
    DECLARE_DYNAMIC(ColourCellButton)
public:
    // The flag draws a frame around the cell.
    ColourCellButton(LPCTSTR text, bool framed);
    ~ColourCellButton() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id);

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour, bool redraw);
    const CString& GetText() const { return m_text; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CString m_text;
    bool m_framed;
    bool m_pressed { false };
    COLORREF m_colour { RGB(0, 0, 0) };
};

} // namespace QuarnUiGdi
