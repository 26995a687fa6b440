// CTransformSession: pushes a world transform on a stack for its lifetime
// (the transform applies first, then what was current).
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CTransformSession {
public:
    CTransformSession(CRenderContextStack *pStack, const Q2DLtBase &t) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushTransform(t);
    }
    ~CTransformSession()
    {
        if (m_stack) m_stack->PopTransform();
    }
    CTransformSession(const CTransformSession &) = delete;
    CTransformSession &operator=(const CTransformSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
