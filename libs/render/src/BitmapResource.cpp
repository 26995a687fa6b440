/*
 * Pairs a bitmap with its resolutions and works out its physical size as pixels divided by
 * resolution.
 */
#include "QuarnGDI/BitmapResource.h"
#include "GDIInternal.h"

namespace QuarnGDI {

QGDI_IMPLEMENT_DYNAMIC(DocResource, CObject)
QGDI_IMPLEMENT_DYNAMIC(BitmapResource, DocResource)

BitmapResource::BitmapResource(CLtBitmap *pBitmap, int xResolution, int yResolution)
    : m_bitmap(pBitmap), m_xResolution(xResolution), m_yResolution(yResolution)
{
}

void BitmapResource::SetResolution(int xResolution, int yResolution)
{
    m_xResolution = xResolution;
    m_yResolution = yResolution;
}

// Zero and negative values count as unset.
int BitmapResource::GetSafeXResolution() const
{
    return m_xResolution > 0 ? m_xResolution : DefaultResolution;
}

// An unset y resolution follows x before the default: 300 and 0 give 300 both ways.
int BitmapResource::GetSafeYResolution() const
{
    return m_yResolution > 0 ? m_yResolution : GetSafeXResolution();
}

// The cast keeps the fraction: 450 pixels at 300 give 1.5, not 1.
double BitmapResource::GetPhysicalWidth() const
{
    return m_bitmap ? static_cast<double>(m_bitmap->Width()) / GetSafeXResolution() : 0.0;
}

double BitmapResource::GetPhysicalHeight() const
{
    return m_bitmap ? static_cast<double>(m_bitmap->Height()) / GetSafeYResolution() : 0.0;
}

}  // namespace QuarnGDI
