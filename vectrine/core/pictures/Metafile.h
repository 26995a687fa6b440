// A Windows metafile picture of the older library.
#pragma once

#include "core/pictures/GdiFile.h"

#include <afxgdi.h>

class CMetafile : public CGdiFile
{
public:
    CMetafile() = default;
    ~CMetafile() override { Free(); }
    CMetafile(const CMetafile&) = delete;
    CMetafile& operator=(const CMetafile&) = delete;

    bool IsValid() const override { return m_hMetafile != nullptr; }
    // A block holding a metafile's bits.
    bool LoadFromGlobal(HGLOBAL block) override;
    // Replaces the metafile by one made from the bits; true when one was made.
    bool LoadFromBits(UINT size, const BYTE* bits);
    // The bytes of a metafile file: with a placeable header (whose checksum
    // must hold) the picture keeps its bounds and units per inch.
    bool LoadFromFileBytes(const BYTE* bytes, size_t size);
    // The placeable header's bounds (metafile units) and units per inch.
    bool HasPlaceableBounds() const { return m_unitsPerInch > 0; }
    const RECT& GetPlaceableBounds() const { return m_bounds; }
    int GetUnitsPerInch() const { return m_unitsPerInch; }
    void SetPlaceableBounds(const RECT& bounds, int unitsPerInch);
    HMETAFILE GetHandle() const { return m_hMetafile; }

    void Free();
    // The first 18 bytes of the metafile; the object then holds a new
    // metafile made from the same bits. False without a metafile.
    bool ReadHeader(METAHEADER& header);
    // Version 0x100 or 0x300, type memory (1) or disk (2).
    static bool IsValidHeader(const METAHEADER& header);

private:
    HMETAFILE m_hMetafile { nullptr };
    RECT m_bounds {};
    int m_unitsPerInch { 0 };
};
