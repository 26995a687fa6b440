// CWindowsMetaFileRC: a device-context render context for a metafile's
// recording DC (enhanced, or a Windows metafile, which keeps no alpha).
// Metafile units are pixels at the resolution the caller records at.
#pragma once
#include "DeviceContextRC.h"

namespace QuarnGDI {

class CWindowsMetaFileRC : public CDeviceContextRC {
public:
    explicit CWindowsMetaFileRC(BOOL bEnhanced = TRUE) : m_enhanced(bEnhanced != FALSE) {}
    ~CWindowsMetaFileRC() override;

    // The device rectangle (metafile units: pixels at nResolution an inch,
    // from 0, 0) of a render rectangle of nUnitsPerInch units an inch; at
    // least 1 x 1, and empty for a resolution or unit count under 1.
    static CRect CalculateDevRect(const CRect &renderRect, int nUnitsPerInch, int nResolution);
    // Draws on the recording DC: the render rectangle onto the device rectangle.
    BOOL InitOnDC(HDC hdc, const CRect &devRect, int nResolution, const CRect &renderRect)
    {
        SetRasterDpi(nResolution);
        return CDeviceContextRC::InitOnDC(hdc, devRect, nResolution, renderRect);
    }
    BOOL IsEnhanced() const { return m_enhanced; }

protected:
    bool KeepsAlpha() const override { return m_enhanced; }

private:
    bool m_enhanced;
};

}  // namespace QuarnGDI
