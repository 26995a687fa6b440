// CTPMouseSensitiveButton: a flat bitmap button that lights up while the
// mouse is over it (a 10 ms timer notices when it leaves) and sends its
// command when released over it; dragged out while held it shows its hot
// picture and sends nothing.
#pragma once

#include "studio/palettes/TPCtrlWnd.h"
#include "studio/palettes/TPMaskedBitmap.h"

#include <memory>

class CTPMouseSensitiveButton : public CTPCtrlWnd
{
    DECLARE_DYNAMIC(CTPMouseSensitiveButton)
public:
    static constexpr UINT_PTR kTimerId = 102;

    CTPMouseSensitiveButton(bool framed, int hostKind);
    ~CTPMouseSensitiveButton() override;

    virtual BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* pParent, UINT id,
                        CCreateContext* pContext = nullptr);
    virtual BOOL ReloadBitmaps();
    virtual void Enable(BOOL enable);
    // A missing pressed, disabled or hot id stands for the normal one; a
    // normal id of 0 leaves the button without pictures.
    BOOL SetBitmaps(UINT normal, UINT pressed = 0, UINT disabled = 0, UINT hot = 0, COLORREF transparent = 0);
    void SizeToBitmaps();

    bool IsPressed() const { return m_pressed; }
    bool IsHot() const { return m_hot; }
    // The picture painting would show now.
    CTPMaskedBitmap* GetCurrentBitmap() const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    void SetHot(bool hot);
    void StartTimer(UINT elapse);
    void StopTimer();
    bool CursorInWindow() const;

    bool m_pressed { false };
    UINT_PTR m_timer { 0 };
    bool m_timerRunning { false };
    bool m_hot { false };
    bool m_wasHot { false };
    COLORREF m_transparent { 0 };
    std::unique_ptr<CTPMaskedBitmap> m_normal, m_pressedBitmap, m_disabled, m_hotBitmap;
    CString m_className;
    bool m_framed;
    UINT m_ids[4] {};
};
