// A bitmap transparency over a shared bitmap (also a layer's paper texture);
// documents store the shared bitmap's name and whether the picture's own
// alpha is the mask.
#pragma once

#include "model/bitmaps/SharedBitmap.h"

#include <QuarnGDI/transparency/TransparencyBitmap.h>

class CTransparencySharedBitmap : public QuarnGDI::CTransparencyBitmap
{
    DECLARE_SERIAL(CTransparencySharedBitmap)
public:
    // The bitmap table's default picture.
    CTransparencySharedBitmap();
    CTransparencySharedBitmap(CSharedBitmap* pShared, bool useAlpha);
    CTransparencySharedBitmap(const CTransparencySharedBitmap& other);
    ~CTransparencySharedBitmap() override;

    void SetSharedBitmap(CSharedBitmap* pShared);
    CSharedBitmap* GetSharedBitmap() const { return m_pShared.Get(); }
    bool GetUseAlpha() const { return m_bUseAlpha; }
    // What the mask is drawn from: the picture, or its alpha when use-alpha
    // is set (never for the default picture, nor a picture without alpha).
    QuarnGDI::CLtBitmap* GetSourceBitmap() const;

    QuarnGDI::CFill* Clone() const override { return new CTransparencySharedBitmap(*this); }
    bool operator==(const QuarnGDI::CFill& other) const override;
    void Serialize(CArchive& ar) override;

protected:
    bool SerializesBitmap() const override { return false; }

private:
    Kernel::CPtr<CSharedBitmap> m_pShared;
    bool m_bUseAlpha { false };
};
