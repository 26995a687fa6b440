// A preview pane that shows one frame of a bitmap resource laid out as a
// grid of frames. Dialog templates place it as the window class
// "BitmapPane" with the text "#id,frame/columns,rows"; checked, it shows
// frame 1, unchecked frame 0.
#pragma once

#include "dialogs/CheckPane.h"

class CBitmapPane : public CCheckPane
{
    DECLARE_DYNCREATE(CBitmapPane)
public:
    CBitmapPane() = default;

    void SetBitmap(int id);
    void SetFrame(int frame);
    int GetBitmap() const { return m_nBitmapId; }
    int GetFrame() const { return m_nFrame; }
    CSize GetFrameSize() const { return CSize(m_nFrameWidth, m_nFrameHeight); }
    CSize GetGrid() const { return CSize(m_nColumns, m_nRows); }

    void SetCheck(int checked) override;
    void RedrawFrame() override;
    CRect DrawSelection(CDC* pDC, CRect rect) override;
    void DrawContents(CDC* pDC, CRect rect) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void ReadText();
    void Measure();
    // The packed resource: its header, or null when the resource is missing.
    const BITMAPINFOHEADER* FindPacked() const;

    int m_bSystemColours { 0 };
    int m_nBitmapId { 0 };
    int m_nFrameWidth { 1 };
    int m_nFrameHeight { 1 };
    int m_nColumns { 1 };
    int m_nRows { 1 };
    int m_nFrame { 0 };
    int m_bAppPalette { 1 };
    bool m_bOwnedByClass { false };

    friend LRESULT CALLBACK BitmapPaneClassProc(HWND, UINT, WPARAM, LPARAM);
};

// Registers "BitmapPane" once at start-up.
BOOL RegisterBitmapPaneClass();
