// CLtBitmap: the library's reference-counted raster bitmap (8, 24 or 32 bits
// a pixel, rows padded to 4 bytes, top-down and blue-green-red in memory
// unless made otherwise), made from a module resource, a picture file, a
// packed device-independent bitmap in global memory, or a size.
//
// Besides the 32-bit pixels' own alpha byte a bitmap may carry a separate
// 8-bit alpha plane (SetBitmapAlpha), as pictures split from their alpha
// channel do; 255 is opaque. 8-bit bitmaps have a colour table (grey until
// given another).
//
// In an archive a bitmap writes its own schema, the base bitmap's part, its
// size and depth, then its pixels raw (format 0) or as a PNG file (format
// 75) or as a JPEG file (format 10, at its quality; SetSerializeFormat);
// loading checks every size against the data.
#pragma once
#include <Kernel/BaseBitmap.h>
#include <Kernel/LargeBlocks.h>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CLtBitmap : public Kernel::CBaseBitmap {
    DECLARE_SERIAL(CLtBitmap)
public:
    static constexpr int FormatRaw = 0;
    // A JPEG file at the serialising quality: small, lossy, without alpha.
    static constexpr int FormatJPEG = 10;
    static constexpr int FormatPNG = 75;
    // Larger bitmaps are refused (width and height each, and 2^28 pixel bytes).
    static constexpr LONG MaxSide = 65535;

    CLtBitmap();
    CLtBitmap(LONG width, LONG height, LONG bitsPerPixel);
    CLtBitmap(const CLtBitmap &other);
    ~CLtBitmap() override;

    // Cleared pixels (0; an 8-bit bitmap gets the grey table). Depths 8, 24, 32.
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order = Kernel::ColourOrder_BGR,
                Kernel::BitmapOrigin origin = Kernel::Origin_TopDown) override;
    // A picture file held as a resource of the module (type such as "RAW").
    // nBitsPerPixel -1 keeps the picture's own depth (32 when it has alpha).
    bool Create(HMODULE hModule, UINT nID, LPCTSTR lpszType, int nBitsPerPixel = -1);
    bool Load(LPCTSTR lpszPath, int nBitsPerPixel = -1);
    bool LoadFromMemory(const void *pData, size_t size, int nBitsPerPixel = -1);
    // A packed device-independent bitmap (header, colour table, bits) of 1,
    // 4, 8, 24 or 32 bits a pixel, uncompressed.
    bool CreateFromHglobal(HGLOBAL hDib);
    // Writes the picture as a file whose format the extension names (PNG, BMP, JPEG...).
    bool Save(LPCTSTR lpszPath) const;
    void Destroy() override;
    bool IsValid() const { return m_width > 0 && m_height > 0; }

    LONG Width() const override { return m_width; }
    LONG Height() const override { return m_height; }
    LONG GetBitsPerPixel() const override { return m_bpp; }
    LONG GetScanlinePadding() const override;
    const BYTE *GetBits() const override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    BYTE *GetBits() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    using Kernel::CBaseBitmap::GetBits;
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect &rect) override;
    Kernel::CBaseBitmap *Clone() const override { return new CLtBitmap(*this); }
    Kernel::PixelFormat GetPixelFormat() const override;

    // The colour table of an 8-bit bitmap: 256 entries 0x00RRGGBB.
    const DWORD *GetPalette() const { return m_palette.empty() ? nullptr : m_palette.data(); }
    void SetPalette(const DWORD *entries, int count);

    // A bitmap of the same depth at another size in the same memory (grown
    // only when it must be): the pixels of the rows and columns both sizes
    // share stay where they were, the rest are cleared; the alpha plane goes.
    bool Reshape(LONG width, LONG height);
    // Resamples the picture (and its alpha plane) smoothly to the size.
    bool Resize(LONG width, LONG height);
    // Converts the pixels: 8 gives grey levels, 24 drops the alpha byte, 32
    // adds an opaque one. The alpha plane stays.
    bool AdjustBitmapDepth(LONG bitsPerPixel);
    bool SetColourDepth(LONG bitsPerPixel) { return AdjustBitmapDepth(bitsPerPixel); }
    // The mask's grey levels (resampled to this size) become the alpha
    // plane; null removes it.
    void SetBitmapAlpha(const CLtBitmap *pMask);
    bool HasBitmapAlpha() const { return !m_alpha.empty(); }
    // Whether drawing uses the alpha (the plane, or the 32-bit alpha byte).
    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool HasAlpha() const { return m_transparent && (HasBitmapAlpha() || m_bpp == 32); }

    int GetSerializeFormat() const { return m_format; }
    // FormatRaw, FormatJPEG or FormatPNG; other codes write raw.
    void SetSerializeFormat(int format) { m_format = format; }
    // JPEG quality 1..100.
    int GetSerializeQuality() const { return m_quality; }
    void SetSerializeQuality(int quality) { m_quality = quality < 1 ? 1 : quality > 100 ? 100 : quality; }

    // Pixel (x, y) from the top as straight 0xAARRGGBB (alpha 255 when the
    // bitmap draws opaque); 0 outside.
    DWORD GetPixel(LONG x, LONG y) const;
    // Every row of the picture as straight 0xAARRGGBB, top to bottom, tightly packed.
    void GetARGB(std::vector<DWORD> &pixels) const;
    // Replaces the picture by 32-bit pixels given as straight 0xAARRGGBB (or
    // 24 bits when alpha is not wanted).
    bool SetARGB(LONG width, LONG height, const DWORD *pixels, bool bAlpha);

    // Same size, depth, pixels, colour table, alpha plane and transparency.
    bool operator==(const CLtBitmap &other) const;
    bool operator!=(const CLtBitmap &other) const { return !(*this == other); }
    UINT GetHash() const;

    void Serialize(CArchive &ar) override;

private:
    LONG RowBytes() const;
    const BYTE *Row(LONG y) const;

    LONG m_width { 0 };
    LONG m_height { 0 };
    LONG m_bpp { 0 };
    // A screen's worth and more on large pages.
    LargeBlocks::BlockVector<BYTE> m_pixels;
    std::vector<DWORD> m_palette;
    std::vector<BYTE> m_alpha;  // width x height, top-down, or empty
    CRect m_clip;
    bool m_transparent { true };
    int m_format { FormatRaw };
    int m_quality { 75 };
};

}  // namespace QuarnGDI
