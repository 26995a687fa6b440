// An enhanced metafile picture of the older library, with the bounds and
// units per inch that size it on paper (its frame in hundredths of a
// millimetre, 2540 to the inch, unless set otherwise).
#pragma once

#include "core/pictures/GdiFile.h"

#include <afxgdi.h>

class CEnhMetafile : public CGdiFile
{
    DECLARE_DYNAMIC(CEnhMetafile)
public:
    CEnhMetafile() = default;
    ~CEnhMetafile() override { Free(); }
    CEnhMetafile(const CEnhMetafile&) = delete;
    CEnhMetafile& operator=(const CEnhMetafile&) = delete;

    bool IsValid() const override { return m_hMetafile != nullptr; }
    // A block holding an enhanced metafile's bits; taken when they load.
    bool LoadFromGlobal(HGLOBAL block) override;
    // Checked whole by the GDI layer; false leaves the picture as it was.
    bool LoadFromBits(UINT size, const BYTE* bits);
    HENHMETAFILE GetHandle() const { return m_hMetafile; }
    void Free();

    const RECT& GetBounds() const { return m_bounds; }
    int GetUnitsPerInch() const { return m_unitsPerInch; }
    void SetBounds(const RECT& bounds, int unitsPerInch);

private:
    HENHMETAFILE m_hMetafile { nullptr };
    RECT m_bounds {};
    int m_unitsPerInch { 2540 };
};
