// The lockable bitmap whose pixels are a device-independent bitmap in one
// block of movable global memory, locked for the bitmap's whole life: made
// empty at a size and depth (8, 24 or 32 bits), or read from a .bmp file or
// a bitmap resource.
#pragma once

#include "model/bitmaps/LockedBitmap.h"

#include <wingdi.h>

class LockedDIB : public LockedBitmap
{
    DECLARE_SERIAL(LockedDIB)

public:
    LockedDIB() = default;
    ~LockedDIB() override;
    LockedDIB(const LockedDIB&) = delete;
    LockedDIB& operator=(const LockedDIB&) = delete;

    void Serialize(CArchive& ar) override;

    using LockedBitmap::Create;
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order, Kernel::BitmapOrigin origin,
                bool clear, COLORREF colour) override;
    // A .bmp file of 8, 24 or 32 bits with a 40-byte header, uncompressed;
    // every size in it is checked against the file.
    bool LoadFile(LPCWSTR path) override;
    bool LoadResource(HMODULE module, UINT id) override;
    LockedBitmap* CopyRect(const CRect& rect) const override;
    void Destroy() override;

    LONG Width() const override;
    LONG Height() const override;
    LONG GetBitsPerPixel() const override;
    LONG GetScanlinePadding() const override { return m_rowPadding; }
    using LockedBitmap::GetBits;
    const BYTE* GetBits() const override { return m_bits; }
    BYTE* GetBits() override { return m_bits; }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override;
    Kernel::CBaseBitmap* Clone() const override;
    LONG GetResolutionX() const override;
    LONG GetResolutionY() const override;

    const BITMAPINFOHEADER* GetHeader() const { return m_header; }

private:
    enum State { State_Empty = 0, State_Loaded = 2, State_Created = 3 };

    // Takes a locked block of header, colour table and rows; bitsOffset is
    // where the rows begin in it.
    bool Adopt(HGLOBAL block, size_t size, size_t bitsOffset, State state);

    State m_state { State_Empty };
    HGLOBAL m_block { nullptr };
    size_t m_size { 0 };
    BITMAPINFOHEADER* m_header { nullptr };
    BYTE* m_bits { nullptr };
    LONG m_rowPadding { 0 };
    CRect m_clip;
};
