/*
 * Chooses default paint flags: 640 holds only the objects bit of the four named ones, while 1776,
 * also used for a null stack, holds all four.
 */
#include "view/QGdiDrawContext.h"

#include <QuarnGDI/contexts/RenderContextStack.h>

IMPLEMENT_DYNAMIC(CQGdiDrawContext, CDrawContext)

CQGdiDrawContext::CQGdiDrawContext(QuarnGDI::CRenderContextStack* pStack)
    : CQGdiDrawContext(pStack, pStack != nullptr && pStack->GetDrawMode() != 0 ? 640 : 1776)
{
}

CQGdiDrawContext::CQGdiDrawContext(QuarnGDI::CRenderContextStack* pStack, DWORD flags)
    : m_paintFlags(flags), m_pStack(pStack)
{
}
