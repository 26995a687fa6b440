// A drawing context over a bitmap of its own that shows a rectangle of world
// space: the world point at the rectangle's top left lands on the bitmap's
// origin. Painted into a window's device context.
#pragma once

#include "effects/draw/GDIContext.h"

class CDC;

namespace QuarnAV {

class CScreenContext : public CGDIContext
{
public:
    CScreenContext();
    explicit CScreenContext(const CRect& area);
    ~CScreenContext() override;

    // A new bitmap only when the size changes; the world moves with the area.
    // False when a bitmap of that size cannot be made (the old one is kept).
    bool Create(const CRect& area);
    // The bitmap at the area's place offset by at; nothing without a bitmap.
    void Paint(CDC* dc, const CPoint& at) const;
    CBitmap* GetBitmap() const { return m_bitmap.Get(); }
    const CRect& GetArea() const { return m_area; }

private:
    CBitmapPtr m_bitmap;
    CRect m_area { 0, 0, 0, 0 };
};

} // namespace QuarnAV
