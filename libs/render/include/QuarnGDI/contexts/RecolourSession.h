// CRecolourSession: bitmaps drawn on a stack during its lifetime show their
// brightness in a colour (black takes the colour, white stays white); a null
// colour leaves them as they are.
#pragma once
#include "RenderContextStack.h"

namespace QuarnGDI {

class CRecolourSession {
public:
    CRecolourSession(CRenderContextStack *pStack, const CColour *pColour) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushRecolour(pColour);
    }
    CRecolourSession(CRenderContextStack *pStack, COLORREF colour) : m_stack(pStack)
    {
        if (m_stack) m_stack->PushRecolour(colour);
    }
    ~CRecolourSession()
    {
        if (m_stack) m_stack->PopRecolour();
    }
    CRecolourSession(const CRecolourSession &) = delete;
    CRecolourSession &operator=(const CRecolourSession &) = delete;

private:
    CRenderContextStack *m_stack;
};

}  // namespace QuarnGDI
