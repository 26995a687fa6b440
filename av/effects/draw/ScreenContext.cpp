/*
 * Keeps one world transform pushed for the object's whole life: the constructor pushes a zero
 * translation, Create swaps it for the area's, and the destructor pops it.
 */
#include "effects/draw/ScreenContext.h"

#include "engine/bitmaps/Bitmap.h"

#include <Q2DLtTranslate.h>

namespace QuarnAV {

CScreenContext::CScreenContext() { PushWorldTransform(Q2DLtTranslate(0, 0)); }

CScreenContext::CScreenContext(const CRect& area) : CScreenContext() { Create(area); }

CScreenContext::~CScreenContext() { PopWorldTransform(); }

bool CScreenContext::Create(const CRect& area)
{
    if (!m_bitmap || area.Width() != m_area.Width() || area.Height() != m_area.Height()) {
        // Made in a local pointer, so a failure leaves the old bitmap, area and transform in
        // place.
        CBitmapPtr bitmap;
        if (!GetBitmapAllocator().CreateBitmap(bitmap, area.Width(), area.Height(), Kernel::PixelFormat_32, true,
                                               OriginType_TopDown))
            return false;
        m_bitmap = bitmap;
        SetDevice(m_bitmap.Get());
    }
    m_area = area;
    PopWorldTransform();
    // An area starting at (30, 20) pushes (-30, -20), so world point (35, 25) lands on bitmap
    // pixel (5, 5).
    PushWorldTransform(Q2DLtTranslate(-area.left, -area.top));
    return true;
}

void CScreenContext::Paint(CDC* dc, const CPoint& at) const
{
    if (!m_bitmap || !dc)
        return;
    const CRect target(CPoint(at.x + m_area.left, at.y + m_area.top), m_area.Size());
    m_bitmap->BlendToDevice(dc, target, CRect(CPoint(0, 0), m_area.Size()), false);
}

} // namespace QuarnAV
