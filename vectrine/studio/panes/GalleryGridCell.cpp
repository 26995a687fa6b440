/*
 * Shows a layer as a gallery cell, with its name beside the picture, below it or left out. The
 * constructor gathers the bounds of the layer's objects, and Draw divides the cell and passes the
 * picture's area to DrawThumbnail. That renders the layer into a bitmap kept between draws, so the
 * const drawing methods do change the cell's cached state.
 */
#include "studio/panes/GalleryGridCell.h"

#include "model/document/Layer.h"
#include "model/objects/BaseDo.h"
#include "studio/panes/PaneBitmapDrawing.h"

#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInset = 4;
// Names show in swatch cells taller than this.
constexpr int kNamedCellHeight = 50;

HFONT StudioFont()
{
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The layout rectangle that shows the bounds whole and centred in a picture
// of the size: the bounds grown along one side to the picture's proportions.
CRect FitLayout(const CRect& bounds, const CSize& size)
{
    if (bounds.Width() <= 0 || bounds.Height() <= 0 || size.cx <= 0 || size.cy <= 0)
        return bounds;
    // The smaller ratio lets both sides fit. Bounds of 200 x 100 in a 50 x 50 picture give
    // min(0.25, 0.5) = 0.25, so the layout becomes 200 x 200 around the same centre.
    const double scale = std::min(double(size.cx) / bounds.Width(), double(size.cy) / bounds.Height());
    const double width = size.cx / scale;
    const double height = size.cy / scale;
    const CPoint centre = bounds.CenterPoint();
    // The far edges add the whole rounded size to the near ones, so an odd size survives: a width
    // of 5 runs from -3 to +2, where two rounded halves would make 6.
    return CRect(centre.x - std::lround(width / 2), centre.y - std::lround(height / 2),
                 centre.x - std::lround(width / 2) + std::lround(width),
                 centre.y - std::lround(height / 2) + std::lround(height));
}

} // namespace

CGalleryGridCell::CGalleryGridCell(CLayer* pLayer) : m_layer(pLayer)
{
    // UnionRect ignores empty rectangles, so the first object with an area sets the bounds.
    m_bounds.SetRectEmpty();
    if (pLayer == nullptr)
        return;
    SetToolTip(pLayer->GetName());
    for (int i = 0; i < pLayer->GetCount(); ++i)
        if (const CBaseDo* pObject = pLayer->GetItem(i))
            m_bounds.UnionRect(m_bounds, pObject->GetBoundsRect(2));
}

CGalleryGridCell::~CGalleryGridCell() = default;

// Cells compare by layer name alone; one without a layer equals nothing, not even itself.
bool CGalleryGridCell::operator==(const CGalleryGridCell& other) const
{
    return m_layer && other.m_layer && m_layer->GetName() == other.m_layer->GetName();
}

bool CGalleryGridCell::operator<(const CGalleryGridCell& other) const
{
    return m_layer && other.m_layer && m_layer->GetName().Compare(other.m_layer->GetName()) < 0;
}

CString CGalleryGridCell::GetText() const
{
    return m_layer ? m_layer->GetName() : CString();
}

void CGalleryGridCell::UpdateThumbnail(const CSize& size) const
{
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The cache is keyed by size only. After a failed render there is no thumbnail, so the next
    // draw tries again.
    if (m_thumbnail && m_thumbRect.Size() == size)
        return;
    m_thumbRect = CRect(CPoint(0, 0), size);
    RenderThumbnail();
}

void CGalleryGridCell::RenderThumbnail() const
{
    // Cleared first, so that a failure below leaves no picture of the former size.
    m_thumbnail = nullptr;
    if (!m_layer)
        return;
    CWaitCursor wait;
    QuarnGDI::CAlphaBitmapRC target;
    const CRect layout = FitLayout(m_bounds, m_thumbRect.Size());
    if (layout.IsRectEmpty() || !target.Create(m_thumbRect.Size(), layout))
        return;
    {
        // The inner block ends the stack's life before the finished bitmap is taken from the
        // target.
        QuarnGDI::CRenderContextStack stack(&target);
        m_layer->Render(stack);
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture;
    picture.Attach(target.GetAlphaBitmap());
    m_thumbnail = picture;
}

void CGalleryGridCell::DrawThumbnail(CDC& dc, const CRect& rect) const
{
    UpdateThumbnail(rect.Size());
    if (m_thumbnail)
        DrawPaneBitmap(dc, *m_thumbnail, CRect(rect.TopLeft(), m_thumbRect.Size()), true);
}

void CGalleryGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    CFont* pOldFont = dc.SelectObject(CFont::FromHandle(StudioFont()));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    if (list) {
        // The thumbnail in a square column, the name beside it.
        const int column = rect.Height();
        CRect picture(rect.left, rect.top, rect.left + column, rect.bottom);
        picture.DeflateRect(kInset, kInset);
        DrawThumbnail(dc, picture);
        CRect text(rect.left + column + 3, rect.top, rect.right, rect.bottom);
        dc.DrawText(GetText(), -1, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
        const bool named = rect.Height() > kNamedCellHeight;
        CRect picture(rect);
        picture.DeflateRect(kInset, kInset);
        // The name's band reaches the cell's bottom edge, past the inset. In a cell 60 high with
        // text 13 high, the picture ends at 56 - 13 - 4 = 39 and the band runs from 39 to 60.
        CRect band(picture.left, picture.bottom, picture.right, rect.bottom);
        if (named) {
            const int textHeight = dc.GetTextExtent(L"Ty").cy;
            picture.bottom -= textHeight + kInset;
            band.top = picture.bottom;
        }
        DrawThumbnail(dc, picture);
        if (named) {
            band.DeflateRect(kInset, 0);
            dc.DrawText(GetText(), -1, band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
    }
    dc.SelectObject(pOldFont);
}
