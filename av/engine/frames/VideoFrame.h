// A picture in an engine bitmap, with where it lies: the valid rectangle (the
// part of the bitmap that holds picture), the logical rectangle (where it lies
// in the output area), the high-resolution rectangle (what a display's view
// transform maps into the window), field information and pixel aspect.
#pragma once

#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/FieldInfo.h"
#include "engine/frames/MediaFrame.h"

#include <Kernel/Ptr.h>

#include <atltypes.h>

class Q2DLtGeneral;

namespace QuarnAV {

class CVideoFrame : public CMediaFrame
{
public:
    CVideoFrame() = default;
    // Every member, the bitmap by a further reference; both counts start at 0.
    CVideoFrame(const CVideoFrame& other);
    ~CVideoFrame() override = default;

    const CRect& GetValidRect() const { return m_validRect; }
    void SetValidRect(const CRect& rect) { m_validRect = rect; }
    const CRect& GetLogicalRect() const { return m_logicalRect; }
    void SetLogicalRect(const CRect& rect) { m_logicalRect = rect; }
    const CRect& GetHighResRect() const { return m_highResRect; }
    void SetHighResRect(const CRect& rect) { m_highResRect = rect; }
    double GetPixelAspectRatio() const { return m_pixelAspect; }
    void SetPixelAspectRatio(double aspect) { m_pixelAspect = aspect; }
    const CFieldInfo& GetFieldInfo() const { return m_fieldInfo; }
    void SetFieldInfo(const CFieldInfo& info) { m_fieldInfo = info; }
    bool IsVerticalCoherence() const { return m_fieldInfo.IsVerticalCoherence(); }

    const CBitmap* GetBitmap() const { return m_bitmap; }
    CBitmap* GetBitmap() { return m_bitmap; }
    void SetBitmap(CBitmap* bitmap) { m_bitmap = bitmap; }

    LONG GetDataSize() const override;
    // Each new frame has reference count 0; null when memory cannot be had.
    // Share: the same bitmap. Clone: a copy of the pixels.
    CVideoFrame* Share() const;
    CVideoFrame* Clone() const override;
    // A frame of rect's size and this one's pixel format, lying at rect; valid
    // rectangle (0, 0, width, height); pixels cleared when zero is set.
    CVideoFrame* Fresh(const CRect& rect, bool zero) const;

    // Each draws the valid part of the bitmap and returns the rectangle painted,
    // all zero when nothing was: into a target rectangle; into the high-resolution
    // rectangle mapped by a view transform; into the largest rectangle of the
    // picture's display shape inside an area.
    CRect PaintToDevice(CDC* dc, const CRect& target, bool blend) const;
    CRect PaintToDevice(CDC* dc, const Q2DLtGeneral& view, bool blend) const;
    CRect PaintToDevice(CDC* dc, const CRect& area, bool ignoreAspect, bool blend) const;

private:
    bool HasRows() const { return m_bitmap && m_bitmap->Height() != 0; }

    CRect m_validRect { 0, 0, 0, 0 };
    Kernel::CPtr<CBitmap> m_bitmap;
    CFieldInfo m_fieldInfo;
    CRect m_logicalRect { 0, 0, 0, 0 };
    CRect m_highResRect { 0, 0, 0, 0 };
    double m_pixelAspect { 1.0 };
};

} // namespace QuarnAV
