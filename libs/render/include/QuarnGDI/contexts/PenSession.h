// CPenSession: pushes a pen (a line fill, a transparency and a line style;
// any may be null) on a stack for its lifetime. The objects must outlive it.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CPenSession {
public:
    CPenSession(CRenderContextStack *pStack, const CFill *pFill, const CFill *pTransparency,
                const CLineStyle *pStyle)
        : m_stack(pStack)
    {
        if (m_stack) m_stack->PushPen(pFill, pTransparency, pStyle);
    }
    ~CPenSession()
    {
        if (m_stack) m_stack->PopPen();
    }
    CPenSession(const CPenSession &) = delete;
    CPenSession &operator=(const CPenSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
