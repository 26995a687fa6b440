// A device-independent bitmap picture of the older library: a packed DIB
// (header, colour table and bits) in a global memory block, and the
// rectangle it is shown in.
#pragma once

#include "core/pictures/GdiFile.h"

#include <afxgdi.h>

// In an archive: the rectangle, the packed DIB's byte count and its bytes
// (0 and nothing for an empty picture); a stored DIB that is not whole loads
// as an empty picture.
class CDIBitmap : public CGdiFile
{
    DECLARE_SERIAL(CDIBitmap)
public:
    CDIBitmap() = default;
    ~CDIBitmap() override { Free(); }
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

    // Bytes a packed DIB needs by its header; 0 when the header is not one this program draws.
    static ULONGLONG PackedSize(const BYTE* pBytes, size_t nBytes);

    // Drawn in bands of at most 64 KB of rows.
    void Draw(HDC dc, const RECT& rect) const override;
    CGdiFile* Clone() const override;
    // A global block holding a packed DIB; without copy the object takes it.
    bool SetFromHandle(HANDLE handle, bool copy) override;
    // The packed DIB's block, unlocked; the object is left empty.
    HANDLE DetachHandle() override;
    // A ".bmp" file whose header, colour table and rows the file holds.
    bool LoadFile(LPCTSTR name) override;
    // The bytes of a ".bmp" file; false, nothing changed, when they lie.
    bool LoadFromBmpBytes(const BYTE* bytes, size_t size);
    bool SaveFile(LPCTSTR name, int) override { return SaveBmp(name); }
    bool SaveBmp(LPCTSTR name) const;
    // Rows per band for a row size and height: 64 KB of rows, at least one.
    static LONG GetBandRows(LONG rowSize, LONG height);

    RECT m_rect {};

private:
    // Pixel bounds, and units per inch from the resolution or the screen.
    void UpdateBounds();

    HGLOBAL m_hDib { nullptr };
    BYTE* m_pDib { nullptr };
    DWORD m_nSize { 0 };
};
