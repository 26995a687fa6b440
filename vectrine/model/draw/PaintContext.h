// What the older objects draw through: a transform applied to their points,
// the clip or update rectangle, drawing flags and the device context.
#pragma once

#include "model/base/LtGeneral.h"

#include <atltypes.h>

class CDC;

class CPaintContext : public CObject
{
    DECLARE_DYNAMIC(CPaintContext)
public:
    // The older objects draw straight onto the device context with GDI.
    static constexpr DWORD DrawDirect = 2;

    CPaintContext() = default;
    CPaintContext(const CPaintContext& other);
    CPaintContext& operator=(const CPaintContext& other);

    CLtGeneral m_transform;
    CRect m_rcClip { 0, 0, 0, 0 };
    DWORD m_dwFlags { 0 };
    CDC* m_pDC { nullptr };
};
