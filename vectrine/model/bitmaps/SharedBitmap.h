// A bitmap shared by the fills and layers that show it, by reference count,
// under a name that the bitmap table keys it by. Documents carry the bitmaps
// they use in their archive form: the source picture file's bytes when it
// has them, else the bitmap itself.
#pragma once

#include <afx.h>

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <vector>

class CSharedBitmap : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CSharedBitmap)
public:
    CSharedBitmap() = default;
    CSharedBitmap(LPCTSTR name, QuarnGDI::CLtBitmap* bitmap);

    // A bitmap resource of the module (a packed DIB), carrying one reference
    // for the caller; null when it cannot be read.
    static CSharedBitmap* FromResource(HINSTANCE hModule, UINT nID, LPCTSTR name);

    const CString& GetName() const { return m_name; }
    QuarnGDI::CLtBitmap* GetBitmap() const { return m_bitmap.Get(); }
    // The picture at 24 bits a pixel: itself when it has 24, else a copy
    // made once.
    QuarnGDI::CLtBitmap* GetBitmap24() const;
    // The picture's alpha as grey levels (light where it is opaque), made
    // once; null for a picture without alpha.
    QuarnGDI::CLtBitmap* GetMask() const;
    bool HasAlpha() const { return m_bAlpha; }
    const std::vector<BYTE>& GetData() const { return m_data; }

    // A picture file: the path must name a regular file under the size bound
    // whose signature names a picture (nothing else is opened). Its bytes are
    // kept while they are smaller than the picture. False leaves the bitmap
    // as it was.
    bool LoadFromFile(LPCTSTR path);

    // width x height x bits per pixel / 8 x 0.8: what a compressed source
    // file must stay under for its bytes to travel in documents.
    double EstimatedSize() const;
    // What the bitmap takes in a document: the smaller of its data and EstimatedSize.
    double StorageSize() const;
    // Takes other's data when other would travel smaller (the two swap).
    void TakeSmallerData(CSharedBitmap& other);
    // Equal pictures and equal alpha flags.
    bool IsEqual(const CSharedBitmap& other) const;

    // Schemas 10 to 12; a picture file's bytes that do not decode leave the
    // bitmap empty.
    void Serialize(CArchive& ar) override;

private:
    friend class CBitmapTableVn;
    // Decodes m_data (alpha set: at 32 bits a pixel, else 24) and drops the
    // bytes when they are larger than the picture; false when they do not decode.
    bool DecodeData();

    CString m_name;
    bool m_bAlpha { false };
    std::vector<BYTE> m_data;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_bitmap;
    mutable Kernel::CPtr<QuarnGDI::CLtBitmap> m_bitmap24;
    mutable Kernel::CPtr<QuarnGDI::CLtBitmap> m_mask;
};
