/*
 * Places and draws a picture whose pixels come from a bitmap resource, with a local rectangle for
 * its size and a transform that carries the rectangle to the page. An adjustment list takes effect
 * in two ways: SetAdjustments has a worker thread make new pixels, which arrive in OnAdjusted, and
 * Render can apply a suitable list itself while there are none. Transform moves scale into the
 * rectangle and leaves the rest in the transform; SetBounds and MakeReplacement build on it. The
 * adjusted and draw-time bitmaps are derived from the resource and are not archived.
 */
#include "model/objects/pictures/NewBitmapDo.h"

#include "model/objects/pictures/AdjustImageThreadManager.h"
#include "model/objects/pictures/FilterParamsLists.h"
#include "Vectrine/PicturesRes.h"
#include "model/document/DocHint.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/effects/Do3dBaseEffects.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DDblPoint.h>
#include <Q2DDblSize.h>
#include <Q2DLtScale.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/EffectFilter.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CNewBitmapDo, CFilledDo, VERSIONABLE_SCHEMA | 10)

namespace {

int RoundSide(double v)
{
    // A side never shrinks to nothing: 0.2 becomes 1. The upper limit leaves room to add a left or
    // top coordinate of the same size within an int.
    return static_cast<int>(std::clamp(std::lround(v), 1L, 0x3FFFFFFFL));
}

}  // namespace

CNewBitmapDo::CNewBitmapDo()
{
    // Render takes a solid fill as a recolour, so a new picture starts without a fill and keeps
    // its own colours.
    SetFill(QuarnGDI::CFillNone(), false, false);
}

CNewBitmapDo::CNewBitmapDo(QuarnGDI::BitmapResource* pResource) : CNewBitmapDo()
{
    SetBitmapResource(pResource);
}

CNewBitmapDo::~CNewBitmapDo()
{
    // Before the members go: a running adjustment must not deliver to them.
    AdjustImageThreadManager::WithdrawClient(this);
}

CString CNewBitmapDo::GetTypeName() const
{
    static const CResourceString name(IDS_TYPE_BITMAP);
    return name;
}

void CNewBitmapDo::SetBitmapResource(QuarnGDI::BitmapResource* pResource)
{
    m_bitmap = pResource;
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    // One unit for each pixel: a bitmap of 640 by 480 gives (0, 0, 640, 480). Without a bitmap the
    // rectangle is empty, and Transform then leaves it alone.
    m_rect = pBitmap != nullptr ? CRect(0, 0, pBitmap->Width(), pBitmap->Height()) : CRect(0, 0, 0, 0);
    // The draw-time copy was made from the earlier pixels; the next draw makes a new one when
    // needed.
    m_drawTime.Reset();
    m_changed = true;
    InvalidateAll();
}

void CNewBitmapDo::SetAdjustments(const CFilterParams* pList)
{
    m_pAdjustments.reset();
    m_drawTime.Reset();
    if (pList == nullptr) {
        // The picture is drawn from the resource again.
        AdjustImageThreadManager::Instance().Withdraw(this);
        m_pending = false;
        m_adjusted.Reset();
        m_changed = true;
        InvalidateRendering();
        return;
    }
    m_pAdjustments.reset(pList->Clone());
    m_isAdjusted = true;
    m_changed = true;
    // A result for the earlier list is of no use any more.
    AdjustImageThreadManager::Instance().Withdraw(this);
    // This has to follow the withdrawal, which would otherwise abort the new thread as well. Until
    // the result comes, m_adjusted still holds any earlier pixels and Render goes on showing them.
    RequestAdjustment();
}

void CNewBitmapDo::RequestAdjustment()
{
    const QuarnGDI::CLtBitmap* pBitmap = m_bitmap ? m_bitmap->GetBitmap() : nullptr;
    if (m_pAdjustments == nullptr || pBitmap == nullptr || !pBitmap->IsValid()) {
        m_pending = false;
        return;
    }
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    // Stays set both while a thread runs and while the request waits; OnAdjustmentSlotFree asks
    // again only if it is still set.
    m_pending = true;
    // Refused while two adjustments run: asked again when one is collected.
    if (!manager.Start(this, *pBitmap, *m_pAdjustments))
        manager.AddWaiting(this);
}

void CNewBitmapDo::OnAdjustmentSlotFree()
{
    if (m_pending)
        RequestAdjustment();
}

void CNewBitmapDo::OnAdjusted(QuarnGDI::CLtBitmap* pBitmap)
{
    m_adjusted = pBitmap;
    m_pending = false;
    m_changed = true;
    if (CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc()) {
        CSpread* pSpread = GetSpreadOfObject(this);
        if (pSpread != nullptr) {
            // The area is repainted only when a document is active and the picture lies on a
            // spread.
            CSpreadRect area(pDoc->GetSpreadIndex(pSpread), GetBoundsRect(2));
            pDoc->UpdateAllViews(nullptr, DocHint::InvalidateArea, &area);
        }
    }
    // The identity changes neither place nor size; the call is there for the linked attributes and
    // caches that Transform brings up to date.
    Transform(Q2DLtGeneral());
}

bool CNewBitmapDo::GetBrightnessContrast(int& brightness, int& contrast) const
{
    // The search accepts a missing list. Without a matching entry the two outputs are left
    // untouched.
    const auto* pEntry = dynamic_cast<const CBrightnessContrastParams*>(
        FindFilterParams(m_pAdjustments.get(), CFilterParams::TypeBrightnessContrast));
    if (pEntry == nullptr)
        return false;
    brightness = pEntry->GetBrightness();
    contrast = pEntry->GetContrast();
    return true;
}

QuarnGDI::CFill* CNewBitmapDo::MakeBitmapFill() const
{
    // Adjusted pixels go before those of the resource. The fill returned belongs to the caller,
    // and null means there are no pixels.
    QuarnGDI::CLtBitmap* pBitmap = m_adjusted ? m_adjusted.Get() : m_bitmap ? m_bitmap->GetBitmap() : nullptr;
    if (pBitmap == nullptr)
        return nullptr;
    auto* pFill = new QuarnGDI::CFillBitmap;
    pFill->SetBitmapForFill(pBitmap);
    // The tile's centre, right middle and top middle: one tile lies exactly
    // over the rectangle.
    const double cx = (m_rect.left + m_rect.right) / 2.0, cy = (m_rect.top + m_rect.bottom) / 2.0;
    // For the rectangle (0, 0, 200, 100) the points are (100, 50), (200, 50) and (100, 0).
    pFill->SetControlsForTiling(Q2DDblPoint(cx, cy), Q2DDblPoint(m_rect.right, cy), Q2DDblPoint(cx, m_rect.top));
    // The points were local until here; this takes the tile to the place of the picture on the
    // page.
    pFill->Transform(m_transform);
    return pFill;
}

CBaseDo* CNewBitmapDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CFilledDo::CopyFrom(other);
    const auto* pOther = dynamic_cast<const CNewBitmapDo*>(&other);
    if (pOther == nullptr)
        return this;
    m_transform = pOther->m_transform;
    m_rect = pOther->m_rect;
    // Both pictures share the resource, whereas the adjustment list is cloned and the adjusted
    // pixels are copied below.
    m_bitmap = pOther->m_bitmap;
    SetTransparencyAttributes(pOther->m_pTransparencyAtts.get());
    m_pAdjustments.reset();
    m_drawTime.Reset();
    m_changed = true;
    m_isAdjusted = false;
    m_adjusted.Reset();
    if (pOther->m_pAdjustments) {
        m_pAdjustments.reset(pOther->m_pAdjustments->Clone());
        m_isAdjusted = pOther->m_isAdjusted;
        if (pOther->m_adjusted)
            m_adjusted = new QuarnGDI::CLtBitmap(*pOther->m_adjusted);
    }
    InvalidateAll();
    return this;
}

void CNewBitmapDo::SetTransparencyAttributes(const QuarnGDI::CTransparencyAttributes* pAttributes)
{
    m_pTransparencyAtts.reset(pAttributes != nullptr ? pAttributes->Clone() : nullptr);
    InvalidateRendering();
}

CNewBitmapDo* CNewBitmapDo::CloneRefreshed() const
{
    auto* pClone = static_cast<CNewBitmapDo*>(Clone());
    const CDo3dBaseEffects* p3d = Get3dEffects();
    // With 3D effects in use, the identity transform makes the clone sync its linked attributes
    // without moving it.
    if (pClone != nullptr && m_bitmap && p3d != nullptr && p3d->IsPresent() && p3d->IsEnabled())
        pClone->Transform(Q2DLtGeneral());
    return pClone;
}

CNewBitmapDo* CNewBitmapDo::MakeReplacement(const CNewBitmapDo& other) const
{
    CNewBitmapDo* pClone = other.CloneRefreshed();
    if (pClone == nullptr)
        return nullptr;
    // The other picture's box onto this one's.
    const CRect place = GetBoundsRect(0);
    const CRect from = pClone->GetBoundsRect(0);
    // An empty box gives no scale to map with, so the clone then stays where the other picture
    // was.
    if (!place.IsRectEmpty() && !from.IsRectEmpty())
        pClone->Transform(Q2DLtGeneral(place, from));
    // Without a line style here, the clone keeps the one it brought along.
    if (const QuarnGDI::CLineStyle* pStyle = GetLineStyle())
        pClone->SetLineStyle(*pStyle, static_cast<unsigned long>(-1));
    // This picture's list replaces the clone's and starts an adjustment of its own for the clone's
    // bitmap. A null list takes the clone's adjustments away.
    pClone->SetAdjustments(m_pAdjustments.get());
    pClone->SetTransparencyAttributes(m_pTransparencyAtts.get());
    pClone->InvalidateAll();
    return pClone;
}

void CNewBitmapDo::SetBounds(const CRect& rect)
{
    // The world box, not the local rectangle: a picture already moved or
    // scaled must land on the rectangle too.
    Transform(Q2DLtGeneral(rect, GetBoundsRect(0)));
    InvalidateAll();
}

void CNewBitmapDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (pCurves == nullptr)
        return;
    auto* pCurve = new Q2DCurve;
    pCurve->AddRect(m_rect);
    // The corners are transformed one by one, so a rotated picture gives a rotated outline and not
    // its bounding box.
    pCurve->Transform(m_transform);
    auto* pPoly = new Q2DPolyCurve;
    pPoly->Add(pCurve);
    pCurves->Add(pPoly);
}

bool CNewBitmapDo::HitTest(const CPoint& point, int tolerance) const
{
    // A transform that flattens the picture to a line or a point cannot be undone, so such a
    // picture is never hit.
    if (!m_transform.HasInverse())
        return false;
    // The test is made in local space, where the picture is an upright rectangle however it is
    // turned on the page.
    const Q2DLtGeneral inverse = m_transform.GetInverse();
    Q2DDblPoint local(point.x, point.y);
    inverse.ApplyTo(local);
    Q2DDblSize grow(tolerance, tolerance);
    inverse.ApplyTo(grow);
    // A mirror makes the converted tolerance negative, hence the absolute values. Under a scale of
    // 2, a tolerance of 4 becomes 2 local units.
    const double gx = std::fabs(grow.cx), gy = std::fabs(grow.cy);
    return local.x >= m_rect.left - gx && local.x <= m_rect.right + gx && local.y >= m_rect.top - gy &&
           local.y <= m_rect.bottom + gy;
}

void CNewBitmapDo::Transform(const Q2DLtGeneral& t)
{
    CBaseDo::Transform(t);
    m_transform += t;
    // The scale moves into the rectangle (its size, not its sign: a mirror
    // stays in the transform).
    const Q2DLtScale s = t.IsRotateOrShear() ? m_transform.GetScale() : t.GetScale();
    const CRect old = m_rect;
    const CRect scaled(old.left, old.top, old.left + RoundSide(std::fabs(s.GetScaleX()) * old.Width()),
                       old.top + RoundSide(std::fabs(s.GetScaleY()) * old.Height()));
    // An empty rectangle cannot be mapped onto the new one, and an unchanged one needs no mapping.
    if (!old.IsRectEmpty() && scaled != old) {
        // The new rectangle is first mapped back onto the old one, so the place on the page stays
        // as the transform had it. A side of 100 under a scale of 2 becomes 200, the mapping
        // halves it, the transform doubles it, and it still covers 200 with a total scale of 1.
        Q2DLtGeneral moved(old, scaled);
        moved += m_transform;
        m_transform = moved;
        m_rect = scaled;
    }
    // The transparency is kept in page coordinates, so it has to move with the picture.
    std::unique_ptr<QuarnGDI::CFill> transparency(GetTransparency().Clone());
    transparency->Transform(t);
    SetTransparency(*transparency);
    SyncLinkedAttributes(false);
    InvalidateAll();
}

const QuarnGDI::CLtBitmap* CNewBitmapDo::GetDrawTimeBitmap() const
{
    const QuarnGDI::CLtBitmap* pBitmap = m_bitmap ? m_bitmap->GetBitmap() : nullptr;
    // A list that cannot be applied while drawing shows the plain resource until the worker's
    // result is there.
    if (pBitmap == nullptr || m_pAdjustments == nullptr || !m_pAdjustments->CanApplyAtDrawTime())
        return pBitmap;
    // Made at the first draw and kept; a new resource, a new list, copying and loading drop it.
    if (!m_drawTime) {
        // The filter changes the bitmap it is given, and the resource may be shared with other
        // pictures, so it works on a copy.
        Kernel::CPtr<QuarnGDI::CLtBitmap> copy = new QuarnGDI::CLtBitmap(*pBitmap);
        std::unique_ptr<CEffectFilter> filter(m_pAdjustments->CreateFilter());
        // After a failure nothing is kept: the plain pixels are drawn and the next draw tries
        // again.
        if (filter->Apply(*copy) != CEffectFilter::Success)
            return pBitmap;
        m_drawTime = copy;
    }
    return m_drawTime.Get();
}

void CNewBitmapDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || !IsVisibleIn(pStack))
        return;
    // Cleared only past the visibility test, so a picture that was not drawn still counts as
    // changed.
    m_changed = false;
    // The transparency also serves the bitmap, drawn under the transform.
    std::unique_ptr<QuarnGDI::CFill> transparency(GetTransparency().Clone());
    // Page coordinates are turned into local ones here, because the transform is applied again
    // when the bitmap is drawn.
    if (m_transform.HasInverse())
        transparency->Transform(m_transform.GetInverse());
    const QuarnGDI::CLineStyle* pStyle = GetLineStyle();
    QuarnGDI::CFillNone none;
    QuarnGDI::CPenSession pen(pStack, &GetLineFill(), transparency.get(), pStyle);
    // The empty brush makes the outline a mere stroke; a filled one would cover the picture.
    QuarnGDI::CBrushSession brush(pStack, &none, transparency.get());
    Q2DPolyPolyCurve outline;
    GetCurves(&outline);
    const bool behind = pStyle != nullptr && pStyle->IsBehindFill();
    pStack->PushTransparencyAttributes(m_pTransparencyAtts.get());
    if (behind)
        pStack->DrawPolyPolyCurve(outline);
    {
        QuarnGDI::CTransformSession transform(pStack, m_transform);
        const QuarnGDI::CFill& fill = GetFill(false, false);
        const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
        // Pushed even when there is no colour, so that the pop below needs no condition.
        pStack->PushRecolour(pSolid != nullptr ? pSolid->GetColour() : nullptr);
        // Shade counts only without a fill. The flag is kept so that push and pop agree.
        const bool shaded = fill.IsNone() && fill.GetShade() != 0;
        if (shaded)
            pStack->PushShade(fill.GetShade());
        // A picture shown as its file shows it may go out as a reference
        // to that file (a print job's OPI images).
        const QuarnGDI::BitmapResource* pResource = m_bitmap.Get();
        const bool asFile = !m_adjusted && !m_pAdjustments && !m_pTransparencyAtts && pResource &&
                            !pResource->IsEmbedded() && pResource->GetBitmap() &&
                            !pResource->GetFileName().IsEmpty();
        // The context is asked only for an unaltered picture from a file. When it declines, the
        // pixels are drawn as usual.
        const bool referenced =
            asFile && pStack->DrawPictureReference(pResource->GetFileName(), *pResource->GetBitmap(), m_rect);
        if (referenced) {
            // The context keeps the reference in place of the pixels.
        } else if (m_adjusted) {
            // The worker's result comes first, then the draw-time copy, and last the resource
            // itself.
            pStack->DrawBitmap(*m_adjusted, m_rect);
        } else if (const QuarnGDI::CLtBitmap* pBitmap = GetDrawTimeBitmap()) {
            pStack->DrawBitmap(*pBitmap, m_rect);
        }
        if (shaded)
            pStack->PopShade();
        pStack->PopRecolour();
    }
    pStack->PopTransparencyAttributes();
    // The line is drawn once, either before the pixels or after them. It comes after the transform
    // session has ended, as the outline is already in page coordinates.
    if (!behind)
        pStack->DrawPolyPolyCurve(outline);
}

void CNewBitmapDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 1, 2);
    CFilledDo::Serialize(ar);
    m_transform.Serialize(ar);
    // The rectangle twice, as the format has it; the second one counts.
    QCFF::Serialize(ar, m_rect);
    QCFF::Serialize(ar, m_rect);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_bitmap.Get());
        ar << static_cast<CObject*>(m_pAdjustments.get());
        ar << static_cast<CObject*>(m_pTransparencyAtts.get());
        return;
    }
    QuarnGDI::BitmapResource* pResource = nullptr;
    ar >> pResource;
    // Held by reference, so several pictures may name the same resource; the check for unshared
    // data below concerns only what the picture owns outright.
    m_bitmap = pResource;
    CFilterParams* pList = nullptr;
    ar >> pList;
    // The picture owns its adjustments and transparency outright: data that
    // names one read before for another object is damaged.
    if (pList != nullptr && !ar.IsUnsharedRead(pList))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Taken over only after the check, since an object read before already has an owner that would
    // delete it too.
    m_pAdjustments.reset(pList);
    m_isAdjusted = pList != nullptr;
    m_pTransparencyAtts.reset();
    // Schema 1 ends before the transparency attributes, so such a picture is left with none.
    if (schema >= 2) {
        QuarnGDI::CTransparencyAttributes* pAttributes = nullptr;
        ar >> pAttributes;
        if (pAttributes != nullptr && !ar.IsUnsharedRead(pAttributes))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_pTransparencyAtts.reset(pAttributes);
    }
    // HitTest compares against left and right, top and bottom in that order, so a stored rectangle
    // with swapped sides is put right.
    m_rect.NormalizeRect();
    // These pixels belong to the state before loading. No adjustment is started here, so drawing
    // begins with the draw-time copy or the plain resource.
    m_adjusted.Reset();
    m_drawTime.Reset();
    m_changed = true;
    InvalidateCaches();
}
