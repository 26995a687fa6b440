// CClipSession: limits drawing on a stack to a world rectangle for its lifetime.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CClipSession {
public:
    CClipSession(CRenderContextStack *pStack, const CRect &worldRect) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushClip(worldRect);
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
