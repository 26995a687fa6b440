// A bitmap picture with a mask: where the mask is white the picture is
// transparent.
#pragma once

#include "model/pictures/DIBitmap.h"

#include <vnimaging.h>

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

    // A packed DIB: the colour at 24 bits and, from its alpha bytes (a
    // 32-bit DIB whose alpha is not all 0), the mask as grey levels, white
    // where alpha is 0; without alpha the mask is black (all opaque). With
    // copy the caller keeps the handle.
    bool SetFromHandle(HANDLE handle, bool copy) override;
    // The colour scaled into the rectangle where the mask is dark.
    void Draw(HDC dc, const RECT& rect) const override;

private:
    std::unique_ptr<CDIBitmap> m_colour;
    std::unique_ptr<CDIBitmap> m_mask;
};
