// A Windows metafile picture of the older library: the metafile, its bounds
// in metafile units and whether those bounds give the picture's real size
// (sized) or only its aspect ratio.
#pragma once

#include "model/pictures/GdiFile.h"

#include <afxgdi.h>

class CMetafile : public CGdiFile
{
public:
    CMetafile() { Reset(); }
    ~CMetafile() override { Free(); }
    CMetafile(const CMetafile&) = delete;
    CMetafile& operator=(const CMetafile&) = delete;

    bool IsValid() const override { return m_hMetafile != nullptr; }
    // A block holding a metafile's bits.
    bool LoadFromGlobal(HGLOBAL block) override;
    // Replaces the metafile by one made from the bits; true when one was made.
    bool LoadFromBits(UINT size, const BYTE* bits);
    // The bytes of a metafile file: with a placeable header (whose checksum
    // must hold unless told otherwise) the picture keeps its bounds and
    // units per inch. The size the metafile gives is checked against the data.
    bool LoadFromFileBytes(const BYTE* bytes, size_t size, bool checksum = true);
    // The placeable header's bounds (metafile units) and units per inch.
    bool HasPlaceableBounds() const { return m_sized; }
    const RECT& GetPlaceableBounds() const { return m_bounds; }
    void SetPlaceableBounds(const RECT& bounds, int unitsPerInch);
    HMETAFILE GetHandle() const { return m_hMetafile; }

    void Free();
    // No metafile, one inch square at 2540 units per inch, not sized.
    void Reset();
    // Takes the metafile; with bounds they are its real size.
    bool Attach(HMETAFILE metafile, const RECT* bounds = nullptr, int unitsPerInch = 0);
    void CopyFrom(const CMetafile& other);
    // The first 18 bytes of the metafile; the object then holds a new
    // metafile made from the same bits. False without a metafile.
    bool ReadHeader(METAHEADER& header);
    // Version 0x100 or 0x300, type memory (1) or disk (2).
    static bool IsValidHeader(const METAHEADER& header);

    // The window is the bounds, the viewport the rectangle.
    void Draw(HDC dc, const RECT& rect) const override;
    CGdiFile* Clone() const override;
    // A global block holding a metafile picture.
    bool SetFromHandle(HANDLE handle, bool copy) override;
    // A global block holding an anisotropic metafile picture sized in
    // hundredths of a millimetre.
    HANDLE DetachHandle() override;
    // A placeable file or a plain metafile.
    bool LoadFile(LPCTSTR name) override;
    // Format 1 writes the placeable header first.
    bool SaveFile(LPCTSTR name, int format) override;
    // A recording context for the rectangle in the units, or null when a
    // metafile is held already; EndDraw makes the metafile of it.
    HDC BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR fileName = nullptr,
                  LPCTSTR description = nullptr) override;
    bool EndDraw(HDC dc) override;
    // A metafile picture when no format or a metafile-picture format is
    // asked, else global memory; the object gives its metafile up.
    void GetStgMedium(STGMEDIUM& medium, const FORMATETC* format) override;

    // The 22-byte placeable header of the bounds and units, all five
    // values scaled down together when one does not fit 16 bits.
    static void MakePlaceableHeader(const RECT& bounds, int unitsPerInch, BYTE header[22]);

private:
    HMETAFILE m_hMetafile { nullptr };
    bool m_sized { false };
};
