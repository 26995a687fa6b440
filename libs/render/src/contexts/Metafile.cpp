/*
 * Records Windows metafiles in the enhanced and the older format, and sizes the pixel rectangle
 * for a recording. In both classes Create opens a recording DC, Close turns it into a handle the
 * object still owns, and Detach passes that handle to the caller. The destructors discard whatever
 * is still open or held.
 */
#include <vngdi.h>
#include <QuarnGDI/contexts/Metafile.h>
#include <QuarnGDI/contexts/WindowsMetaFileRC.h>
#include <cmath>
#include <limits>

namespace QuarnGDI {

CWindowsMetaFileRC::~CWindowsMetaFileRC() = default;

CRect CWindowsMetaFileRC::CalculateDevRect(const CRect &renderRect, int nUnitsPerInch, int nResolution)
{
    if (nUnitsPerInch < 1 || nResolution < 1) return CRect();
    CRect r = renderRect;
    r.NormalizeRect();
    const double k = double(nResolution) / nUnitsPerInch;
    const double lim = std::numeric_limits<LONG>::max() / 2;
    // Rounded up so that nothing is cut off: 144000 units at 72000 an inch and 600 dpi give 1200
    // pixels. An empty side becomes 1 pixel.
    const LONG w = LONG(std::min(lim, std::ceil(double(r.Width()) * k)));
    const LONG h = LONG(std::min(lim, std::ceil(double(r.Height()) * k)));
    return CRect(0, 0, std::max<LONG>(w, 1), std::max<LONG>(h, 1));
}

// ---- CEnhMetafile -------------------------------------------------------------

CEnhMetafile::~CEnhMetafile()
{
    // An open recording can be deleted only through the handle that closing it returns.
    if (m_hdc) ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_hdc));
    if (m_handle) ::DeleteEnhMetaFile(m_handle);
}

HDC CEnhMetafile::Create(const CRect &devRect, int nResolution, LPCWSTR lpszDescription)
{
    if (m_hdc || devRect.IsRectEmpty() || nResolution < 1) return nullptr;
    // The frame is in hundredths of a millimetre.
    const double k = 2540.0 / nResolution, lim = 2147483000.0;
    const auto at = [&](double v) { return LONG(std::max(-lim, std::min(lim, v))); };
    const RECT frame { at(std::floor(devRect.left * k)), at(std::floor(devRect.top * k)), at(std::ceil(devRect.right * k)),
                       at(std::ceil(devRect.bottom * k)) };
    m_hdc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, lpszDescription);
    if (!m_hdc) return nullptr;
    // Drawing is in pixels at the resolution; the recording keeps the
    // reference device's pixels, as playback maps the frame through them.
    const int res = ::GetDeviceCaps(m_hdc, HORZRES), mm = ::GetDeviceCaps(m_hdc, HORZSIZE);
    const int resY = ::GetDeviceCaps(m_hdc, VERTRES), mmY = ::GetDeviceCaps(m_hdc, VERTSIZE);
    if (res > 0 && mm > 0 && resY > 0 && mmY > 0) {
        // Ratio of the reference device's resolution to the requested one. A device of 1920 pixels
        // over 508 mm has 96 dpi, so at 600 dpi kx is 0.16 and 1200 drawn pixels are recorded as
        // 192.
        const double kx = res * 25.4 / mm / nResolution, ky = resY * 25.4 / mmY / nResolution;
        if (std::abs(kx - 1) > 1e-9 || std::abs(ky - 1) > 1e-9) {
            ::SetGraphicsMode(m_hdc, GM_ADVANCED);
            const XFORM scale { FLOAT(kx), 0, 0, FLOAT(ky), 0, 0 };
            ::ModifyWorldTransform(m_hdc, &scale, MWT_LEFTMULTIPLY);
        }
    }
    return m_hdc;
}

// A repeated call returns the same handle. Closing a new recording deletes the previous handle, so
// one that is still needed must be detached first.
HENHMETAFILE CEnhMetafile::Close()
{
    if (!m_hdc) return m_handle;
    if (m_handle) ::DeleteEnhMetaFile(m_handle);
    m_handle = ::CloseEnhMetaFile(m_hdc);
    m_hdc = nullptr;
    return m_handle;
}

HENHMETAFILE CEnhMetafile::Detach()
{
    HENHMETAFILE h = m_handle;
    m_handle = nullptr;
    return h;
}

// ---- CMetafile ----------------------------------------------------------------

CMetafile::~CMetafile()
{
    if (m_hdc) ::DeleteMetaFile(::CloseMetaFile(m_hdc));
    if (m_handle) ::DeleteMetaFile(m_handle);
}

HDC CMetafile::Create(const CRect &devRect)
{
    if (m_hdc || devRect.IsRectEmpty()) return nullptr;
    m_hdc = ::CreateMetaFileW(nullptr);
    if (!m_hdc) return nullptr;
    // The window origin and extent set below make devRect the drawing's coordinate space, whatever
    // size it is played at.
    m_devRect = devRect;
    ::SetWindowOrgEx(m_hdc, devRect.left, devRect.top, nullptr);
    ::SetWindowExtEx(m_hdc, devRect.Width(), devRect.Height(), nullptr);
    return m_hdc;
}

HMETAFILE CMetafile::Close()
{
    if (!m_hdc) return m_handle;
    if (m_handle) ::DeleteMetaFile(m_handle);
    m_handle = ::CloseMetaFile(m_hdc);
    m_hdc = nullptr;
    return m_handle;
}

HMETAFILE CMetafile::Detach()
{
    HMETAFILE h = m_handle;
    m_handle = nullptr;
    return h;
}

}  // namespace QuarnGDI
