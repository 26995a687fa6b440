// An enhanced metafile picture of the older library, with the bounds and
// units per inch that size it on paper (its frame in hundredths of a
// millimetre, 2540 to the inch, unless set otherwise).
#pragma once

#include "model/pictures/GdiFile.h"

#include <afxgdi.h>

class CEnhMetafile : public CGdiFile
{
    DECLARE_DYNAMIC(CEnhMetafile)
public:
    CEnhMetafile() { Reset(); }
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
    // No metafile, one inch square at 2540 units per inch.
    void Reset();
    void CopyFrom(const CEnhMetafile& other);
    bool GetEnhMetaFileHeader(ENHMETAHEADER& header) const;

    void SetBounds(const RECT& bounds, int unitsPerInch);

    void Draw(HDC dc, const RECT& rect) const override;
    CGdiFile* Clone() const override;
    // An enhanced-metafile handle; without copy the object takes it.
    bool SetFromHandle(HANDLE handle, bool copy) override;
    HANDLE DetachHandle() override;
    bool LoadFile(LPCTSTR name) override;
    bool SaveFile(LPCTSTR name, int format) override;
    // A recording context for the rectangle in the units (null when a
    // metafile is held already); EndDraw makes the metafile of it.
    HDC BeginDraw(const RECT& rect, int unitsPerInch, LPCTSTR fileName = nullptr,
                  LPCTSTR description = nullptr) override;
    bool EndDraw(HDC dc) override;
    // The enhanced metafile; the object gives it up.
    void GetStgMedium(STGMEDIUM& medium, const FORMATETC* format) override;

private:
    // Bounds from the frame, in hundredths of a millimetre; false for a frame
    // whose width or height no int holds.
    bool TakeFrame();

    HENHMETAFILE m_hMetafile { nullptr };
    // Between BeginDraw and EndDraw.
    HDC m_recording { nullptr };
};
