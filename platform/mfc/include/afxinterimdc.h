// Interim device-context classes, until the drawing layer's CDC takes their
// place: a CDC over the window layer's DC that can fill rectangles and move
// its origin, which is what the window classes and their tests draw with.
#pragma once
#include "afxwnd.h"

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC { nullptr };
    operator HDC() const { return this == nullptr ? nullptr : m_hDC; }
    HDC GetSafeHdc() const { return this == nullptr ? nullptr : m_hDC; }
    static CDC *PASCAL FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    int GetClipBox(LPRECT lpRect) const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    BOOL IsPrinting() const { return FALSE; }

protected:
    CPoint m_viewportOrg;
};

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd *pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps {};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd *pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd *pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
