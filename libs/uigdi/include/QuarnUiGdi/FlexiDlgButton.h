// FlexiDlgButton: the flat buttons of the studio panes. Type 0 is an image
// button that stays pressed while its state says so (SetPressed); type 2 is
// the same with a menu part, a narrow strip with an arrow at its right end,
// which the owner asks about when the button reports its click (it then
// shows a menu); type 4 is a horizontal rule that takes no input. An image
// button shows one cell of an image strip of square cells, or without a
// strip its window text, and carries a tooltip text.
#pragma once

#include <QuarnUiGdi/QuarnUiGdiForward.h>

#include <afxcmn.h>
#include <afxwin.h>

namespace QuarnUiGdi {

class FlexiDlgButton : public CButton
{
    DECLARE_DYNAMIC(FlexiDlgButton)
public:
    enum Type { TypeImage = 0, TypeMenu = 2, TypeDivider = 4 };
    // The width of the menu part, pixels.
    static constexpr int kMenuPartWidth = 10;

    explicit FlexiDlgButton(int type = TypeImage) : m_type(type) {}

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    // The strip (not owned; it outlives the button) and the cell shown.
    void SetImage(CBitmap* pStrip, int index);
    // Shown by the button's own tooltip while the mouse rests on it.
    void SetTooltip(const CString& text);
    const CString& GetTooltip() const { return m_tooltip; }
    // The button's tooltip control (no window before a tooltip is set).
    CToolTipCtrl& GetTooltipCtrl() { return m_tip; }
    void SetPressed(bool pressed);
    bool IsPressed() const { return m_pressed; }
    int GetType() const { return m_type; }
    int GetImageIndex() const { return m_image; }
    // Whether the last press of the button fell on its menu part.
    bool WasMenuPartPressed() const { return m_menuPartPressed; }
    // The menu part in client pixels (empty but for type 2).
    CRect GetMenuPartRect() const;

protected:
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateTooltip();

    int m_type;
    CBitmap* m_pStrip { nullptr };
    int m_image { -1 };
    bool m_pressed { false };
    bool m_menuPartPressed { false };
    CString m_tooltip;
    CToolTipCtrl m_tip;
};

} // namespace QuarnUiGdi
