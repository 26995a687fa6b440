// The lockable bitmap that owns a plain heap block: the off-screen maps of
// the polygon renderer and the patterns of the evaluators. Rows are padded to
// 4 bytes (8 for 16 bits per pixel) so rasterisers walk them with a fixed step.
#pragma once

#include "model/bitmaps/LockedBitmap.h"

#include <memory>

class CMemoryBitmap : public LockedBitmap
{
    DECLARE_DYNAMIC(CMemoryBitmap)
public:
    CMemoryBitmap() = default;
    ~CMemoryBitmap() override = default;
    CMemoryBitmap(const CMemoryBitmap&) = delete;
    CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;

    using LockedBitmap::Create;
    // False for a side below 1, a depth other than 8, 16, 24 or 32, or a
    // block that cannot be had; the bitmap is then empty.
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order, Kernel::BitmapOrigin origin,
                bool clear, COLORREF colour) override;
    void Destroy() override;
    bool LoadFile(LPCWSTR) override { return false; }
    bool LoadResource(HMODULE, UINT) override { return false; }
    LockedBitmap* CopyRect(const CRect& rect) const override;

    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return m_bitsPerPixel; }
    // The spare bytes at the end of each row.
    LONG GetScanlinePadding() const override { return m_rowGap; }
    LONG GetBytesPerRow() const override;
    using LockedBitmap::GetBits;
    const BYTE* GetBits() const override { return m_bits; }
    BYTE* GetBits() override { return m_bits; }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override;
    // A new memory bitmap of the same size, depth, order and origin with a
    // copy of the pixels; null when it cannot be made.
    Kernel::CBaseBitmap* Clone() const override;

private:
    BYTE* m_bits { nullptr };
    std::unique_ptr<BYTE[]> m_block;
    LONG m_width { 0 };
    LONG m_height { 0 };
    LONG m_bitsPerPixel { -1 };
    LONG m_rowGap { 0 };
    CRect m_clip;
};
