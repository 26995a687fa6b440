// QUIColourButton: an owner-drawn button that shows a colour as a swatch in
// a thin frame (sunken while pressed). What a click chooses is the owner's
// business; the owner's dialog reflects WM_DRAWITEM to it.
#pragma once

#include <afxctl.h>

class QUIColourButton : public CButton
{
    DECLARE_DYNAMIC(QUIColourButton)
public:
    QUIColourButton() = default;

    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return m_colour; }

    void DrawItem(LPDRAWITEMSTRUCT pItem) override;

private:
    COLORREF m_colour { 0 };
};
