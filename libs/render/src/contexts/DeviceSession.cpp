/*
 * Opens a device session on a stack's context for the object's lifetime, selecting pen, brush and
 * raster mode on entry and putting the old ones back on exit.
 */
#include <vngdi.h>
#include <QuarnGDI/contexts/DeviceSession.h>

namespace QuarnGDI {

CDeviceSession::CDeviceSession(CRenderContextStack *pStack, HPEN hPen, HBRUSH hBrush, int nROP2)
    : m_context(pStack ? pStack->GetContext() : nullptr)
{
    if (!m_context) return;
    m_context->BeginDeviceSession();
    // The session is already open here, so the destructor ends it even when there is no DC.
    if (!m_context->GetDeviceDC()) return;
    // A null handle selects a stock null object, so the part not asked for is not drawn.
    m_oldPen = m_context->DeviceSelectObject(hPen ? HGDIOBJ(hPen) : ::GetStockObject(NULL_PEN));
    m_oldBrush = m_context->DeviceSelectObject(hBrush ? HGDIOBJ(hBrush) : ::GetStockObject(NULL_BRUSH));
    m_oldROP2 = m_context->DeviceSetROP2(nROP2);
}

CDeviceSession::~CDeviceSession()
{
    if (!m_context) return;
    if (m_context->GetDeviceDC()) {
        if (m_oldROP2) m_context->DeviceSetROP2(m_oldROP2);
        if (m_oldBrush) m_context->DeviceSelectObject(m_oldBrush);
        if (m_oldPen) m_context->DeviceSelectObject(m_oldPen);
    }
    m_context->EndDeviceSession();
}

HDC CDeviceSession::GetDC() const
{
    return m_context ? m_context->GetDeviceDC() : nullptr;
}

}  // namespace QuarnGDI
