#include <QuarnUiGdi/StrokeBrushGridCell.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>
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
            auto over = [a](DWORD c) { return (c * a + 255 * (255 - a)) / 255; };
            pixel = (over((pixel >> 16) & 0xFF) << 16) | (over((pixel >> 8) & 0xFF) << 8) | over(pixel & 0xFF);
            block[size_t(y) * part.Width() + x] = pixel;
        }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = part.Width();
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
    if (const QuarnGDI::CLtBitmap* pTexture = m_brush->GetTexture()) {
        CRect band(rect);
        band.DeflateRect(2, 2);
        PaintPicture(dc, band, *pTexture, m_brush->GetTextureClip());
    }
    CBrush frame(::GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(rect, &frame);
}

void CStrokeBrushGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    if (!list) {
        DrawSwatch(dc, rect);
        return;
    }
    // The sample takes the larger part of the row, the label the rest.
    const int sampleWidth = std::max(rect.Height() * 2, rect.Width() * 3 / 5);
    const CRect sample(rect.left + 14, rect.top + 1, rect.left + 14 + sampleWidth, rect.bottom - 1);
    DrawSwatch(dc, sample);
    if (m_used) {
        // A dot before the sample: the selection uses this brush.
        CBrush dot(RGB(0, 96, 192));
        CBrush* pOld = dc.SelectObject(&dot);
        const int cy = rect.CenterPoint().y;
        dc.Ellipse(rect.left + 3, cy - 4, rect.left + 11, cy + 4);
        dc.SelectObject(pOld);
    }
    CRect text(sample.right + 4, rect.top, rect.right, rect.bottom);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(GetText(), -1, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
