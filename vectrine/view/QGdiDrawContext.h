// CQGdiDrawContext: an older-library draw context that draws through a
// render-context stack. Its flag word (the paint mode) tells the spread and
// object renderers what to draw: 0x10 the backdrop, 0x20 guides, 0x40 page
// hints, 0x80 the layers and their objects.
#pragma once

#include "model/draw/DrawContext.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CQGdiDrawContext : public CDrawContext
{
    DECLARE_DYNAMIC(CQGdiDrawContext)
public:
    enum : DWORD { DrawBackdrop = 0x10, DrawGuides = 0x20, DrawPageHints = 0x40, DrawObjects = 0x80 };

    // The flag word is 640 while the stack draws in a mode of its own (not
    // 0), else 1776.
    explicit CQGdiDrawContext(QuarnGDI::CRenderContextStack* pStack);
    CQGdiDrawContext(QuarnGDI::CRenderContextStack* pStack, DWORD flags);

    QuarnGDI::CRenderContextStack* GetStack() const { return m_pStack; }
    DWORD GetPaintFlags() const { return m_paintFlags; }
    void SetPaintFlags(DWORD flags) { m_paintFlags = flags; }
    bool HasPaintFlag(DWORD flag) const { return (m_paintFlags & flag) != 0; }

private:
    DWORD m_paintFlags;
    QuarnGDI::CRenderContextStack* m_pStack;
};
