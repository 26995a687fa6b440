// The view's selection box: what the tools draw their handles around. Filled
// by CSelection::SetupSelectionBox or by the current tool.
#pragma once

#include <Q2DLtGeneral.h>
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

    // The rotation starts at 0; the line flags stay as they were.
    void InitRectAndTransform(int spread, const CRect& box, const Q2DLtGeneral& transform, int layerPosition)
    {
        m_nSpread = spread;
        m_box = box;
        m_transform = transform;
        m_nLayerPosition = layerPosition;
        m_rotation = 0;
    }
};
