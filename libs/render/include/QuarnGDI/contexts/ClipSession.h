// CClipSession: limits drawing on a stack for its lifetime to a world
// rectangle, or to an area: rings or curves filled by a fill mode (the
// stack's current one when not given).
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CClipSession {
public:
    CClipSession(CRenderContextStack *pStack, const CRect &worldRect) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClip(worldRect);
    }
    CClipSession(CRenderContextStack *pStack, const Q2DPolyPolygon &area) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClipArea(area);
    }
    CClipSession(CRenderContextStack *pStack, const Q2DPolyPolygon &area, TagPolyFillMode mode) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClipArea(area, mode);
    }
    CClipSession(CRenderContextStack *pStack, const Q2DPolyCurve &area) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClipCurveArea(area);
    }
    CClipSession(CRenderContextStack *pStack, const Q2DPolyCurve &area, TagPolyFillMode mode) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClipCurveArea(area, mode);
    }
    ~CClipSession()
    {
        if (m_stack) m_stack->PopClip();
    }
    CClipSession(const CClipSession &) = delete;
    CClipSession &operator=(const CClipSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
