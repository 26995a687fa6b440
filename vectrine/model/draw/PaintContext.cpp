/*
 * Copies a context member by member, leaving out the CObject base, which cannot be copied; both
 * contexts then point at the same device context.
 */
#include "model/draw/PaintContext.h"

IMPLEMENT_DYNAMIC(CPaintContext, CObject)

CPaintContext::CPaintContext(const CPaintContext& other)
    : CObject()
    , m_rcClip(other.m_rcClip)
    , m_dwFlags(other.m_dwFlags)
    , m_pDC(other.m_pDC)
{
    m_transform.Assign(other.m_transform);
}

CPaintContext& CPaintContext::operator=(const CPaintContext& other)
{
    m_transform.Assign(other.m_transform);
    m_rcClip = other.m_rcClip;
    m_dwFlags = other.m_dwFlags;
    m_pDC = other.m_pDC;
    return *this;
}
