// The lockable bitmap whose pixels live in a bitmap of the imaging toolkit:
// the program's general raster container wherever pictures come from files
// and resources or are kept in documents. Loaded pictures are held at 32
// bits in blue, green, red, alpha order, top row first.
#pragma once

#include "model/bitmaps/LockedBitmap.h"

#include <vnimaging.h>

#include <atomic>

class LockedLTB : public LockedBitmap
{
    DECLARE_SERIAL(LockedLTB)

public:
    LockedLTB();
    ~LockedLTB() override;
    LockedLTB(const LockedLTB&) = delete;
    LockedLTB& operator=(const LockedLTB&) = delete;

    // After the base's part: an image size n, then n bytes of a picture file
    // (format 10) or, for 0, the raw rows of the clip rectangle.
    void Serialize(CArchive& ar) override;

    using LockedBitmap::Create;
    bool Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order, Kernel::BitmapOrigin origin,
                bool clear, COLORREF colour) override;
    bool LoadFile(LPCWSTR path) override;
    // A picture file kept as a resource of type "RAW".
    bool LoadResource(HMODULE module, UINT id) override;
    LockedBitmap* CopyRect(const CRect& rect) const override;
    void Destroy() override;

    LONG Width() const override { return m_handle.Width; }
    LONG Height() const override { return m_handle.Height; }
    LONG GetBitsPerPixel() const override { return m_handle.BitsPerPixel; }
    LONG GetScanlinePadding() const override;
    using LockedBitmap::GetBits;
    const BYTE* GetBits() const override { return m_handle.Data; }
    BYTE* GetBits() override { return m_handle.Data; }
    CRect GetClipRect() const override { return m_clip; }
    CRect SetClipRect(const CRect& rect) override;
    Kernel::CBaseBitmap* Clone() const override;
    LONG GetResolutionX() const override { return m_handle.XResolution; }
    LONG GetResolutionY() const override { return m_handle.YResolution; }
    LockedBitmap* ExtractAlpha() const override;
    void Resize(const CSize& size, int type) override { ResizeTo(size.cx, size.cy, type); }
    // One picture from the scanner at 32 bits; false, nothing changed, when
    // there is no scanner or the scan fails.
    bool AcquireFromScanner(HWND window) override;
    // The same with a resolution and size asked of the scanner.
    bool AcquireFromScanner(HWND window, const IMGSCANREQUEST* request);

    // Takes over a toolkit bitmap and its pixels; the caller's handle is cleared.
    virtual bool Attach(IMGBITMAPHANDLE& handle);
    // A 32-bit copy of a packed DIB (the header, its colour table, the rows).
    virtual bool CreateFromDib(const BITMAPINFOHEADER* header);
    // Grows the canvas right and down, the new area in the colour.
    virtual void ExpandCanvas(LONG dx, LONG dy, COLORREF colour);
    // Sharpens in place (an unsharp mask of amount percent, its blur radius
    // b pixels).
    virtual void Filter(int a, int b);

    // Makes the pixels what a device of 8 bits or fewer can show: the colours
    // of its bitmap's colour table or selected palette (black and white for
    // 1 bit), by error diffusion; the bitmap stays at its depth. Deeper
    // devices show every colour: nothing changes. False without pixels, or
    // for a palette device without colours to take.
    bool ConvertForDisplay(CDC* dc) override;

    // Resampling type 1 averages, 2 interpolates, others take the nearest pixel.
    void ResizeTo(LONG width, LONG height, int type);
    void ConvertColourOrder(Kernel::ColourOrder order);
    // Pixels of the colour (a palette colour is looked up) get alpha 0, all
    // others 255.
    void ApplyTransparentColour(COLORREF colour);

    const IMGBITMAPHANDLE& GetHandle() const { return m_handle; }

    // Whether bitmaps are kept in documents as picture files; the
    // application decides at start-up.
    static void SetStoreAsImageFile(bool store) { s_storeAsImageFile = store; }
    static bool GetStoreAsImageFile() { return s_storeAsImageFile; }
    // The picture file's quality factor.
    static constexpr int kQualityFactor = 3;

private:
    void Adopt(IMGBITMAPHANDLE& handle);
    void ReadRaw(CArchive& ar);

    IMGBITMAPHANDLE m_handle;
    bool m_allocated { false };
    CRect m_clip;

    static std::atomic<bool> s_storeAsImageFile;
};
