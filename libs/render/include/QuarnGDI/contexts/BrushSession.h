// CBrushSession: pushes a brush (a fill and a transparency; either may be
// null) on a stack for its lifetime. The objects must outlive the session.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CBrushSession {
public:
    CBrushSession(CRenderContextStack *pStack, const CFill *pFill, const CFill *pTransparency) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushBrush(pFill, pTransparency);
    }
    ~CBrushSession()
    {
        if (m_stack) m_stack->PopBrush();
    }
    CBrushSession(const CBrushSession &) = delete;
    CBrushSession &operator=(const CBrushSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
