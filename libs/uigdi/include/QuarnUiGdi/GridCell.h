// CGridCell: one cell of a grid control: it draws itself into the cell's
// rectangle (with its text beside a small swatch in the list style) and
// carries a tooltip. How a selected or hovered cell is marked is the cell's
// to say (DrawInGrid); the base fills a selected cell with the highlight.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnUiGdi {

class CGridCtrl;

class CGridCell
{
public:
    virtual ~CGridCell() = default;

    virtual void Draw(CDC& dc, const CRect& rect, bool list) const;
    // The cell in its grid's rectangle for it, marked when selected or
    // hovered: by default a selected cell on the highlight colour, the
    // picture inset by 2 (but in the list style).
    virtual void DrawInGrid(const CGridCtrl& grid, CDC& dc, const CRect& rect, bool list, bool selected,
                            bool hovered) const;
    // The fill the cell shows, when it shows one.
    virtual const QuarnGDI::CFill* GetFill() const { return nullptr; }

    const CString& GetToolTip() const { return m_tooltip; }
    void SetToolTip(LPCTSTR text) { m_tooltip = text ? text : L""; }

protected:
    // The swatch part; the base draws nothing there.
    virtual void DrawSwatch(CDC&, const CRect&) const {}
    // Where the swatch lies in a row of the list style (the text follows it).
    virtual CRect ListSwatchRect(const CRect& row) const;
    // The text of the list style.
    virtual CString GetText() const { return m_tooltip; }

private:
    CString m_tooltip;
};

} // namespace QuarnUiGdi
