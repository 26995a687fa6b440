// An 8-bit bitmap in plain memory: the alpha planes the layer effects blur.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <vector>

namespace Raster {

class CAlphaPlane : public Kernel::CBaseBitmap
{
public:
    CAlphaPlane() = default;
    // Zeroed pixels of the size; false when the size is negative or too large.
    bool Make(LONG width, LONG height);

    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                Kernel::BitmapOrigin origin) override;
    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return 8; }
    LONG GetScanlinePadding() const override { return (4 - m_width % 4) % 4; }
    using Kernel::CBaseBitmap::GetBits;
    const BYTE* GetBits() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    BYTE* GetBits() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override;
    Kernel::CBaseBitmap* Clone() const override;

private:
    LONG m_width { 0 };
    LONG m_height { 0 };
    CRect m_clip { 0, 0, 0, 0 };
    std::vector<BYTE> m_pixels;
};

} // namespace Raster
