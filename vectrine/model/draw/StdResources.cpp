/*
 * Keeps one shared set of system colours, brushes, pens, version flags and screen resolution. Init
 * works out the version flags, makes the two greys and then runs both refresh methods, which can
 * also be called later on their own. Handles are deleted through DeleteHandle, which nulls them,
 * so a repeated refresh or Destroy does not delete the same object twice.
 */
#include "model/draw/StdResources.h"

#include <vngdi.h>

namespace {

template <typename Handle> void DeleteHandle(Handle& handle)
{
    if (handle)
        DeleteObject(handle);
    handle = nullptr;
}

} // namespace

// Built on the first call and destroyed at program exit, where the destructor runs Destroy.
CStdResources& GetStdResources()
{
    static CStdResources resources;
    return resources;
}

void CStdResources::Init()
{
    const DWORD version = GetVersion();
    const BYTE major = LOBYTE(LOWORD(version));
    const BYTE minor = HIBYTE(LOWORD(version));
    // Version 5.1 gives 5 * 256 + 1 = 1281, so versions compare as plain numbers.
    m_wWinVersion = static_cast<WORD>(major * 256 + minor);
    m_bNotNT = (version & 0x80000000u) != 0;
    m_bWin4 = major >= 4;
    m_bNewLook = major >= 4;
    m_bBelowWin4 = major < 4;
    m_bWin32s = m_bNotNT && major < 4;
    m_cxBorder = m_cyBorder = major >= 4 ? 2 : 1;
    // The greys do not depend on the system colours, so a second Init keeps those it finds.
    if (!m_hbrLightGrey)
        m_hbrLightGrey = CreateSolidBrush(RGB(192, 192, 192));
    if (!m_hbrDarkGrey)
        m_hbrDarkGrey = CreateSolidBrush(RGB(128, 128, 128));
    RefreshSystemColours();
    RefreshScreenResolution();
}

void CStdResources::DeleteColourObjects()
{
    DeleteHandle(m_hbrBtnHilite);
    DeleteHandle(m_hbrBtnFace);
    DeleteHandle(m_hbrBtnShadow);
    DeleteHandle(m_hbrWindowFrame);
    DeleteHandle(m_hpenBtnShadow);
    DeleteHandle(m_hpenBtnHilite);
    DeleteHandle(m_hpenBtnText);
}

void CStdResources::RefreshSystemColours()
{
    m_clrBtnFace = GetSysColor(COLOR_BTNFACE);
    m_clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
    m_clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_clrBtnText = GetSysColor(COLOR_BTNTEXT);
    m_clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
    // The old handles must go before new ones overwrite them; a handle copied out earlier is dead
    // after a refresh.
    DeleteColourObjects();
    m_hbrBtnHilite = CreateSolidBrush(m_clrBtnHilite);
    m_hbrBtnFace = CreateSolidBrush(m_clrBtnFace);
    m_hbrBtnShadow = CreateSolidBrush(m_clrBtnShadow);
    m_hbrWindowFrame = CreateSolidBrush(m_clrWindowFrame);
    m_hpenBtnShadow = CreatePen(PS_SOLID, 0, m_clrBtnShadow);
    m_hpenBtnHilite = CreatePen(PS_SOLID, 0, m_clrBtnHilite);
    m_hpenBtnText = CreatePen(PS_SOLID, 0, m_clrBtnText);
}

void CStdResources::RefreshScreenResolution()
{
    if (HDC screen = GetDC(nullptr)) {
        m_nLogPixelsX = GetDeviceCaps(screen, LOGPIXELSX);
        m_nLogPixelsY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
}

void CStdResources::Destroy()
{
    DeleteColourObjects();
    DeleteHandle(m_hbrLightGrey);
    DeleteHandle(m_hbrDarkGrey);
    for (HGDIOBJ& handle : m_hExtra)
        DeleteHandle(handle);
}
