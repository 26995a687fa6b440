/*
 * Extends the select tool for pictures with two one-shot modes: picking a colour to make
 * transparent, and marking an area for red-eye correction. A toolbar command only sets m_mode; the
 * next press then starts a marquee drag, and the drag handlers choose by m_mode between the base
 * tool, the colour picker and doing nothing. When the drag finishes, the picked colour or dragged
 * rectangle becomes a command on the single selected picture, and the mode falls back to the
 * pointer. In pointer mode the mouse handlers pass straight to CSelectMt.
 */
#include "tools/BitmapSelectMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/commands/CmdAdjustImage.h"
#include "model/commands/CmdTransparencyAtts.h"
#include "model/objects/pictures/FilterParamsLists.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/RedEyeParams.h>

#include <algorithm>
#include <cmath>

// Lets the tool be created from its run-time class, which is how drawing objects name the tool
// that edits them. It needs a constructor without arguments.
IMPLEMENT_DYNCREATE(CBitmapSelectMt, CSelectMt)

BEGIN_MESSAGE_MAP(CBitmapSelectMt, CSelectMt)
    ON_COMMAND(ID_PICTURE_TRANSPARENT_COLOUR, &CBitmapSelectMt::OnTransparentColour)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_TRANSPARENT_COLOUR, &CBitmapSelectMt::OnUpdateTransparentColour)
    ON_COMMAND(ID_PICTURE_RED_EYE, &CBitmapSelectMt::OnRedEye)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_RED_EYE, &CBitmapSelectMt::OnUpdateRedEye)
END_MESSAGE_MAP()

CBitmapSelectMt::CBitmapSelectMt() = default;

// OnDragFinished normally stops the picker; this covers a tool destroyed while a pick is still
// running.
CBitmapSelectMt::~CBitmapSelectMt()
{
    if (m_pPicker)
        m_pPicker->Stop();
}

// Both modes act on a single picture, so this decides whether their commands are enabled and which
// toolbar is built. Without a view or selection the answer is false.
bool CBitmapSelectMt::HasOneSelected() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr && pSelection->GetCount() == 1;
}

void CBitmapSelectMt::OnTransparentColour()
{
    // Choosing the command again cancels the mode, and choosing it during red-eye mode switches
    // straight over. The picture itself stays untouched until a drag has finished.
    m_mode = m_mode == ModeTransparentColour ? ModePointer : ModeTransparentColour;
}

void CBitmapSelectMt::OnUpdateTransparentColour(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasOneSelected());
    pCmdUI->SetCheck(m_mode == ModeTransparentColour ? 1 : 0);
}

void CBitmapSelectMt::OnRedEye()
{
    m_mode = m_mode == ModeRedEye ? ModePointer : ModeRedEye;
}

void CBitmapSelectMt::OnUpdateRedEye(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasOneSelected());
    pCmdUI->SetCheck(m_mode == ModeRedEye ? 1 : 0);
}

void CBitmapSelectMt::FillContextToolbarIds()
{
    AddContextToolbarId(ID_PICTURE_REPLACE);
    // With no single object selected, the select tool's own ids follow Replace. With one, the
    // picture list below takes their place and the base is not asked.
    if (!HasOneSelected()) {
        AddContextToolbarId(0);
        CSelectMt::FillContextToolbarIds();
        return;
    }
    for (UINT id : std::initializer_list<UINT> { 0u, ID_PICTURE_RECOLOUR, ID_PICTURE_TRANSPARENT_COLOUR, ID_PICTURE_RED_EYE,
                     0u, ID_PICTURE_LESS_CONTRAST, ID_PICTURE_MORE_CONTRAST, ID_PICTURE_LESS_BRIGHTNESS,
                     ID_PICTURE_MORE_BRIGHTNESS, 0u, ID_PICTURE_AUTO_LEVEL, ID_PICTURE_AUTO_CONTRAST, 0u,
                     ID_PICTURE_ADJUSTMENTS, 0u, ID_PICTURE_PROPERTIES })
        AddContextToolbarId(id);
}

void CBitmapSelectMt::OnPress(UINT flags, const CPoint& layout)
{
    // In either mode the press skips the select tool's handling, so a press on the selected
    // picture or its handles starts a marquee instead of moving or resizing it.
    if (m_mode != ModePointer) {
        BeginDrag(HitMarquee, flags, layout);
        return;
    }
    CSelectMt::OnPress(flags, layout);
}

bool CBitmapSelectMt::GetCursor(HCURSOR& cursor)
{
    if (m_mode == ModePointer)
        return CSelectMt::GetCursor(cursor);
    const UINT id = m_mode == ModeTransparentColour ? TransparentColourCursor : RedEyeCursor;
    cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    // A missing cursor resource falls back to the system cross. Cursors from LoadCursor are
    // shared, so nothing here has to destroy them.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

void CBitmapSelectMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // While a colour is picked the magnifier is the feedback.
    if (m_mode != ModeTransparentColour)
        CSelectMt::DrawFeedback(pView, pScreen, erasing);
}

void CBitmapSelectMt::PickAtDragPoint()
{
    if (!m_pPicker || m_pView == nullptr)
        return;
    // The picker works in screen pixels while drags are kept in layout points, so the point goes
    // from layout to window and then, in place, to screen.
    CPoint screen = m_pView->LayoutToWindow(GetDragPoint());
    m_pView->ClientToScreen(&screen);
    m_pPicker->PickAt(screen.x, screen.y);
}

void CBitmapSelectMt::OnDragStart()
{
    switch (m_mode) {
    case ModePointer:
        CSelectMt::OnDragStart();
        break;
    case ModeTransparentColour:
        // The picker is created at the first pick and kept for later ones. It has to be started
        // before the first colour is taken at the press point.
        if (!m_pPicker)
            m_pPicker = std::make_unique<CColourPicker>();
        m_pPicker->Start();
        PickAtDragPoint();
        break;
    // Red-eye mode needs nothing during the drag, as ApplyRedEye reads the finished rectangle.
    default:
        break;
    }
}

void CBitmapSelectMt::OnDragUpdate(UINT flags)
{
    if (m_mode == ModePointer)
        CSelectMt::OnDragUpdate(flags);
    else if (m_mode == ModeTransparentColour)
        PickAtDragPoint();
}

// Picks once more at the release point, so that the colour applied in OnDragFinished, which comes
// next, is the one under the pointer when the button went up.
void CBitmapSelectMt::OnDragEnd(UINT flags)
{
    if (m_mode == ModePointer)
        CSelectMt::OnDragEnd(flags);
    else if (m_mode == ModeTransparentColour)
        PickAtDragPoint();
}

bool CBitmapSelectMt::OnDragFinished()
{
    bool result = false;
    switch (m_mode) {
    case ModePointer:
        result = CSelectMt::OnDragFinished();
        break;
    case ModeTransparentColour:
        ApplyTransparentColour();
        break;
    case ModeRedEye:
        ApplyRedEye();
        break;
    default:
        break;
    }
    // Each pick or red-eye drag is one action.
    if (m_pPicker)
        m_pPicker->Stop();
    SetHitCode(HitNothing);
    m_mode = ModePointer;
    return result;
}

// Converts a layout rectangle to bitmap pixels of the picture. The result is not limited to the
// bitmap, so a drag past the edge gives negative or too large values. Without a bitmap, with an
// empty box or with a transform that has no inverse, it is an empty rectangle at 0,0.
CRect CBitmapSelectMt::LayoutToPixels(const CNewBitmapDo& picture, const CRect& layout, const Q2DLtGeneral& layoutToSpread)
{
    const QuarnGDI::BitmapResource* pResource = picture.GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    const CRect& box = picture.GetRect();
    if (pBitmap == nullptr || box.Width() == 0 || box.Height() == 0)
        return CRect(0, 0, 0, 0);
    Q2DLtGeneral toLocal = layoutToSpread;
    const Q2DLtGeneral& transform = picture.GetTransform();
    if (!transform.HasInverse())
        return CRect(0, 0, 0, 0);
    // The combined transform goes from layout to spread and then, through the picture's inverse,
    // to the coordinates its box is given in.
    toLocal += transform.GetInverse();
    CRect normal(layout);
    normal.NormalizeRect();
    // The corners in the picture's own coordinates; a turned picture gives
    // the box round them.
    const CPoint corners[4] = { normal.TopLeft(), CPoint(normal.right, normal.top), normal.BottomRight(),
                                CPoint(normal.left, normal.bottom) };
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        CPoint p = corners[i];
        toLocal.ApplyTo(p);
        // Scales the distance from the box edge by pixels per unit: with a box 2000 wide and a
        // bitmap of 400 pixels, a point 500 from the left is pixel 100. Working in double keeps
        // the product from overflowing.
        const double x = double(p.x - box.left) * pBitmap->Width() / box.Width();
        const double y = double(p.y - box.top) * pBitmap->Height() / box.Height();
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    // Floor rounds down on both sides of zero, so -0.5 becomes -1 rather than sharing pixel 0 with
    // 0.5. The clamp keeps the value within what a LONG holds.
    const auto pixel = [](double v) { return static_cast<LONG>(std::clamp(std::floor(v), -1e9, 1e9)); };
    return CRect(pixel(left), pixel(top), pixel(right), pixel(bottom));
}

void CBitmapSelectMt::ApplyRedEye()
{
    CWaitCursor wait;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CNewBitmapDo* pPicture = GetSingleNewBitmapDo(pSelection);
    if (pPicture == nullptr)
        return;
    const CRect pixels = LayoutToPixels(*pPicture, GetDragRect(), GetLayoutToSpread(pSelection->GetSpreadIndex()));
    auto* pFound = dynamic_cast<const CRedEyeParams*>(
        FindFilterParams(const_cast<CFilterParams*>(pPicture->GetAdjustments()), CFilterParams::TypeRedEye));
    // Starts from a copy of the picture's present red-eye settings, so earlier marks are kept and
    // the new one joins them.
    CRedEyeParams params = pFound != nullptr ? CRedEyeParams(*pFound) : CRedEyeParams();
    // A click or a drag within one pixel column or row has no area and is stored as a point:
    // 120,80-120,80 becomes the point 120,80.
    if (pixels.Width() == 0 || pixels.Height() == 0)
        params.AddPoint(pixels.TopLeft());
    else
        params.AddRect(pixels);
    DoCmd(new CCmdReplaceFilter(params));
}

void CBitmapSelectMt::ApplyTransparentColour()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CNewBitmapDo* pPicture = GetSingleNewBitmapDo(pSelection);
    const QuarnGDI::CColour* pColour = m_pPicker ? m_pPicker->GetPicked() : nullptr;
    // Without a single picture or a picked colour no command is issued, and OnDragFinished still
    // ends the mode.
    if (pPicture == nullptr || pColour == nullptr)
        return;
    QuarnGDI::CTransparencyAttributes attributes;
    if (pColour->IsCMYKPreferred()) {
        // The packed value is passed on a byte at a time, lowest first: 0x04030201 would give the
        // arguments 1, 2, 3, 4.
        const DWORD kymc = pColour->GetKYMC();
        attributes.SetTransparentCMYK(static_cast<BYTE>(kymc), static_cast<BYTE>(kymc >> 8), static_cast<BYTE>(kymc >> 16),
                                      static_cast<BYTE>(kymc >> 24));
    } else {
        attributes.SetTransparentRGB(pColour->GetRGB());
    }
    // A palette picture also leaves out the palette entry of that colour.
    const QuarnGDI::BitmapResource* pResource = pPicture->GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    if (pBitmap != nullptr && pBitmap->GetBitsPerPixel() <= 8 && pBitmap->GetPalette() != nullptr) {
        const COLORREF rgb = pColour->GetRGB();
        // A COLORREF has red in its low byte, but the palette entries compared here have blue
        // there, so the channels are rearranged: RGB(255, 128, 0) is looked up as 0xFF8000.
        const DWORD entry = (DWORD(GetRValue(rgb)) << 16) | (DWORD(GetGValue(rgb)) << 8) | GetBValue(rgb);
        const DWORD* pPalette = pBitmap->GetPalette();
        for (int i = 0; i < 256; ++i)
            if ((pPalette[i] & 0xFFFFFF) == entry) {
                // The first matching entry is taken, and the comparison ignores an entry's top
                // byte. Without an exact match the index is left unset and the colour set above
                // stands alone.
                attributes.SetTransparentIndex(i);
                break;
            }
    }
    DoCmd(new CCmdTransparencyAtts(attributes));
}
