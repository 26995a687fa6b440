// The picture layout of a video stream or frame: size, pixel format, row order and
// the shape of a pixel.
#pragma once

#include "engine/base/EngineForward.h"
#include "engine/formats/StreamTypes.h"

#include <afx.h>
#include <wingdi.h>

namespace QuarnAV {

// An MFC object without a run-time class of its own; it travels inside the
// stream descriptions.
class CDIBFormat : public CObject
{
public:
    CDIBFormat() = default;
    // Bottom-up, 24 bits a pixel, square pixels.
    explicit CDIBFormat(const CSize& size) : m_width(size.cx), m_height(size.cy) {}
    CDIBFormat(const CDIBFormat& other);
    CDIBFormat& operator=(const CDIBFormat& other);
    ~CDIBFormat() override = default;

    static CDIBFormat* Clone(const CDIBFormat* format);
    CDIBFormat* Clone() const { return Clone(this); }

    CSize GetFrameSize() const { return CSize(m_width, m_height); }
    void SetFrameSize(const CSize& size) { m_width = size.cx; m_height = size.cy; }
    LONG GetWidth() const { return m_width; }
    LONG GetHeight() const { return m_height; }
    double GetPixelAspectRatio() const { return m_pixelAspect; }
    void SetPixelAspectRatio(double aspect) { m_pixelAspect = aspect; }
    PixelFormat GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(PixelFormat format) { m_pixelFormat = format; }
    LONG GetBitsPerPixel() const;
    DWORD GetFourCC() const { return 0; }
    bool IsBottomUp() const { return m_bottomUp; }
    bool IsTopDown() const { return !m_bottomUp; }
    void SetBottomUp(bool bottomUp) { m_bottomUp = bottomUp; }

    // The width in square pixels.
    double GetSquareWidth() const;
    CSize GetSquarePixelSize() const;

    bool operator==(const CDIBFormat& other) const;
    bool operator!=(const CDIBFormat& other) const { return !(*this == other); }
    bool operator<(const CDIBFormat& other) const;
    DWORD GetHash() const;

    void FillBitmapInfoHeader(BITMAPINFOHEADER& header) const;
    // The header, and for 32-bit formats the three colour masks after it when the
    // buffer of infoBytes bytes has room for them (BITMAPINFO declares one entry).
    void FillBitmapInfo(BITMAPINFO* info, size_t infoBytes) const;
    operator BITMAPINFOHEADER() const;

    // Takes the other format's pixel layout but keeps this pixel shape; true when
    // anything changed.
    bool CopyReadOnlyAttributes(const CDIBFormat& other);

    void Serialize(CArchive& ar) override;

private:
    bool m_bottomUp { true };
    PixelFormat m_pixelFormat { PixelFormat(1) };
    LONG m_width { 320 };
    LONG m_height { 240 };
    double m_pixelAspect { 1.0 };
};

} // namespace QuarnAV
