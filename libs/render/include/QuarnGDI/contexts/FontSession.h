// CFontSession: pushes a font (a LOGFONTW whose sizes are world units) on a
// stack for its lifetime; text runs (CRenderContextStack::TextOutW) and
// measuring use it.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CFontSession {
public:
    CFontSession(CRenderContextStack *pStack, const LOGFONTW &font) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushFont(&font);
    }
    CFontSession(CRenderContextStack *pStack, const LOGFONTW *pFont) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushFont(pFont);
    }
    ~CFontSession()
    {
        if (m_stack) m_stack->PopFont();
    }
    CFontSession(const CFontSession &) = delete;
    CFontSession &operator=(const CFontSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
