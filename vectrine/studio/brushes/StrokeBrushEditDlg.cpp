/*
 * Runs the dialog in which a stroke brush is given a picture, split into head, body and tail, and
 * filed under a category, and the small dialog that names a category. The preview holds the two
 * boundaries as fractions of the width; the dialog turns them into pixel texts and writes them
 * into its own brush as repeat areas. Typed numbers go field, preview, brush; a drag goes preview,
 * fields, brush. The preview reads outlines and parts from that brush, so it must be written
 * before a redraw, and UpdateZoomRect must follow a change of zoom or texture size.
 */
#include "studio/brushes/StrokeBrushEditDlg.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "browser/FileDialogs.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "studio/frame/CollectionNames.h"

#include <Common/FileName.h>
#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/VectorBrushDraw.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <vnimaging.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// How near (pixels) the pointer must come to a boundary to take it.
constexpr int kBoundaryReach = 3;
constexpr double kMaxZoom = 10.0;
constexpr double kButtonZoomLimit = 5.0;
constexpr double kZoomStep = 0.5;
// In fractions of the width: on a 1000-pixel texture 0.001 pixel, far below the one decimal the
// fields show.
constexpr double kSame = 1e-6;

CString Pixels(double value)
{
    CString text;
    text.Format(L"%.1f", value);
    return text;
}

// The brush's texture part as a size: the clip, or the whole picture.
CSize TextureSize(const QuarnGDI::CStroke_Brush& brush)
{
    // Zero stands for no texture: the handlers of the three section fields return on a zero width
    // before they divide by it.
    if (!brush.HasTexture())
        return CSize(0, 0);
    return brush.GetTextureClip().Size();
}

} // namespace

// --- the preview ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PanZoomPreviewWnd, QuarnUiGdi::CPreviewWnd)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void PanZoomPreviewWnd::SetTexture(QuarnGDI::CLtBitmap* pTexture, const CRect& clip)
{
    m_texture = pTexture;
    m_clip = clip;
}

void PanZoomPreviewWnd::SetTextureSize(int width, int height)
{
    m_textureSize = CSize(std::max(0, width), std::max(0, height));
}

// Makes the whole texture the body, unzoomed, with no drag running. m_zoomRect and the texture
// stay, so UpdateZoomRect has to run afterwards.
void PanZoomPreviewWnd::Reset()
{
    m_zoom = 1.0;
    m_head = 0.0;
    m_tail = 1.0;
    m_pan = m_dragStart = m_dragPoint = CPoint(0, 0);
    m_panning = m_draggingHead = m_draggingTail = m_overHead = m_overTail = false;
    m_border = CSize(5, 5);
}

// At 1 or less the whole texture is shown, so the pan is dropped and the 5-pixel margin returns.
// Smaller values are stored as they come; ComputeZoomRect and GetViewScale calculate with at least
// 1.
void PanZoomPreviewWnd::SetZoom(double zoom)
{
    m_zoom = std::min(zoom, kMaxZoom);
    if (m_zoom <= 1.0) {
        m_border = CSize(5, 5);
        m_pan = CPoint(0, 0);
    } else {
        m_border = CSize(0, 0);
    }
}

// Head is settled first because it is the lower limit for tail: 0.6 and 0.4 become 0.6 and 0.6, an
// empty body.
void PanZoomPreviewWnd::SetBoundaries(double head, double tail)
{
    m_head = std::clamp(head, 0.0, 1.0);
    m_tail = std::clamp(tail, m_head, 1.0);
}

// Without a window the deflated rectangle has no positive size, and the scale computed from it may
// not be positive either. That is why the code that divides by the scale tests it first.
CRect PanZoomPreviewWnd::DrawingArea() const
{
    CRect client;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    client.DeflateRect(m_border);
    return client;
}

// The part of the texture in view, in texture pixels. A 400 x 200 texture at zoom 2 gives 200 x
// 100 about its centre: (100, 50) to (300, 150). A running pan is added to m_pan as screen
// distance over scale: dragging 30 pixels left at scale 2 moves the view 15 texture pixels right.
CRect PanZoomPreviewWnd::ComputeZoomRect() const
{
    const double zoom = std::max(m_zoom, 1.0);
    const int width = static_cast<int>(std::lround(m_textureSize.cx / zoom));
    const int height = static_cast<int>(std::lround(m_textureSize.cy / zoom));
    CPoint centre(m_textureSize.cx / 2, m_textureSize.cy / 2);
    centre += m_pan;
    if (m_panning) {
        const double scale = GetViewScale();
        if (scale > 0)
            centre += CPoint(static_cast<int>(std::lround((m_dragStart.x - m_dragPoint.x) / scale)),
                             static_cast<int>(std::lround((m_dragStart.y - m_dragPoint.y) / scale)));
    }
    return CRect(centre.x - width / 2, centre.y - height / 2, centre.x - width / 2 + width, centre.y - height / 2 + height);
}

// GetViewOffset works from the stored m_zoomRect, so a new zoom, pan or size takes full effect
// only after this has run. Without a window or render context the rectangle is still stored, and
// just the redraw is left out.
void PanZoomPreviewWnd::UpdateZoomRect()
{
    m_zoomRect = ComputeZoomRect();
    if (GetRenderContext() != nullptr && GetSafeHwnd() != nullptr)
        UpdatePreview();
}

// Window pixels per texture pixel: the smaller ratio, so that the zoomed part fits both ways. A
// 200 x 100 texture at zoom 1 in a 400 x 300 window has 390 x 290 to fill: min(1.95, 2.9) gives
// 1.95.
double PanZoomPreviewWnd::GetViewScale() const
{
    const CRect area = DrawingArea();
    // While a pan runs the scale is the one of the rectangle's size, which
    // the pan does not change.
    const double zoom = std::max(m_zoom, 1.0);
    const double w = m_textureSize.cx / zoom, h = m_textureSize.cy / zoom;
    if (w <= 0 || h <= 0)
        return m_zoom;
    return std::min(area.Width() / w, area.Height() / h);
}

// Where the texture's top left corner lies in the window, with the space left over split evenly.
// The 200 x 100 texture at scale 1.95 takes 195 of 290 pixels in height; 95 are left, so y is 5 +
// 47.5, rounded to 53. Zoomed in, the offset can be negative.
CPoint PanZoomPreviewWnd::GetViewOffset() const
{
    const CRect area = DrawingArea();
    const double scale = GetViewScale();
    const CRect zoom = m_zoomRect;
    const double leftOver = area.Width() - scale * zoom.Width();
    const double topOver = area.Height() - scale * zoom.Height();
    return CPoint(static_cast<int>(std::lround(area.left + leftOver / 2 - scale * zoom.left)),
                  static_cast<int>(std::lround(area.top + topOver / 2 - scale * zoom.top)));
}

// Paints from back to front: picture or outlines, the tinted head and tail, the boundary lines,
// then the dots. A bitmap takes precedence over outlines.
void PanZoomPreviewWnd::Draw(QuarnGDI::CScreenRC& context)
{
    const QuarnGDI::CStrokeVectorDesc* pVector = m_dialog.GetBrush().GetVectorDesc();
    if ((!m_texture && pVector == nullptr) || m_textureSize.cx <= 0 || m_textureSize.cy <= 0)
        return;
    const double scale = GetViewScale();
    const CPoint offset = GetViewOffset();
    auto toX = [&](double x) { return static_cast<int>(std::lround(offset.x + scale * x)); };
    auto toY = [&](double y) { return static_cast<int>(std::lround(offset.y + scale * y)); };
    CRect client;
    GetClientRect(&client);
    const CRect shown(toX(0), toY(0), toX(m_textureSize.cx), toY(m_textureSize.cy));
    if (m_texture) {
        // The whole picture placed so that its used part lands on the texture.
        const CRect picture(toX(-m_clip.left), toY(-m_clip.top), toX(m_texture->Width() - m_clip.left),
                            toY(m_texture->Height() - m_clip.top));
        // The clip hides the picture outside its used part. With m_clip.left at 20 the picture
        // starts 20 texture pixels further left, so its column 20 falls on the texture's left
        // edge.
        context.PushClip(shown);
        context.DrawBitmap(*m_texture, picture);
        context.PopClip();
    } else {
        QuarnGDI::DrawVectorBrushItems(context, *pVector, shown);
    }
    CRect visible(client);
    visible.InflateRect(2, 2);
    const int headX = toX(m_textureSize.cx * m_head);
    const int tailX = toX(m_textureSize.cx * m_tail);
    const QuarnGDI::CTransparencyFlat shade(44);
    {
        const QuarnGDI::CFillSolid headFill(0xFF8000);
        QuarnGDI::CPenSession pen(&context, &headFill, nullptr, nullptr);
        QuarnGDI::CBrushSession brush(&context, &headFill, &shade);
        context.DrawRectangle(CRect(visible.left, visible.top, headX, visible.bottom));
    }
    {
        const QuarnGDI::CFillSolid tailFill(0xDC6400);
        QuarnGDI::CPenSession pen(&context, &tailFill, nullptr, nullptr);
        QuarnGDI::CBrushSession brush(&context, &tailFill, &shade);
        context.DrawRectangle(CRect(tailX, visible.top, visible.right, visible.bottom));
    }
    const QuarnGDI::CFillSolid lineFill(0xC86400);
    {
        QuarnGDI::CPenSession pen(&context, &lineFill, nullptr, nullptr);
        QuarnGDI::CBrushSession brush(&context, &lineFill, nullptr);
        context.DrawRectangle(CRect(headX, visible.top, headX + 1, visible.bottom));
        context.DrawRectangle(CRect(tailX, visible.top, tailX + 1, visible.bottom));
    }
    // The parts a body repeated in m parts is cut into: dotted lines.
    const auto& areas = m_dialog.GetBrush().GetRepeatAreas();
    // areas[1] is the body, and its method doubles as the number of parts; below 2 there is
    // nothing to divide.
    const int parts = areas.size() == 3 ? areas[1].method : 0;
    if (parts > 1) {
        const QuarnGDI::CFillSolid dotFill(0x6040FF);
        QuarnGDI::CPenSession pen(&context, &dotFill, nullptr, nullptr);
        QuarnGDI::CBrushSession brush(&context, &dotFill, nullptr);
        for (int k = 1; k < parts; ++k) {
            // With head 0.2, tail 0.8 and 3 parts the dotted lines stand at 0.4 and 0.6 of the
            // width.
            const int x = toX(m_textureSize.cx * (m_head + (m_tail - m_head) * k / parts));
            if (x < visible.left || x > visible.right)
                continue;
            for (int y = client.top; y < client.bottom; y += 4)
                context.DrawRectangle(CRect(x, y, x + 1, y + 2));
        }
    }
}

BOOL PanZoomPreviewWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_overHead || m_overTail || m_draggingHead || m_draggingTail)
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    else if (m_zoom > 1.0)
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void PanZoomPreviewWnd::OnLButtonDown(UINT, CPoint point)
{
    // Looks up what lies under the press point itself, as the hover flags may date from an earlier
    // position.
    OnMouseMove(0, point);
    if (m_overHead)
        m_draggingHead = true;
    else if (m_overTail)
        m_draggingTail = true;
    else if (m_zoom > 1.0) {
        m_panning = true;
        m_dragStart = m_dragPoint = point;
    } else {
        return;
    }
    // With the capture, moves and the release arrive even from outside the window. A press that
    // starts nothing has returned before this.
    SetCapture();
}

// Turns the pointer position into a fraction of the width: at offset 5, scale 1.95 and width 200,
// x = 83 gives 78 / 1.95 / 200 = 0.2. Each boundary is stopped by the other, so they can meet but
// not cross.
void PanZoomPreviewWnd::DragBoundaryTo(CPoint point)
{
    const double scale = GetViewScale();
    if (scale <= 0 || m_textureSize.cx <= 0)
        return;
    const double v = (point.x - GetViewOffset().x) / scale / m_textureSize.cx;
    if (m_draggingHead)
        m_head = std::clamp(v, 0.0, m_tail);
    else
        m_tail = std::clamp(v, m_head, 1.0);
    // The dialog writes the areas into the brush before the redraw, since Draw takes the number of
    // parts from them.
    m_dialog.OnBoundariesDragged();
    if (GetRenderContext() != nullptr)
        UpdatePreview();
}

void PanZoomPreviewWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_draggingHead || m_draggingTail) {
        DragBoundaryTo(point);
        return;
    }
    if (m_panning) {
        m_dragPoint = point;
        UpdateZoomRect();
        return;
    }
    m_overHead = m_overTail = false;
    // A vector brush's boundaries stay where they are.
    if (!m_texture)
        return;
    const double scale = GetViewScale();
    const CPoint offset = GetViewOffset();
    const double x0 = offset.x + scale * m_textureSize.cx * m_head;
    const double x1 = offset.x + scale * m_textureSize.cx * m_tail;
    m_overHead = std::abs(point.x - x0) <= kBoundaryReach;
    m_overTail = !m_overHead && std::abs(point.x - x1) <= kBoundaryReach;
}

// Adds the pan's distance to m_pan by the formula ComputeZoomRect used while it ran, so the
// picture stays where it was dropped. The drag points are made equal and m_panning cleared before
// UpdateZoomRect, or the distance could count twice.
void PanZoomPreviewWnd::OnLButtonUp(UINT, CPoint point)
{
    if (m_panning) {
        const double scale = GetViewScale();
        if (scale > 0)
            m_pan += CPoint(static_cast<int>(std::lround((m_dragStart.x - point.x) / scale)),
                            static_cast<int>(std::lround((m_dragStart.y - point.y) / scale)));
        m_dragStart = m_dragPoint = CPoint(0, 0);
    } else if (m_draggingHead || m_draggingTail) {
        DragBoundaryTo(point);
    }
    m_panning = m_draggingHead = m_draggingTail = m_overHead = m_overTail = false;
    if (GetCapture() == this)
        ReleaseCapture();
    UpdateZoomRect();
}

// --- Brush Edit -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStrokeBrushEditDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_BRUSH_ZOOM_IN, &CStrokeBrushEditDlg::OnZoomIn)
    ON_BN_CLICKED(IDC_BRUSH_ZOOM_OUT, &CStrokeBrushEditDlg::OnZoomOut)
    ON_BN_CLICKED(IDC_BRUSH_BROWSE, &CStrokeBrushEditDlg::OnBrowse)
    ON_BN_CLICKED(57670, &CStrokeBrushEditDlg::OnHelp)
    ON_EN_KILLFOCUS(IDC_BRUSH_HEAD, &CStrokeBrushEditDlg::OnHeadChanged)
    ON_EN_KILLFOCUS(IDC_BRUSH_BODY, &CStrokeBrushEditDlg::OnBodyChanged)
    ON_EN_KILLFOCUS(IDC_BRUSH_TAIL, &CStrokeBrushEditDlg::OnTailChanged)
    ON_CBN_SELCHANGE(IDC_BRUSH_REPEAT, &CStrokeBrushEditDlg::OnRepeatChanged)
END_MESSAGE_MAP()

CStrokeBrushEditDlg::CStrokeBrushEditDlg(bool existing, CWnd* pParent)
    : CAnsweredDialog(IDD_BRUSH_EDIT, pParent), m_preview(*this), m_brush(new QuarnGDI::CStroke_Brush),
      m_existing(existing)
{
}

CStrokeBrushEditDlg::~CStrokeBrushEditDlg() = default;

// Editing happens on a newly made brush object, not on pBrush; null leaves it empty. An empty
// second file name is filled with the first.
void CStrokeBrushEditDlg::SetBrush(const QuarnGDI::CStroke_Brush* pBrush)
{
    m_brush = new QuarnGDI::CStroke_Brush;
    if (pBrush != nullptr) {
        *m_brush = *pBrush;
        m_brush->SetFileName(pBrush->GetFileName(false), false);
        const CString second = pBrush->GetFileName(true);
        m_brush->SetFileName(second.IsEmpty() ? pBrush->GetFileName(false) : second, true);
    }
    UpdateFromBrush(false);
}

CString CStrokeBrushEditDlg::GetCategoryPath() const
{
    // Once the dialog is closed: the category chosen when it was confirmed.
    if (m_categoryCombo.GetSafeHwnd() == nullptr)
        return m_categoryPath;
    const BrushCategoryEntry* pEntry = FindCategoryEntry(m_categories, m_categoryCombo.GetSelectedItem());
    return pEntry != nullptr ? pEntry->path : CString();
}

int CStrokeBrushEditDlg::TextureWidth() const
{
    return TextureSize(*m_brush).cx;
}

// Fills the string alone; callers bring it to the screen through UpdateData or SetDlgItemText.
void CStrokeBrushEditDlg::ShowInfo()
{
    if (m_brush->HasTexture()) {
        const CSize size = TextureSize(*m_brush);
        m_infoText.Format(QCResString(IDS_BRUSH_TEXTURE_INFO), static_cast<int>(m_brush->GetTexture()->GetBitsPerPixel()),
                          static_cast<int>(size.cx), static_cast<int>(size.cy));
    } else {
        m_infoText = QCResString(IDS_BRUSH_VECTOR_OUTLINES);
    }
}

// Carries the brush into the texts and the preview, the reverse of WriteRepeatAreas. With
// newTexture the preview is handed the picture, otherwise it is reset. No areas means that the
// body takes the whole width.
void CStrokeBrushEditDlg::UpdateFromBrush(bool newTexture)
{
    m_name = m_brush->GetLabel();
    m_maxOpacity = m_brush->IsMaxOpacityBlend() ? 1 : 0;
    const CSize size = TextureSize(*m_brush);
    const double w = size.cx;
    if (newTexture)
        m_preview.SetTexture(m_brush->GetTexture(), m_brush->GetTextureClip());
    else
        m_preview.Reset();
    const auto& areas = m_brush->GetRepeatAreas();
    if (areas.empty()) {
        m_headText = Pixels(0);
        m_bodyText = Pixels(w);
        m_tailText = Pixels(0);
        m_preview.SetBoundaries(0.0, 1.0);
    } else if (areas.size() == 3) {
        // Starts are fractions from the left, but the tail field counts from the right: width 200
        // with starts 0.2 and 0.8 gives head 40, body 120, tail 40.
        const double head = w * areas[1].start;
        const double tail = w * (1.0 - areas[2].start);
        m_headText = Pixels(head);
        m_bodyText = Pixels(w - head - tail);
        m_tailText = Pixels(tail);
        m_preview.SetBoundaries(areas[1].start, areas[2].start);
    }
    ShowInfo();
    // The order matters: SetTextureSize gives a vector brush size zero, SizeVectorPreview then
    // corrects it, and UpdateZoomRect computes from the final zoom and size.
    m_preview.SetZoom(1.0);
    m_preview.SetTextureSize(size.cx, size.cy);
    SizeVectorPreview();
    m_preview.UpdateZoomRect();
}

void CStrokeBrushEditDlg::SizeVectorPreview()
{
    // Outlines have no pixels of their own: they fill the preview.
    if (m_brush->HasTexture() || m_preview.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    m_preview.GetClientRect(&client);
    m_preview.SetTextureSize(client.Width(), client.Height());
}

void CStrokeBrushEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BRUSH_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_BRUSH_NAME, m_name);
    DDX_Text(pDX, IDC_BRUSH_HEAD, m_headText);
    DDX_Text(pDX, IDC_BRUSH_BODY, m_bodyText);
    DDX_Text(pDX, IDC_BRUSH_TAIL, m_tailText);
    DDX_Text(pDX, IDC_BRUSH_INFO, m_infoText);
    DDX_Check(pDX, IDC_BRUSH_MAX_OPACITY, m_maxOpacity);
    DDX_Control(pDX, IDC_BRUSH_REPEAT, m_repeat);
}

// Rebuilds the tree and the entry list together, because each entry refers to an item of the tree.
// The global category stands for the brush folder itself and is selected when m_category matches
// no entry.
void CStrokeBrushEditDlg::FillCategories()
{
    m_categoryCombo.DeleteAllItems();
    m_categories.clear();
    const CString root = StrokeBrushManager_App::GetBrushFolder();
    auto global = std::make_unique<BrushCategoryEntry>();
    global->path = root;
    global->item = m_categoryCombo.InsertItem(QCResString(IDS_BRUSH_GLOBAL), 1);
    m_categoryCombo.SetItemBold(global->item, true);
    const QUITreeComboBox::Item globalItem = global->item;
    m_categories.push_back(std::move(global));
    AddChildCategories(m_categoryCombo, m_categories, StrokeBrushManager_App::Instance(), globalItem, root, 0);
    const BrushCategoryEntry* pInitial = FindCategoryPath(m_categories, m_category);
    m_categoryCombo.SelectItem(pInitial != nullptr ? pInitial->item : globalItem);
}

void CStrokeBrushEditDlg::OnControlsReady()
{
    // The category combo lies below its label.
    CRect label;
    GetDlgItem(IDC_BRUSH_CATEGORY_LABEL)->GetWindowRect(&label);
    ScreenToClient(&label);
    m_categoryCombo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           CRect(label.left, label.bottom + 2, label.right, label.bottom + 2 + QUITreeComboBox::BoxHeight),
                           this, IDC_BRUSH_CATEGORY);
    m_categoryCombo.SetFont(GetFont());
    SetBrushTreeImages(m_categoryCombo, m_treeImages, false);
    FillCategories();

    // Index and method are the same number here, and the SetCurSel below relies on it, so the list
    // must keep this order. WriteRepeatAreas reads the method back from the item data.
    for (int method = 0; method < MethodCount(); ++method) {
        CString text;
        if (method == 0)
            text = QCResString(IDS_BRUSH_REPEAT_NONE);
        else if (method == 1)
            text = QCResString(IDS_BRUSH_REPEAT_SIMPLE);
        else
            text.Format(QCResString(IDS_BRUSH_REPEAT_PARTS), method);
        const int index = m_repeat.AddString(text);
        m_repeat.SetItemData(index, static_cast<DWORD_PTR>(method));
    }
    const auto& areas = m_brush->GetRepeatAreas();
    m_repeat.SetCurSel(areas.size() == 3 ? std::clamp(areas[1].method, 0, MethodCount() - 1) : 0);

    m_preview.InitPreview();
    const CSize size = TextureSize(*m_brush);
    m_preview.SetTextureSize(size.cx, size.cy);
    if (areas.size() == 3)
        m_preview.SetBoundaries(areas[1].start, areas[2].start);
    else
        m_preview.SetBoundaries(0.0, 1.0);
    m_preview.SetTexture(m_brush->GetTexture(), m_brush->HasTexture() ? m_brush->GetTextureClip() : CRect());
    SizeVectorPreview();
    m_preview.UpdateZoomRect();
    ShowInfo();
    SetDlgItemText(IDC_BRUSH_INFO, m_infoText);
    EnableControls();
}

// A brush with neither texture nor outlines has all of these disabled until a picture is loaded.
// Sections, repeat and opacity need a texture; the category needs content and a dialog not opened
// for an existing brush.
void CStrokeBrushEditDlg::EnableControls()
{
    const bool textured = m_brush->HasTexture();
    const bool content = textured || m_brush->HasVectorDesc();
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
            pControl->EnableWindow(on ? TRUE : FALSE);
    };
    for (UINT id : { IDC_BRUSH_NAME, IDC_BRUSH_INFO, IDC_BRUSH_ZOOM_IN, IDC_BRUSH_ZOOM_OUT })
        enable(id, content);
    for (UINT id : { IDC_BRUSH_HEAD, IDC_BRUSH_BODY, IDC_BRUSH_TAIL, IDC_BRUSH_HEAD_LABEL, IDC_BRUSH_BODY_LABEL,
                     IDC_BRUSH_TAIL_LABEL, IDC_BRUSH_REPEAT, IDC_BRUSH_REPEAT_LABEL, IDC_BRUSH_MAX_OPACITY })
        enable(id, textured);
    enable(IDC_BRUSH_CATEGORY_LABEL, content && !m_existing);
    if (m_categoryCombo.GetSafeHwnd() != nullptr)
        m_categoryCombo.EnableWindow(content && !m_existing ? TRUE : FALSE);
}

void CStrokeBrushEditDlg::WriteRepeatAreas()
{
    const int selected = m_repeat.GetSafeHwnd() != nullptr ? m_repeat.GetCurSel() : -1;
    const int method = selected >= 0 ? static_cast<int>(m_repeat.GetItemData(selected)) : 0;
    std::vector<QuarnGDI::CStrokeRepeatArea> areas = m_brush->GetRepeatAreas();
    const double head = m_preview.GetHead(), tail = m_preview.GetTail();
    if (areas.size() == 3) {
        areas[1].start = head;
        areas[1].method = method;
        areas[1].repeat = method != 0;
        areas[2].start = tail;
    } else {
        areas = { { 0.0, 0, false }, { head, method, method != 0 }, { tail, 0, false } };
    }
    m_brush->SetRepeatAreas(areas);
}

// Reads as far as the text is a number: "12px" gives 12, while text without a number, infinity or
// NaN gives 0. Callers clamp the result to their own range.
double CStrokeBrushEditDlg::ReadNumber(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    const double value = std::wcstod(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

void CStrokeBrushEditDlg::ShowSections(double head, double body, double tail)
{
    m_headText = Pixels(head);
    m_bodyText = Pixels(body);
    m_tailText = Pixels(tail);
    SetDlgItemText(IDC_BRUSH_HEAD, m_headText);
    SetDlgItemText(IDC_BRUSH_BODY, m_bodyText);
    SetDlgItemText(IDC_BRUSH_TAIL, m_tailText);
}

// The tail stays and the body takes the difference: at width 200 with the tail at 0.8, a head of
// 50 leaves a body of 110, and 170 is cut to 160.
void CStrokeBrushEditDlg::OnHeadChanged()
{
    const double w = TextureWidth();
    if (w <= 0)
        return;
    const double tail = m_preview.GetTail();
    const double head = std::clamp(ReadNumber(IDC_BRUSH_HEAD), 0.0, w * tail);
    m_headText = Pixels(head);
    m_bodyText = Pixels(std::abs(w * tail - head));
    SetDlgItemText(IDC_BRUSH_HEAD, m_headText);
    SetDlgItemText(IDC_BRUSH_BODY, m_bodyText);
    // Leaving the field without a real change writes nothing to the brush.
    if (std::abs(head / w - m_preview.GetHead()) > kSame) {
        m_preview.SetBoundaries(head / w, tail);
        WriteRepeatAreas();
        m_preview.UpdatePreview();
    }
}

void CStrokeBrushEditDlg::OnBodyChanged()
{
    const double w = TextureWidth();
    if (w <= 0)
        return;
    const double body = std::clamp(ReadNumber(IDC_BRUSH_BODY), 0.0, w);
    const double centre = m_preview.GetHead() + (m_preview.GetTail() - m_preview.GetHead()) / 2;
    const double half = body / w / 2;
    double head = centre - half, tail = centre + half;
    if (head < 0) {
        // The overshoot goes to the other end before head becomes 0; the other way round the body
        // would lose that length.
        tail -= head;
        head = 0;
    }
    if (tail > 1) {
        head -= tail - 1;
        tail = 1;
    }
    head = std::clamp(head, 0.0, 1.0);
    tail = std::clamp(tail, 0.0, 1.0);
    ShowSections(w * head, (tail - head) * w, (1 - tail) * w);
    m_preview.SetBoundaries(head, tail);
    WriteRepeatAreas();
    m_preview.UpdatePreview();
}

// The field counts from the right end: 50 of 200 pixels puts the boundary at 0.75. With the head
// at 0.2 at most 160 is accepted, so the tail cannot pass it.
void CStrokeBrushEditDlg::OnTailChanged()
{
    const double w = TextureWidth();
    if (w <= 0)
        return;
    const double head = m_preview.GetHead();
    const double tailPixels = std::clamp(ReadNumber(IDC_BRUSH_TAIL), 0.0, w - w * head);
    const double tail = 1 - tailPixels / w;
    m_tailText = Pixels(tailPixels);
    m_bodyText = Pixels(std::abs(w - tailPixels - w * head));
    SetDlgItemText(IDC_BRUSH_TAIL, m_tailText);
    SetDlgItemText(IDC_BRUSH_BODY, m_bodyText);
    if (std::abs(tail - m_preview.GetTail()) > kSame) {
        m_preview.SetBoundaries(head, tail);
        WriteRepeatAreas();
        m_preview.UpdatePreview();
    }
}

// The preview calls this during a drag with its boundaries already moved, and redraws itself
// afterwards, so no redraw is asked for here.
void CStrokeBrushEditDlg::OnBoundariesDragged()
{
    const double w = TextureWidth();
    const double head = m_preview.GetHead(), tail = m_preview.GetTail();
    ShowSections(w * head, (tail - head) * w, (1 - tail) * w);
    WriteRepeatAreas();
}

void CStrokeBrushEditDlg::OnRepeatChanged()
{
    WriteRepeatAreas();
    m_preview.UpdatePreview();
}

void CStrokeBrushEditDlg::OnZoomIn()
{
    m_preview.SetZoom(std::min(m_preview.GetZoom() + kZoomStep, kButtonZoomLimit));
    m_preview.UpdateZoomRect();
}

void CStrokeBrushEditDlg::OnZoomOut()
{
    m_preview.SetZoom(std::max(m_preview.GetZoom() - kZoomStep, 1.0));
    m_preview.UpdateZoomRect();
}

// What can make this return false comes before the first change, so a failure leaves brush and
// dialog as they were. Without a window the brush and members are still updated and the controls
// are skipped.
bool CStrokeBrushEditDlg::LoadTexture(const CString& path)
{
    if (!QCFileName::Exists(path))
        return false;
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture(new QuarnGDI::CLtBitmap);
    if (!picture->Load(path) || !picture->IsValid())
        return false;
    // A picture of 8 bits a pixel (a colour table or grey levels) becomes
    // grey levels.
    IMGFILEINFO info {};
    info.uStructSize = sizeof info;
    // A file of 8 bits a pixel counts even when the loaded bitmap reports another depth.
    if (picture->GetBitsPerPixel() == 8 ||
        (ImgFileInfo(path, &info, nullptr) == IMG_SUCCESS && info.BitsPerPixel == 8))
        picture->AdjustBitmapDepth(8);
    // Has to be read before SetTexture. A brush that already had a texture keeps its label;
    // otherwise the file supplies one.
    const bool hadTexture = m_brush->HasTexture();
    if (GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    m_brush->SetTexture(picture.Get());
    // The picture replaces a vector brush's outlines: it becomes a texture brush.
    m_brush->SetVectorDesc(nullptr);
    if (!hadTexture)
        m_brush->SetLabel(QCFileName::GetName(path));
    UpdateFromBrush(true);
    if (GetSafeHwnd() != nullptr) {
        // UpdateFromBrush set the texts only as members. A brush that had no texture before also
        // needs its section fields enabled.
        UpdateData(FALSE);
        EnableControls();
        m_preview.UpdatePreview();
    }
    return true;
}

void CStrokeBrushEditDlg::OnBrowse()
{
    CImportDlg dialog(this, TRUE);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    LoadTexture(dialog.GetPathName());
}

void CStrokeBrushEditDlg::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(141);
}

// Picture and repeat areas are already in the brush, so only the opacity choice is still to be
// written. The category path is taken while the combo exists, because GetCategoryPath returns this
// copy once its window is gone. A failed UpdateData keeps the dialog open.
void CStrokeBrushEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_brush->SetMaxOpacityBlend(m_maxOpacity != 0);
    m_categoryPath = GetCategoryPath();
    EndDialog(IDOK);
}

// --- Brush Category -------------------------------------------------------------------------------

CStrokeBrushTreeEditDlg::CStrokeBrushTreeEditDlg(const CString& name, CWnd* pParent)
    : CAnsweredDialog(IDD_BRUSH_CATEGORY, pParent), m_name(name)
{
}

void CStrokeBrushTreeEditDlg::OnControlsReady()
{
    SetDlgItemText(IDC_BRUSH_CATEGORY_NAME, m_name);
}

// m_name changes only when the name passes the check; after a refusal the dialog stays open with
// the text as typed.
void CStrokeBrushTreeEditDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_BRUSH_CATEGORY_NAME, text);
    // The name becomes one folder of the library.
    const CollectionNameProblem problem = CheckCollectionName(text, L"");
    if (problem != CollectionNameProblem::None) {
        CString message;
        message.Format(QCResString(CollectionNameMessage(problem)), kCollectionNameForbidden);
        AfxMessageBox(message);
        return;
    }
    m_name = text;
    EndDialog(IDOK);
}
