// A device-independent bitmap picture of the older library: a packed DIB
// (header, colour table and bits) in a global memory block, and the
// rectangle it is shown in.
#pragma once

#include "model/pictures/GdiFile.h"

#include <afxgdi.h>

#include <vector>

namespace QuarnGDI {
class CLtBitmap;
}
class CBitmapWrite;
class CLtBase;

// In an archive: the rectangle, the packed DIB's byte count and its bytes
// (0 and nothing for an empty picture); a stored DIB that is not whole loads
// as an empty picture.
class CDIBitmap : public CGdiFile
{
    DECLARE_SERIAL(CDIBitmap)
public:
    CDIBitmap() = default;
    ~CDIBitmap() override;
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    bool IsValid() const override { return m_pDib != nullptr; }
    // Takes the block when it holds a whole packed DIB.
    bool LoadFromGlobal(HGLOBAL block) override;
    // Copies the bytes when they are a whole packed DIB.
    bool LoadFromPacked(const BYTE* pBytes, size_t nBytes);
    // The packed DIB, null when empty.
    const BITMAPINFO* GetDib() const { return reinterpret_cast<const BITMAPINFO*>(m_pDib); }
    DWORD GetDibSize() const { return m_nSize; }
    void Free();
    // Another picture's bitmap and rectangle (an empty one empties this).
    void CopyFrom(const CDIBitmap& other);
    void Serialize(CArchive& ar) override;

    // A 24-bit packed DIB of the bitmap's pixels, rows bottom up.
    static std::vector<BYTE> PackBitmap(const QuarnGDI::CLtBitmap& bitmap);
    // Bytes a packed DIB needs by its header; 0 when the header is not one this program draws.
    static ULONGLONG PackedSize(const BYTE* pBytes, size_t nBytes);

    // Drawn in bands of at most 64 KB of rows.
    void Draw(HDC dc, const RECT& rect) const override;
    // A copy sharing this picture's DIB.
    CGdiFile* Clone() const override;
    // Whether another picture shares the DIB.
    bool IsShared() const { return m_holder != nullptr && m_holder->refs > 1; }
    // A global block holding a packed DIB; without copy the object takes it.
    bool SetFromHandle(HANDLE handle, bool copy) override;
    // The packed DIB's block, unlocked (a copy when the DIB is shared); the
    // object is left empty.
    HANDLE DetachHandle() override;
    // A ".bmp" file whose header, colour table and rows the file holds.
    bool LoadFile(LPCTSTR name) override;
    // The bytes of a ".bmp" file; false, nothing changed, when they lie.
    bool LoadFromBmpBytes(const BYTE* bytes, size_t size);
    bool SaveFile(LPCTSTR name, int) override { return SaveBmp(name); }
    bool SaveBmp(LPCTSTR name) const;
    // Rows per band for a row size and height: 64 KB of rows, at least one.
    static LONG GetBandRows(LONG rowSize, LONG height);

    // The picture through the transform's linear part, its bounding box
    // stretched into the rectangle. Enlargements are resampled at no more
    // pixels than the picture has and the device enlarges them.
    virtual void DrawTransformed(HDC dc, const RECT& rect, const CLtBase& transform) const;
    // The picture resampled through the linear part a = XX, b = XY, c = YX,
    // d = YY over the box it maps onto; pixels no source pixel reaches keep
    // the background (-1: the lightest palette colour, or 0xFF bytes). Null
    // for an empty picture, a flat transform or a box past the size limit.
    CDIBitmap* CreateTransformed(const CLtBase& transform, int background) const;
    // The byte that fills with the lightest colour: for 4 and 8 bits the
    // index of the brightest palette entry (in both nibbles for 4 bits).
    static BYTE GetBackgroundByte(const BITMAPINFO* dib);

    // A DIB of a device-dependent bitmap at a bit count (0, or more than the
    // bitmap has: its own) through the palette (null: the standard one); the
    // resolution from the units per inch.
    bool SetFromBitmap(HBITMAP bitmap, int bitCount, HPALETTE palette = nullptr, int unitsPerInch = 0);
    // Drawing into a white bitmap of the rectangle's size; EndDraw makes the
    // DIB of it at the target bit count (1: monochrome; 0: the bitmap's own).
    HDC BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR fileName = nullptr,
                  LPCTSTR description = nullptr) override;
    bool EndDraw(HDC dc) override;
    void SetTargetBitCount(int bitCount) { m_targetBitCount = bitCount; }
    // Global memory holding the packed DIB; the object gives it up.
    void GetStgMedium(STGMEDIUM& medium, const FORMATETC* format) override;

    RECT m_rect {};

private:
    // One packed DIB shared by the copies of a picture; the last to let go
    // frees it.
    struct Holder {
        LONG refs { 1 };
        HGLOBAL block { nullptr };
    };

    // Pixel bounds, and units per inch from the resolution or the screen.
    void UpdateBounds();
    // Takes another picture's DIB, the bounds following it.
    void Share(const CDIBitmap& other);

    Holder* m_holder { nullptr };
    CBitmapWrite* m_drawing { nullptr };
    int m_targetBitCount { 0 };
    // The holder's block, locked while held.
    HGLOBAL m_hDib { nullptr };
    BYTE* m_pDib { nullptr };
    DWORD m_nSize { 0 };
};
