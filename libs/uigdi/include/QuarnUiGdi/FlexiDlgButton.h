// FlexiDlgButton: the flat buttons of the studio panes. Type 0 is an image
// button that stays pressed while its state says so (SetPressed); type 4 is
// a horizontal rule that takes no input. An image button shows one cell of an
// image strip of square cells and carries a tooltip text.
#pragma once

#include <QuarnUiGdi/QuarnUiGdiForward.h>

#include <afxwin.h>

namespace QuarnUiGdi {

class FlexiDlgButton : public CButton
{
    DECLARE_DYNAMIC(FlexiDlgButton)
public:
    enum Type { TypeImage = 0, TypeDivider = 4 };

    explicit FlexiDlgButton(int type = TypeImage) : m_type(type) {}

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    // The strip (not owned; it outlives the button) and the cell shown.
    void SetImage(CBitmap* pStrip, int index);
    void SetTooltip(const CString& text) { m_tooltip = text; }
    const CString& GetTooltip() const { return m_tooltip; }
    void SetPressed(bool pressed);
    bool IsPressed() const { return m_pressed; }
    int GetType() const { return m_type; }
    int GetImageIndex() const { return m_image; }

protected:
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;

private:
    int m_type;
    CBitmap* m_pStrip { nullptr };
    int m_image { -1 };
    bool m_pressed { false };
    CString m_tooltip;
};

} // namespace QuarnUiGdi
