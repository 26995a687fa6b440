// A bitmap picture with a mask: where the mask is white the picture is
// transparent.
#pragma once

#include "core/pictures/DIBitmap.h"

#include <memory>

class CTransparentBitmap : public CGdiFile
{
    DECLARE_DYNAMIC(CTransparentBitmap)
public:
    CTransparentBitmap();
    ~CTransparentBitmap() override;

    bool IsValid() const override { return m_colour->IsValid(); }
    CDIBitmap& GetColour() { return *m_colour; }
    const CDIBitmap& GetColour() const { return *m_colour; }
    CDIBitmap& GetMask() { return *m_mask; }
    const CDIBitmap& GetMask() const { return *m_mask; }

private:
    std::unique_ptr<CDIBitmap> m_colour;
    std::unique_ptr<CDIBitmap> m_mask;
};
