// QUIHotButton: a flat button that shows one of three images of an image list
// (normal, hot while the pointer is over it, disabled) with an optional text
// beside it. It keeps a pressed state of its own, drawn sunken, which only its
// owner changes. The parent hears WM_COMMAND with code 1 when the button is
// pressed, 2 when it is released and then 0 (BN_CLICKED) for a click. A text
// of two parts ("prompt\ntip") describes the button and is not drawn on it.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class QUIHotButtonBase
{
public:
    virtual ~QUIHotButtonBase() = default;

    // The list is not owned; each index is an image of it (-1 for none).
    void SetImages(CImageList* images, int normal, int hot, int disabled);
    int GetNormalImage() const { return m_normal; }
    int GetHotImage() const { return m_hot; }
    int GetDisabledImage() const { return m_disabled; }
    CImageList* GetImageList() const { return m_images; }

    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }

protected:
    // The image for the state: disabled before hot before normal.
    int ImageFor(bool enabled, bool hot) const;

    CImageList* m_images { nullptr };
    int m_normal { -1 };
    int m_hot { -1 };
    int m_disabled { -1 };
    bool m_pressed { false };
};

class QUIHotButton : public CWnd, public QUIHotButtonBase
{
    DECLARE_DYNAMIC(QUIHotButton)
public:
    // styleFlag is kept for derived buttons; the plain button ignores it.
    explicit QUIHotButton(BYTE styleFlag = 0) : m_styleFlag(styleFlag) {}

    // Notification codes besides BN_CLICKED.
    static constexpr WORD kPressed = 1;
    static constexpr WORD kReleased = 2;

    // textId 0 for no text; the text is loaded from the current resource module.
    BOOL Create(UINT textId, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BYTE GetStyleFlag() const { return m_styleFlag; }
    bool IsHot() const { return m_hotNow; }

    // Draws the button as it stands into dc over rect (the window's paint uses it).
    void Draw(CDC& dc, const CRect& rect);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    void Notify(WORD code);
    DECLARE_MESSAGE_MAP()

private:
    void SetHot(bool hot);

    BYTE m_styleFlag;
    bool m_hotNow { false };
    bool m_tracking { false };
    bool m_down { false };
};

namespace QUIUtil {

// Fills list with the images of a horizontal bitmap strip of the current
// resource module, each width pixels wide; pixels of the mask colour are
// transparent. False when the bitmap is missing or narrower than one image.
bool CreateTrueColourImageList(CImageList& list, UINT bitmapId, int width, COLORREF mask);

} // namespace QUIUtil
