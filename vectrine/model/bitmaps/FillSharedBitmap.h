// A bitmap fill whose picture is a shared bitmap: documents store the shared
// bitmap's name, and every fill of one picture shares it.
#pragma once

#include "model/bitmaps/SharedBitmap.h"

#include <QuarnGDI/fills/FillBitmap.h>

class CFillSharedBitmap : public QuarnGDI::CFillBitmap
{
    DECLARE_SERIAL(CFillSharedBitmap)
public:
    // The bitmap table's default picture.
    CFillSharedBitmap();
    explicit CFillSharedBitmap(CSharedBitmap* pShared);
    CFillSharedBitmap(const CFillSharedBitmap& other);
    ~CFillSharedBitmap() override;

    void SetSharedBitmap(CSharedBitmap* pShared);
    CSharedBitmap* GetSharedBitmap() const { return m_pShared.Get(); }

    // The transparency is this picture's own alpha (a use-alpha bitmap
    // transparency over the same shared bitmap): the two draw together.
    bool HasOwnAlphaTransparency(const QuarnGDI::CFill& transparency) const;

    QuarnGDI::CFill* Clone() const override { return new CFillSharedBitmap(*this); }
    // The same shared bitmap (the same object) and equal fills.
    bool operator==(const QuarnGDI::CFill& other) const override;
    void Serialize(CArchive& ar) override;

protected:
    bool SerializesBitmap() const override { return false; }

private:
    Kernel::CPtr<CSharedBitmap> m_pShared;
};
