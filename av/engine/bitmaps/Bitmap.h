// The engine's bitmap: a kernel bitmap whose pixels are a block of sample memory,
// so that the memory of finished frames is reused. Every picture the engine
// handles lives in one. Written to archives by reference (type name
// "class QuarnAV::CBitmap", short name "CBitmap").
#pragma once

#include "engine/memory/MemAllocator.h"

#include <Kernel/BaseBitmap.h>
#include <Kernel/Persist.h>

namespace QuarnAV {

using Kernel::PixelFormat;

class CBitmap : public Kernel::CBaseBitmap, public CPersist
{
public:
    // Schema written first by Serialize; newer archives are refused.
    static constexpr LONG Schema = 10;

    // On the global allocator when given none.
    explicit CBitmap(CMemAllocator* allocator = nullptr);
    // The size, format, origin, clip rectangle and allocator; not the pixels.
    CBitmap(const CBitmap& other);
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    // Makes the pixels: for a given block (at least the image size) the bitmap
    // takes it and its allocator; without one, a new block, cleared when zero is
    // set. DV frames (format 8) are 720 x 480 or 720 x 576 only.
    bool CreateEx(LONG width, LONG height, PixelFormat format, bool zero, bool topDown, CMemBlock* block = nullptr);
    bool CreateUninit(LONG width, LONG height, PixelFormat format);
    // A new bitmap of that size, format and origin on the same allocator; empty
    // when this one has no pixels. The caller takes its reference.
    CBitmap* Fresh(const CSize& size, bool zero) const;

    // Draws the source rectangle into the target one; with blend set, formats
    // with alpha are laid over a black and grey checkerboard. Returns the target
    // rectangle, or an empty one when nothing was drawn.
    CRect BlendToDevice(CDC* dc, const CRect& target, const CRect& source, bool blend) const;

    CMemAllocator* GetAlloc() const { return m_allocator; }
    CMemBlock* GetPixelBlock() const { return m_pixels; }
    void SetPixelFormat(PixelFormat format) { m_format = format; }
    void SetTopDown(bool topDown) { m_origin = topDown ? Kernel::Origin_TopDown : Kernel::Origin_BottomUp; }
    DWORD GetByteCount() const { return m_pixels ? m_pixels->GetSize() : 0; }
    // The image size in bytes: rows rounded up to 4 bytes. -1 for negative or
    // unrepresentable sizes.
    static LONGLONG GetRequiredBufferSize(LONG width, LONG height, LONG bitsPerPixel);
    static LONG GetRequiredPadding(LONG width, LONG bitsPerPixel);

    void Serialize(CArchive& ar) override;
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                Kernel::BitmapOrigin origin) override;
    void Destroy() override;
    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return m_bitsPerPixel; }
    LONG GetScanlinePadding() const override { return m_padding; }
    Kernel::ColourOrder GetColourOrder() const override { return Kernel::ColourOrder_BGR; }
    using Kernel::CBaseBitmap::GetBits;
    const BYTE* GetBits() const override { return m_pixels ? m_pixels->GetData() : nullptr; }
    BYTE* GetBits() override { return m_pixels ? m_pixels->GetData() : nullptr; }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override;
    Kernel::CBaseBitmap* Clone() const override;
    PixelFormat GetPixelFormat() const override { return m_format; }
    bool HasAlphaChannel() const override { return m_format == Kernel::PixelFormat_32Alpha; }

private:
    LONG m_width { -1 };
    LONG m_height { -1 };
    LONG m_bitsPerPixel { -1 };
    LONG m_padding { -1 };
    PixelFormat m_format { Kernel::PixelFormat_Unknown };
    CMemBlockPtr m_pixels;
    CRect m_clip { 0, 0, 0, 0 };
    CMemAllocator* m_allocator;
};

} // namespace QuarnAV
