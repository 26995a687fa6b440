// The common base of the program's raster bitmaps whose pixels sit in one
// block that stays addressable for the bitmap's whole life (LockedDIB,
// LockedLTB). It gives every subclass the byte-level operations of the
// kernel's bitmap interface: block transfer, clearing by depth, channels,
// alpha, content bounds, histograms and resampling.
//
// Pixel layout seen by every operation: row y starts at GetBits() + y x
// GetBytesPerRow(), pixel x at GetBytesPerPixel() x x within it; 32-bit
// pixels keep alpha in byte 3.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <windef.h>

class CArchive;
class CDC;
class CLtBase;

class LockedBitmap : public Kernel::CBaseBitmap
{
    DECLARE_DYNAMIC(LockedBitmap)

public:
    void Serialize(CArchive& ar) override;

    // The kernel's creation: not cleared.
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                Kernel::BitmapOrigin origin) override;
    virtual bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                        Kernel::BitmapOrigin origin, bool clear, COLORREF colour) = 0;
    virtual bool LoadFile(LPCWSTR path) = 0;
    virtual bool LoadResource(HMODULE module, UINT id) = 0;
    // A new bitmap of the same kind holding a rectangle; the caller takes it.
    virtual LockedBitmap* CopyRect(const CRect& rect) const = 0;

    using CBaseBitmap::GetBits;
    const BYTE* GetBits(const CPoint& point) const override;
    BYTE* GetBits(const CPoint& point) override;

    // Copies raw bytes, no depth conversion: both rectangles clipped to their
    // bitmaps and to each other.
    virtual void BitBlt(LONG x, LONG y, LONG width, LONG height, const Kernel::CBaseBitmap* source, LONG sourceX,
                        LONG sourceY);
    void Clear(COLORREF colour, const CRect* rect = nullptr) override;
    virtual void Clear32(COLORREF colour, const CRect* rect = nullptr);
    virtual void Clear24(COLORREF colour, const CRect* rect = nullptr);
    // An 8-bit bitmap of one byte of each pixel, or of luminance for -1;
    // null for a channel the pixels do not have. The caller takes it.
    virtual LockedBitmap* GetChannel(int channel) const;
    virtual void SetChannel(int channel, const Kernel::CBaseBitmap* source);
    virtual bool GetHistogram(DWORD counts[256], int channel) const;

    virtual bool ConvertForDisplay(CDC*) { return false; }
    // Nearest-pixel resampling through the transform's scale and translation.
    virtual void ResampleFrom(const Kernel::CBaseBitmap* source, const CLtBase& transform);
    // 8-bit combinations of a source into this bitmap (operations 0 to 7).
    virtual void Combine8(LONG x, LONG y, LONG width, LONG height, const Kernel::CBaseBitmap* source, LONG sourceX,
                          LONG sourceY, int operation);
    virtual void ApplyAlphaMask(const Kernel::CBaseBitmap* mask, BYTE value);
    virtual void SetAlpha(const CRect& rect, BYTE value);
    virtual LONG GetBytesPerRow() const;
    virtual LONG GetClipRowGap() const;
    virtual LONG GetImageSize() const;
    // The bounds of the pixels whose alpha (or first byte) differs from the
    // value; empty when there are none.
    virtual CRect GetContentBounds(BYTE value) const;
    virtual CRect GetContentBounds(BYTE value, const CRect* rect) const;
    virtual LONG GetResolutionX() const { return -1; }
    virtual LONG GetResolutionY() const { return -1; }
    // The pixel's own bytes as a colour: red low, then green, blue, alpha
    // (bytes the pixel does not have are 0); 0 outside the bitmap.
    virtual DWORD GetPixel(LONG x, LONG y) const;
    virtual LockedBitmap* ExtractAlpha() const { return nullptr; }
    virtual void SetBitmapOrigin(Kernel::BitmapOrigin origin) { m_origin = origin; }
    virtual bool IsFullyOpaque() const;
    virtual void Resize(const CSize&, int) {}
    virtual bool AcquireFromScanner(HWND) { return false; }

    // A ramp from low to high indexed by the luminance of the source's clip pixels.
    void MapLuminance(const Kernel::CBaseBitmap* source, BYTE low, BYTE high);

    // The rounding multiply of the blending operations (about a x b / 255).
    static int Mul(int a, int b)
    {
        const int t = a * b;
        return (t / 256 + t + 128) / 256;
    }
    static BYTE Luminance(BYTE red, BYTE green, BYTE blue);

protected:
    LockedBitmap() = default;
    LockedBitmap(const LockedBitmap& other) : CRefCount(), CBaseBitmap(other) {}
};

CArchive& AFXAPI operator>>(CArchive& ar, LockedBitmap*& bitmap);
