// CTransparencyBitmap: a picture used as an opacity mask, laid as CFillBitmap
// lays it: light parts are opaque, dark ones let the background through. The
// picture given is kept as its grey version (ConvertToGreyScale).
#pragma once
#include <QuarnGDI/fills/FillBitmap.h>

namespace QuarnGDI {

class CTransparencyBitmap : public CFillBitmap {
    DECLARE_SERIAL(CTransparencyBitmap)
public:
    CTransparencyBitmap();
    CTransparencyBitmap(const CTransparencyBitmap &other) : CFillBitmap(other) {}

    // Keeps the grey version of the picture.
    void SetBitmapForFill(CLtBitmap *pBitmap) override;
    // A new 8-bit grey copy of a picture (the caller takes its reference); null for null.
    static CLtBitmap *ConvertToGreyScale(const CLtBitmap *pBitmap);

    CFill *Clone() const override { return new CTransparencyBitmap(*this); }
    bool IsTransparency() const override { return true; }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
