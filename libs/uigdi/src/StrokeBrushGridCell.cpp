/*
 * Shows one brush as a grid cell: a white sample with the brush's picture inside a thin frame and,
 * in the list, a dot when the brush is in use. DrawSwatch and ListSwatchRect give the sample's
 * look and place, and Draw adds the dot over what CGridCell has painted. Both kinds of brush end
 * in PaintPicture: a texture goes there directly, while a vector brush is first drawn into a
 * bitmap of the sample's size. The brush may be null; the cell then has empty text and a plain
 * white sample.
 */
#include <QuarnUiGdi/StrokeBrushGridCell.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/VectorBrushDraw.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <algorithm>
#include <vector>

namespace QuarnUiGdi {

CStrokeBrushGridCell::CStrokeBrushGridCell(QuarnGDI::CStroke_Brush* pBrush, bool used) : m_brush(pBrush), m_used(used)
{
    if (pBrush != nullptr)
        SetToolTip(pBrush->GetLabel());
}

CStrokeBrushGridCell::~CStrokeBrushGridCell() = default;

bool CStrokeBrushGridCell::operator<(const CStrokeBrushGridCell& other) const
{
    // A null brush sorts as an empty label. Labels equal but for case fall through to the file
    // name, so two brushes with the same label still keep a fixed order.
    const CString mine = m_brush ? m_brush->GetLabel() : CString();
    const CString theirs = other.m_brush ? other.m_brush->GetLabel() : CString();
    const int byLabel = mine.CompareNoCase(theirs);
    if (byLabel != 0)
        return byLabel < 0;
    return (m_brush ? m_brush->GetFileName() : CString()).Compare(other.m_brush ? other.m_brush->GetFileName() : CString()) < 0;
}

CString CStrokeBrushGridCell::GetText() const
{
    return m_brush ? m_brush->GetLabel() : CString();
}

void PaintPicture(CDC& dc, const CRect& rect, const QuarnGDI::CLtBitmap& picture, const CRect& clip)
{
    if (!picture.IsValid() || rect.IsRectEmpty())
        return;
    CRect part = clip.IsRectEmpty() ? CRect(0, 0, picture.Width(), picture.Height()) : clip;
    // Keeps the part inside the picture, because the loop below indexes the pixels without a
    // further check.
    part.IntersectRect(part, CRect(0, 0, picture.Width(), picture.Height()));
    if (part.IsRectEmpty())
        return;
    std::vector<DWORD> pixels;
    picture.GetARGB(pixels);
    const int width = picture.Width();
    std::vector<DWORD> block(size_t(part.Width()) * part.Height());
    const bool alpha = picture.HasAlpha();
    for (int y = 0; y < part.Height(); ++y)
        for (int x = 0; x < part.Width(); ++x) {
            DWORD pixel = pixels[size_t(part.top + y) * width + part.left + x];
            const DWORD a = alpha ? pixel >> 24 : 255;
            // Blends onto white, since the SRCCOPY below takes no account of alpha. Black at a =
            // 128 gives (0 * 128 + 255 * 127) / 255 = 127, and a = 0 gives white.
            auto over = [a](DWORD c) { return (c * a + 255 * (255 - a)) / 255; };
            pixel = (over((pixel >> 16) & 0xFF) << 16) | (over((pixel >> 8) & 0xFF) << 8) | over(pixel & 0xFF);
            block[size_t(y) * part.Width() + x] = pixel;
        }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = part.Width();
    // A negative height marks the rows as running top down, the order in which block was filled.
    info.bmiHeader.biHeight = -part.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc.SetStretchBltMode(HALFTONE);
    ::StretchDIBits(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, part.Width(),
                    part.Height(), block.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void CStrokeBrushGridCell::DrawSwatch(CDC& dc, const CRect& rect) const
{
    dc.FillSolidRect(rect, RGB(255, 255, 255));
    if (!m_brush)
        return;
    CRect band(rect);
    band.DeflateRect(2, 2);
    if (const QuarnGDI::CLtBitmap* pTexture = m_brush->GetTexture()) {
        PaintPicture(dc, band, *pTexture, m_brush->GetTextureClip());
    } else if (const QuarnGDI::CStrokeVectorDesc* pVector = m_brush->GetVectorDesc(); pVector && !band.IsRectEmpty()) {
        // The outlines drawn over white, then shown as a picture is.
        QuarnGDI::CBitmapRC outlines;
        if (outlines.Create(band.Width(), band.Height())) {
            QuarnGDI::CRenderContextStack stack(&outlines);
            QuarnGDI::DrawVectorBrushItems(stack, *pVector, CRect(0, 0, band.Width(), band.Height()));
            PaintPicture(dc, band, *outlines.GetBitmap(), CRect());
        }
    }
    CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(rect, &frame);
}

CRect CStrokeBrushGridCell::ListSwatchRect(const CRect& row) const
{
    // The sample takes the larger part of the row, after room for the mark.
    const int width = std::max(row.Height() * 2, row.Width() * 3 / 5);
    // A row 20 high and 200 wide gives max(40, 120) = 120, so the sample runs from left + 14 to
    // left + 134. The dot in Draw ends at left + 11, before it.
    return CRect(row.left + 14, row.top + 1, row.left + 14 + width, row.bottom - 1);
}

void CStrokeBrushGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    CGridCell::Draw(dc, rect, list);
    if (!list || !m_used)
        return;
    // A dot before the sample: the selection uses this brush.
    CBrush dot(RGB(0, 96, 192));
    CBrush* pOld = dc.SelectObject(&dot);
    const int cy = rect.CenterPoint().y;
    dc.Ellipse(rect.left + 3, cy - 4, rect.left + 11, cy + 4);
    // The old brush goes back before dot is destroyed, as a GDI object must not be deleted while
    // selected.
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
