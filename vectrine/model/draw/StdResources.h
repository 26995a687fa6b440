// The process-wide standard drawing resources of the older base library:
// three-dimensional border colours with their brushes and pens, two greys,
// the system's version flags and the screen resolution.
#pragma once

#include <windows.h>

class CStdResources
{
public:
    CStdResources() = default;
    ~CStdResources() { Destroy(); }
    CStdResources(const CStdResources&) = delete;
    CStdResources& operator=(const CStdResources&) = delete;

    void Init();
    // After the user changed the system colours or the display.
    void RefreshSystemColours();
    void RefreshScreenResolution();
    void Destroy();

    int m_cxBorder { 1 };
    int m_cyBorder { 1 };
    HBRUSH m_hbrLightGrey { nullptr };
    HBRUSH m_hbrDarkGrey { nullptr };
    HBRUSH m_hbrBtnHilite { nullptr };
    HBRUSH m_hbrBtnFace { nullptr };
    HBRUSH m_hbrBtnShadow { nullptr };
    HBRUSH m_hbrWindowFrame { nullptr };
    HPEN m_hpenBtnShadow { nullptr };
    HPEN m_hpenBtnHilite { nullptr };
    HPEN m_hpenBtnText { nullptr };
    COLORREF m_clrBtnFace { 0 };
    COLORREF m_clrBtnShadow { 0 };
    COLORREF m_clrBtnHilite { 0 };
    COLORREF m_clrBtnText { 0 };
    COLORREF m_clrWindowFrame { 0 };
    HGDIOBJ m_hExtra[2] { nullptr, nullptr };
    WORD m_wWinVersion { 0 };  // major * 256 + minor
    BOOL m_bNotNT { FALSE };
    BOOL m_bWin4 { FALSE };
    BOOL m_bNewLook { FALSE };
    BOOL m_bBelowWin4 { FALSE };
    BOOL m_bWin32s { FALSE };  // not NT and below version 4
    int m_nLogPixelsX { 96 };
    int m_nLogPixelsY { 96 };

private:
    void DeleteColourObjects();
};

// The instance that start-up initialises.
CStdResources& GetStdResources();
