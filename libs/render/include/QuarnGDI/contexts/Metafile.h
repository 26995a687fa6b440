// CEnhMetafile and CMetafile: metafile recordings. Create opens a recording
// DC over a device rectangle (pixels at a resolution, as
// CWindowsMetaFileRC::CalculateDevRect gives it); Close ends the recording
// and keeps the handle, which the object deletes unless it is detached.
#pragma once
#include <atltypes.h>
#include <windef.h>

namespace QuarnGDI {

class CEnhMetafile {
public:
    CEnhMetafile() = default;
    ~CEnhMetafile();
    CEnhMetafile(const CEnhMetafile &) = delete;
    CEnhMetafile &operator=(const CEnhMetafile &) = delete;

    // The recording DC, or null (a recording already open, an empty rectangle).
    HDC Create(const CRect &devRect, int nResolution, LPCWSTR lpszDescription = nullptr);
    HDC GetDC() const { return m_hdc; }
    // Ends the recording; the handle (null on failure).
    HENHMETAFILE Close();
    HENHMETAFILE GetHandle() const { return m_handle; }
    HENHMETAFILE Detach();

private:
    HDC m_hdc { nullptr };
    HENHMETAFILE m_handle { nullptr };
};

class CMetafile {
public:
    CMetafile() = default;
    ~CMetafile();
    CMetafile(const CMetafile &) = delete;
    CMetafile &operator=(const CMetafile &) = delete;

    // The recording DC (its window extent is the device rectangle), or null.
    HDC Create(const CRect &devRect);
    HDC GetDC() const { return m_hdc; }
    HMETAFILE Close();
    HMETAFILE GetHandle() const { return m_handle; }
    HMETAFILE Detach();
    // The rectangle recorded over.
    const CRect &GetDevRect() const { return m_devRect; }

private:
    HDC m_hdc { nullptr };
    HMETAFILE m_handle { nullptr };
    CRect m_devRect;
};

}  // namespace QuarnGDI
