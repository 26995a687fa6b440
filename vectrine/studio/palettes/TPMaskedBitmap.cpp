/*
 * Loads button bitmaps and draws them plainly or with one colour left out. DrawTransparent builds
 * the finished picture in memory from a mask, the image and the present background, then copies it
 * to the target in one step. DrawButtonFace paints the ground such bitmaps can lie on.
 */
#include "studio/palettes/TPMaskedBitmap.h"

BOOL CTPMaskedBitmap::LoadMapped(UINT id, UINT flags, LPCOLORMAP pColourMap, int mapCount)
{
    HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP);
    HBITMAP hBitmap = ::CreateMappedBitmap(hModule, id, flags, pColourMap, mapCount);
    // Attach makes this object the owner of the handle. It must hold no bitmap yet.
    return hBitmap && Attach(hBitmap);
}

CSize CTPMaskedBitmap::GetSize() const
{
    BITMAP info {};
    if (!m_hObject || !const_cast<CTPMaskedBitmap*>(this)->GetBitmap(&info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

void CTPMaskedBitmap::Draw(CDC& dc, int x, int y)
{
    CDC memory;
    if (!m_hObject || !memory.CreateCompatibleDC(&dc))
        return;
    CBitmap* pOld = memory.SelectObject(this);
    CSize size = GetSize();
    dc.DPtoLP(&size);
    dc.BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    // A bitmap can be selected into one device context at a time, so it is released for the next
    // drawing.
    memory.SelectObject(pOld);
}

void CTPMaskedBitmap::DrawTransparent(CDC& dc, int x, int y, COLORREF transparent)
{
    const CSize size = GetSize();
    if (!m_hObject || size.cx <= 0 || size.cy <= 0)
        return;
    const int w = size.cx, h = size.cy;
    CDC source, mask, image, result;
    source.CreateCompatibleDC(&dc);
    mask.CreateCompatibleDC(&dc);
    image.CreateCompatibleDC(&dc);
    result.CreateCompatibleDC(&dc);
    for (CDC* pDC : { &source, &mask, &image, &result })
        pDC->SetMapMode(dc.GetMapMode());
    CBitmap maskBitmap, imageBitmap, resultBitmap;
    maskBitmap.CreateBitmap(w, h, 1, 1, nullptr);
    // Made compatible with dc, not with image: a new memory context holds a monochrome bitmap, and
    // the colours would be lost.
    imageBitmap.CreateCompatibleBitmap(&dc, w, h);
    resultBitmap.CreateCompatibleBitmap(&dc, w, h);
    CBitmap* pOldSource = source.SelectObject(this);
    CBitmap* pOldMask = mask.SelectObject(&maskBitmap);
    CBitmap* pOldImage = image.SelectObject(&imageBitmap);
    CBitmap* pOldResult = result.SelectObject(&resultBitmap);

    // The mask: white where the bitmap has the transparent colour.
    const COLORREF oldBack = source.SetBkColor(transparent);
    mask.BitBlt(0, 0, w, h, &source, 0, 0, SRCCOPY);
    source.SetBkColor(oldBack);
    // The image with its transparent pixels black.
    image.BitBlt(0, 0, w, h, &source, 0, 0, SRCCOPY);
    image.BitBlt(0, 0, w, h, &mask, 0, 0, 0x220326);
    // What lies under it, kept where the mask is white, and the image over it.
    result.BitBlt(0, 0, w, h, &dc, x, y, SRCCOPY);
    result.BitBlt(0, 0, w, h, &mask, 0, 0, SRCAND);
    // Under a transparent pixel the mask is white and the image black, so the background survives
    // both steps. Under an opaque one the background was made black, and black XOR image gives the
    // image.
    result.BitBlt(0, 0, w, h, &image, 0, 0, SRCINVERT);
    dc.BitBlt(x, y, w, h, &result, 0, 0, SRCCOPY);

    // The old bitmaps go back first, because a bitmap still selected cannot be deleted when the
    // locals go.
    source.SelectObject(pOldSource);
    mask.SelectObject(pOldMask);
    image.SelectObject(pOldImage);
    result.SelectObject(pOldResult);
}

void DrawButtonFace(CDC& dc, const CRect& rect, bool sunken)
{
    // BF_ADJUST shrinks the rectangle passed to DrawEdge, hence the copy.
    CRect face = rect;
    dc.FillSolidRect(face, ::GetSysColor(COLOR_BTNFACE));
    dc.DrawEdge(face, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
}
