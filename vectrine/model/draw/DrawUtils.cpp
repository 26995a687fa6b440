/*
 * Small drawing helpers over a CDC. FillRectWithBrush and FrameRectPat both paint through
 * PatBltRect, which picks the raster operation from the context's mix mode and cuts down very
 * large rectangles. Bitmap copies and double buffering use a memory context that lasts only for
 * the call.
 */
#include "model/draw/DrawUtils.h"

#include "model/draw/BitmapWrite.h"

namespace {

constexpr DWORD kPatInvertNot = 0xA50065;
constexpr int kFarEdge = 16000;

} // namespace

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

void PatBltRect(CDC* dc, const CRect& rect)
{
    CRect area = rect;
    if (area.left <= -kFarEdge || area.top <= -kFarEdge || area.right >= kFarEdge || area.bottom >= kFarEdge) {
        // Device coordinates that large overflow the drawing layer's arithmetic.
        CRect clip;
        dc->GetClipBox(&clip);
        if (!area.IntersectRect(&area, &clip))
            return;
    }
    const int mix = dc->GetROP2();
    const DWORD rop = mix == R2_XORPEN ? PATINVERT : mix == R2_NOTXORPEN ? kPatInvertNot : PATCOPY;
    dc->PatBlt(area.left, area.top, area.Width(), area.Height(), rop);
}

void FillRectWithBrush(CDC* dc, const CRect& rect, CBrush* brush)
{
    CBrush* old = dc->SelectObject(brush);
    PatBltRect(dc, rect);
    // The former brush goes back in, so the caller can delete its own brush without it still being
    // selected.
    dc->SelectObject(old);
}

void FrameRectPat(CDC* dc, const CRect& rect, int t)
{
    PatBltRect(dc, CRect(rect.left, rect.top, rect.right, rect.top + t));
    PatBltRect(dc, CRect(rect.left, rect.bottom - t, rect.right, rect.bottom));
    // The side bands stop t short of the top and bottom bands, because under R2_XORPEN a corner
    // painted twice would cancel itself out. A rectangle 50 high with t = 2 gets side bands 46
    // high.
    PatBltRect(dc, CRect(rect.left, rect.top + t, rect.left + t, rect.bottom - t));
    PatBltRect(dc, CRect(rect.right - t, rect.top + t, rect.right, rect.bottom - t));
}

void DrawBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height, int sourceX, int sourceY, DWORD rop)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(bitmap);
    dc->BitBlt(x, y, width, height, &memory, sourceX, sourceY, rop);
    // Releases the caller's bitmap before the memory context goes, since GDI lets a bitmap be
    // selected into only one context at a time.
    memory.SelectObject(old);
}

void Draw3dRectSys(CDC* dc, const CRect& rect, int topLeftColour, int bottomRightColour)
{
    dc->Draw3dRect(&rect, ::GetSysColor(topLeftColour), ::GetSysColor(bottomRightColour));
}

void DeleteMemDC(CDC* dc)
{
    if (!dc)
        return;
    ::DeleteDC(dc->Detach());
    // Detach has already emptied the object, so its destructor does not delete the handle a second
    // time.
    delete dc;
}

void PaintDoubleBuffered(CDC* paintDC, const CRect& client, const std::function<void(CDC*)>& draw)
{
    CBitmapWrite buffer;
    CDC* memory = buffer.CreateMemDC(client.Width(), client.Height(), paintDC);
    if (!memory) {
        draw(paintDC);
        return;
    }
    draw(memory);
    paintDC->BitBlt(client.left, client.top, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
    DeleteMemDC(memory);
}
