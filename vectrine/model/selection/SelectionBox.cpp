/*
 * Places the selection box through its own transform and words it as status text. FormatStatus
 * builds on GetOriginAndSize, so the frame it prints has the moved corner but the box's own size,
 * and only then goes through the view transform.
 */
#include "model/selection/SelectionBox.h"

#include "model/units/Measure.h"

#include <cstdint>

CRect CSelectionBox::GetTransformedRect() const
{
    CRect rect = m_box;
    m_transform.ApplyTo(rect);
    return rect;
}

void CSelectionBox::GetOriginAndSize(CPoint& origin, CSize& size) const
{
    origin = m_box.TopLeft();
    m_transform.ApplyTo(origin);
    size = m_box.Size();
}

void CSelectionBox::FormatStatus(CString& text, LPCWSTR prefix, const Q2DLtGeneral& viewTransform) const
{
    CPoint origin;
    CSize size;
    GetOriginAndSize(origin, size);
    CRect frame(origin, size);
    viewTransform.ApplyTo(frame);
    // A view transform that flips an axis leaves bottom less than top, which IsRectEmpty would
    // take for a frame without area.
    frame.NormalizeRect();
    if (prefix == nullptr)
        prefix = L"";
    if (frame.IsRectEmpty()) {
        const CPoint position = frame.TopLeft();
        FormatUnits(text, L"%s: %p", prefix, static_cast<const POINT*>(&position));
    } else {
        FormatUnits(text, L"%s: %r", prefix, static_cast<const RECT*>(&frame));
    }
    if (m_rotation != 0) {
        CString angle;
        if (GetUnitRecord(kUnitDegrees).m_bInteger)
            FormatUnits(angle, L" %u", kUnitDegrees, static_cast<int32_t>(m_rotation));
        else
            FormatUnits(angle, L" %u", kUnitDegrees, static_cast<double>(m_rotation));
        text += angle;
    }
}
