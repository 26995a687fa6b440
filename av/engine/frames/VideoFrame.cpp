/*
 * Makes new video frames from existing ones and draws them. Share, Clone and Fresh begin with the
 * copy constructor, so field information, high-resolution rectangle and pixel aspect carry over;
 * Clone and Fresh then replace the shared bitmap. The view and area forms of PaintToDevice only
 * work out a target rectangle and leave the drawing to the first form.
 */
#include "engine/frames/VideoFrame.h"

#include "engine/geometry/PictureGeometry.h"

#include <Q2DLtGeneral.h>

#include <new>

namespace QuarnAV {

CVideoFrame::CVideoFrame(const CVideoFrame& other)
    : CMediaFrame(other), m_validRect(other.m_validRect), m_bitmap(other.m_bitmap), m_fieldInfo(other.m_fieldInfo),
      m_logicalRect(other.m_logicalRect), m_highResRect(other.m_highResRect), m_pixelAspect(other.m_pixelAspect)
{
}

LONG CVideoFrame::GetDataSize() const
{
    if (!m_bitmap)
        return 0;
    // Multiplied in 64 bits. Whole scanlines of the bitmap count, not just the valid rectangle.
    return LONG(LONGLONG(m_bitmap->Height()) * m_bitmap->GetBytesPerScanline());
}

CVideoFrame* CVideoFrame::Share() const
{
    return new (std::nothrow) CVideoFrame(*this);
}

CVideoFrame* CVideoFrame::Clone() const
{
    auto* copy = new (std::nothrow) CVideoFrame(*this);
    if (copy && m_bitmap) {
        auto* pixels = static_cast<CBitmap*>(m_bitmap->Clone());
        // Without its own pixels the copy would still share the bitmap, so it is deleted; nobody
        // else holds it yet.
        if (!pixels) {
            delete copy;
            return nullptr;
        }
        copy->m_bitmap = pixels;
    }
    return copy;
}

CVideoFrame* CVideoFrame::Fresh(const CRect& rect, bool zero) const
{
    auto* fresh = new (std::nothrow) CVideoFrame(*this);
    if (!fresh)
        return nullptr;
    if (m_bitmap) {
        CBitmap* pixels = m_bitmap->Fresh(rect.Size(), zero);
        if (!pixels) {
            delete fresh;
            return nullptr;
        }
        fresh->m_bitmap = pixels;
    }
    // For rect (100, 50, 420, 290) the bitmap is 320 by 240 and the valid rectangle (0, 0, 320,
    // 240), as it is measured in the bitmap. A frame without a bitmap still gets both rectangles.
    fresh->m_logicalRect = rect;
    fresh->m_validRect = CRect(0, 0, rect.Width(), rect.Height());
    return fresh;
}

CRect CVideoFrame::PaintToDevice(CDC* dc, const CRect& target, bool blend) const
{
    if (!m_bitmap)
        return CRect(0, 0, 0, 0);
    return m_bitmap->BlendToDevice(dc, target, m_validRect, blend);
}

CRect CVideoFrame::PaintToDevice(CDC* dc, const Q2DLtGeneral& view, bool blend) const
{
    if (!HasRows())
        return CRect(0, 0, 0, 0);
    // Mapped in a copy, since ApplyTo changes the rectangle it is given.
    CRect target = m_highResRect;
    static_cast<const Q2DLtBase&>(view).ApplyTo(target);
    return PaintToDevice(dc, target, blend);
}

CRect CVideoFrame::PaintToDevice(CDC* dc, const CRect& area, bool ignoreAspect, bool blend) const
{
    if (!HasRows())
        return CRect(0, 0, 0, 0);
    CRect target;
    // An aspect of 1.0 treats the pixels as square. When no rectangle can be found, nothing is
    // drawn.
    if (!GetMovieRectForSize(m_validRect.Size(), ignoreAspect ? 1.0 : m_pixelAspect, area, &target))
        return CRect(0, 0, 0, 0);
    return PaintToDevice(dc, target, blend);
}

} // namespace QuarnAV
