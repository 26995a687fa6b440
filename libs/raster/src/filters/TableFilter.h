// A filter that sends every colour channel through one table of 256 bytes.
#pragma once

#include <Raster/EffectFilter.h>

class CTableFilter : public CEffectFilter
{
public:
    explicit CTableFilter(const unsigned char table[256]);
    int Apply(Kernel::CBaseBitmap& bitmap) override;

private:
    unsigned char m_table[256];
};
