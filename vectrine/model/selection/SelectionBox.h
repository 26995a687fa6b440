// The view's selection box: what the tools draw their handles around and the
// frame their status texts describe. Filled by CSelection::SetupSelectionBox
// or by the current tool.
#pragma once

#include <Q2DLtGeneral.h>
#include <afxstr.h>
#include <atltypes.h>

struct CSelectionBox
{
    int m_nSpread { -1 };
    CRect m_box { 0, 0, 0, 0 };
    Q2DLtGeneral m_transform;
    unsigned short m_rotation { 0 };
    // Every selected object is a horizontal (or vertical) line.
    bool m_bAllHorizontalLines { false };
    bool m_bAllVerticalLines { false };
    // A single object's position in its layer; -1 otherwise.
    int m_nLayerPosition { -1 };

    // The box is in spread units, untransformed: m_transform places it. The
    // rotation starts at 0; the line flags stay as they were.
    void InitRectAndTransform(int spread, const CRect& box, const Q2DLtGeneral& transform, int layerPosition)
    {
        m_nSpread = spread;
        m_box = box;
        m_transform = transform;
        m_nLayerPosition = layerPosition;
        m_rotation = 0;
    }
    void SetRectAndTransform(const CRect& box, const Q2DLtGeneral& transform)
    {
        m_box = box;
        m_transform = transform;
    }
    // The rotation in hundredths of a degree; 0 is none.
    void SetAngle(unsigned short angle) { m_rotation = angle; }

    // The box with its transform applied.
    CRect GetTransformedRect() const;
    // The box's top-left corner through the transform, and the box's size.
    void GetOriginAndSize(CPoint& origin, CSize& size) const;
    // "prefix: position" for a frame without area, else "prefix: (x, y), w x
    // h"; a rotated frame adds its angle in degrees. The origin and size are
    // first mapped through the view transform (to ruler coordinates, say);
    // lengths show in the current display units.
    void FormatStatus(CString& text, LPCWSTR prefix, const Q2DLtGeneral& viewTransform) const;
};
