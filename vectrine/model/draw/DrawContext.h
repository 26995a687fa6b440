// A paint context that also carries the raster target the older styles
// paint their polygons into.
#pragma once

#include "model/draw/PaintContext.h"

class CDrawContext : public CPaintContext
{
    DECLARE_DYNAMIC(CDrawContext)
public:
    CDrawContext() = default;
    CDrawContext(const CDrawContext& other) = default;
    CDrawContext& operator=(const CDrawContext& other) = default;

    // Set and owned by whoever made the context.
    void* m_pStyleTarget { nullptr };
    DWORD m_dwOwnerData { 0 };
};
