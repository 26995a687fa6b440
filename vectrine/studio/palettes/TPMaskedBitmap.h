// CTPMaskedBitmap: a bitmap that the tab-palette buttons draw, plainly or
// with one colour left transparent.
#pragma once

#include <afxwin.h>

class CTPMaskedBitmap : public CBitmap
{
public:
    // The bitmap resource with the system colours mapped in.
    BOOL LoadMapped(UINT id, UINT flags = 0, LPCOLORMAP pColourMap = nullptr, int mapCount = 0);
    CSize GetSize() const;
    virtual void Draw(CDC& dc, int x, int y);
    // The pixels of exactly that colour show what is under them.
    virtual void DrawTransparent(CDC& dc, int x, int y, COLORREF transparent);
};

// A button's face: the face colour inside a raised or sunken edge.
void DrawButtonFace(CDC& dc, const CRect& rect, bool sunken);
