// A flood fill over a rectangle of pixels: from a seed it walks the pixels
// joined to it by their edges (four neighbours) that the subclass says belong
// to the fill, and has the subclass mark each. The fill keeps no record of its
// own: a pixel once marked must no longer belong (IsInside false), so every
// pixel is marked once and every fill ends.
#pragma once

#include <atltypes.h>

class Q2DFloodFill {
public:
    virtual ~Q2DFloodFill();

    // The pixels the fill may reach; coordinates lie inside it.
    void SetRect(const CRect &rect) { m_rect = rect; }
    const CRect &GetRect() const { return m_rect; }

    // Fills from the seed; the number of pixels marked (0 when the seed lies
    // outside the rectangle or does not belong).
    long long Fill(int x, int y);

protected:
    virtual bool IsInside(int x, int y) = 0;
    virtual void SetPixel(int x, int y) = 0;

private:
    CRect m_rect { 0, 0, 0, 0 };
};
