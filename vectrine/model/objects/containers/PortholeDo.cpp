/*
 * Shows its children only within one of them, the mask, which stands first or last in the list.
 * The porthole has no look of its own: outline, bounds, fill, line and transparency are the
 * mask's, so those calls are passed on to it. Rendering takes one of two ways by kind: cropped
 * objects and clip views clip to the mask's curves, while the older porthole composes mask and
 * content in a separate bitmap. Loading sets the flags that choose between these for schemas that
 * did not store them.
 */
#include "model/objects/containers/PortholeDo.h"

#include "model/objects/CurveEditInterface.h"

#include "Vectrine/ContainersRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/DoFX.h"
#include "model/objects/ObjectVisitor.h"

#include <Common/FF.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/ClipSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <cmath>

IMPLEMENT_SERIAL(CPortholeDo, CContainerDo, VERSIONABLE_SCHEMA | 1)

namespace {

// Sets the top context's flag for its lifetime.
class CContextFlag
{
public:
    // Remembers the context itself, so the same one is reset even if the stack's top has changed
    // by then. The flag must be off beforehand, because the destructor clears it and does not
    // restore an earlier state.
    CContextFlag(QuarnGDI::CRenderContextStack* pStack, DWORD flag) : m_pContext(pStack->GetContext()), m_flag(flag)
    {
        if (m_pContext)
            m_pContext->SetFlags(m_pContext->GetFlags() | m_flag);
    }
    ~CContextFlag()
    {
        if (m_pContext)
            m_pContext->SetFlags(m_pContext->GetFlags() & ~m_flag);
    }
    // A copy would clear the flag when it dies, while the first object still needs it.
    CContextFlag(const CContextFlag&) = delete;
    CContextFlag& operator=(const CContextFlag&) = delete;

private:
    QuarnGDI::CRenderContext* m_pContext;
    DWORD m_flag;
};

} // namespace

CPortholeDo::CPortholeDo() : CContainerDo(KindPorthole) {}

CPortholeDo::~CPortholeDo() = default;

CBaseDo* CPortholeDo::GetMask()
{
    if (GetCount() == 0)
        return nullptr;
    // With four children the mask is index 0 or index 3; a single child is the mask either way,
    // and there is no content.
    return GetAt(m_maskAtBack ? 0 : GetCount() - 1);
}

const CBaseDo* CPortholeDo::GetMask() const
{
    return const_cast<CPortholeDo*>(this)->GetMask();
}

CString CPortholeDo::GetTypeName() const
{
    static const CResourceString cropped(IDS_TYPE_CROPPED_OBJECT);
    static const CResourceString clipView(IDS_TYPE_CLIPVIEW_OBJECT);
    static const CResourceString porthole(IDS_TYPE_PORTHOLE);
    switch (m_portholeKind) {
    case KindCropped: return cropped.Get();
    case KindClipView: return clipView.Get();
    default: return porthole.Get();
    }
}

void CPortholeDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    if (const CBaseDo* pMask = GetMask())
        pMask->AddOutline(curves);
}

bool CPortholeDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    CBaseDo* pMask = GetMask();
    // Without a mask the answer is true, as for an object that has no line. The line's width
    // counts in the bounds, so all caches go, where the fill setters below drop only the
    // rendering.
    const bool none = pMask == nullptr || pMask->SetLineStyle(style, mask);
    InvalidateCaches();
    return none;
}

void CPortholeDo::SetLineFill(const QuarnGDI::CFill& fill)
{
    if (CBaseDo* pMask = GetMask())
        pMask->SetLineFill(fill);
    InvalidateRendering();
}

void CPortholeDo::SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly)
{
    if (CBaseDo* pMask = GetMask())
        pMask->SetFill(fill, text, selectionOnly);
    InvalidateRendering();
}

void CPortholeDo::SetTransparency(const QuarnGDI::CFill& transparency)
{
    if (CBaseDo* pMask = GetMask())
        pMask->SetTransparency(transparency);
    InvalidateRendering();
}

void CPortholeDo::TransformEffects(const Q2DLtGeneral& t)
{
    if (CBaseDo* pMask = GetMask())
        pMask->TransformEffects(t);
}

void CPortholeDo::AcceptVisitorLeaf(CObjectVisitor& visitor)
{
    visitor.VisitChildren(this);
}

CBaseDo* CPortholeDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CContainerDo::CopyFrom(other);
    if (const auto* pOther = dynamic_cast<const CPortholeDo*>(&other)) {
        m_maskAtBack = pOther->m_maskAtBack;
        m_maskRenderingOnly = pOther->m_maskRenderingOnly;
        m_portholeKind = pOther->m_portholeKind;
        InvalidateCaches();
    }
    return this;
}

// The content never widens the bounds, since nothing of it shows outside the mask. Kind 2 unites
// the mask's line box, the porthole's own effects on that box and the mask's own effects.
void CPortholeDo::CalcBounds()
{
    const CBaseDo* pMask = GetMask();
    if (pMask == nullptr) {
        CContainerDo::CalcBounds();
        return;
    }
    SetCachedBounds(0, pMask->GetBoundsRect(0));
    const CRect kind1 = pMask->GetBoundsRect(1);
    SetCachedBounds(1, kind1);
    CRect kind2 = kind1;
    const CRect effects = GetEffectsHolder()->GetOutputRect(kind1);
    if (!effects.IsRectEmpty())
        kind2.UnionRect(kind2, effects);
    kind2.UnionRect(kind2, pMask->GetBoundsRect(2));
    SetCachedBounds(2, kind2);
}

void CPortholeDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || GetMask() == nullptr || !IsVisibleIn(pStack))
        return;
    switch (m_portholeKind) {
    case KindCropped: RenderClipped(pStack, false); break;
    case KindClipView: RenderClipped(pStack, true); break;
    default: RenderOlderPorthole(pStack); break;
    }
}

void CPortholeDo::RenderClipped(QuarnGDI::CRenderContextStack* pStack, bool clipView)
{
    CBaseDo* pMask = GetMask();
    CBaseDoVector converted;
    pMask->ConvertToCurves(converted);
    Q2DPolyCurve area;
    // Collects the curves of every converted piece into one clip area; pieces without edit curves
    // add nothing. If no curves come out, nothing is drawn, not even the content.
    for (const CBaseDoPtr& object : converted)
        if (const auto* pEdit = dynamic_cast<const CCurveEditInterface*>(object.Get()))
            if (const Q2DPolyCurve* pCurves = pEdit->GetEditCurves())
                area.AddCurves(*pCurves);
    if (area.IsEmpty())
        return;
    // A clip view shows its mask in two passes: the fill here, beneath the content, and the line
    // at the end, above it. The cropped kind uses the mask for its shape alone.
    if (clipView) {
        CContextFlag fillOnly(pStack, QuarnGDI::RCFlag_FillOnly);
        pMask->RenderEffects(pStack);
    }
    {
        // The inner block ends the clipping before the line pass; a line lies on both sides of its
        // path, and its outer half would be cut off.
        QuarnGDI::CClipSession clip(pStack, area);
        const int count = GetCount();
        // Each loop leaves out the mask. With four children the order is 1, 2, 3 for a mask at the
        // back, 2, 1, 0 for a clip view with the mask in front, and 0, 1, 2 for a cropped object.
        if (m_maskAtBack) {
            for (int i = 1; i < count; ++i)
                if (CBaseDo* pChild = GetAt(i))
                    pChild->RenderEffects(pStack);
        } else if (clipView) {
            // A clip view with its mask in front draws its content front to back.
            for (int i = count - 2; i >= 0; --i)
                if (CBaseDo* pChild = GetAt(i))
                    pChild->RenderEffects(pStack);
        } else {
            for (int i = 0; i < count - 1; ++i)
                if (CBaseDo* pChild = GetAt(i))
                    pChild->RenderEffects(pStack);
        }
    }
    if (clipView) {
        CContextFlag lineOnly(pStack, QuarnGDI::RCFlag_LineOnly);
        pMask->RenderEffects(pStack);
    }
}

void CPortholeDo::RenderOlderPorthole(QuarnGDI::CRenderContextStack* pStack)
{
    CBaseDo* pMask = GetMask();
    CRect r;
    // Limits the work to the part of the mask that is in view, so the bitmap is no larger than
    // what can be seen.
    if (!r.IntersectRect(pMask->GetBoundsRect(2), pStack->GetVisibleRect()))
        return;
    CRect device = r;
    pStack->GetDeviceTransform().ApplyToMaxRect(device);
    // A mirroring device transform can swap the edges, which would make the width or height
    // negative and fail the test below.
    device.NormalizeRect();
    if (device.Width() <= 0 || device.Height() <= 0 || device.Width() > 16384 || device.Height() > 16384)
        return;
    // The content is drawn apart, into a picture of its own with coverage.
    QuarnGDI::CAlphaBitmapRC target;
    if (!target.Create(device.Size(), r))
        return;
    QuarnGDI::CRenderContextStack inner(&target);
    // When the mask serves for coverage only, its effects are left out; otherwise they are drawn
    // and count as coverage too.
    if (m_maskRenderingOnly)
        pMask->Render(&inner);
    else
        pMask->RenderEffects(&inner);
    QuarnGDI::CLtBitmap* pBits = target.GetBitmap();
    const int width = pBits->Width(), height = pBits->Height();
    // The mask's alpha, the top byte of each pixel, has to be saved now, because the content is
    // drawn over the same bitmap and changes it.
    std::vector<BYTE> maskAlpha(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(pBits->GetBits(CPoint(0, y)));
        for (int x = 0; x < width; ++x)
            maskAlpha[static_cast<size_t>(y) * width + x] = static_cast<BYTE>(row[x] >> 24);
    }
    // The bitmap is not cleared first, so the mask's own picture stays visible wherever the
    // content leaves it uncovered.
    for (int i = 0; i < GetCount(); ++i)
        if (CBaseDo* pChild = GetAt(i); pChild != nullptr && pChild != pMask)
            pChild->RenderEffects(&inner);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<DWORD*>(pBits->GetBits(CPoint(0, y)));
        for (int x = 0; x < width; ++x) {
            const unsigned level = maskAlpha[static_cast<size_t>(y) * width + x];
            if (m_maskRenderingOnly) {
                // The mask's coverage becomes the picture's (premultiplied pixels scale).
                const DWORD p = row[x];
                // Adding 127 rounds to the nearest value for most remainders: level 128 turns 200
                // into 25727 / 255 = 100, and level 255 leaves a value as it is. All four channels
                // are scaled alike, which keeps the pixel premultiplied.
                auto scale = [level](DWORD v) { return (v * level + 127) / 255; };
                row[x] = (scale(p >> 24) << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                         scale(p & 0xFF);
            } else if (level == 0) {
                // Here coverage is all or nothing: a pixel with level 1 keeps its full value and
                // only level 0 is wiped.
                row[x] = 0;
            }
        }
    }
    pStack->DrawBitmap(*pBits, r);
}

void CPortholeDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 1, 16);
    // Schemas below 14 have another layout for the container part, so the schema number is passed
    // on to read it.
    if (schema >= 14)
        CContainerDo::Serialize(ar);
    else
        SerializeBody(ar, schema);
    if (schema >= 14) {
        bool maskOnly = m_maskRenderingOnly != 0;
        QCFF::Serialize(ar, maskOnly);
        m_maskRenderingOnly = maskOnly ? 1 : 0;
    } else if (ar.IsLoading()) {
        // Older data has no such field and gets the coverage-only mask.
        m_maskRenderingOnly = 1;
    }
    if (schema >= 15)
        QCFF::SerializeAsByte(ar, m_portholeKind);
    else if (ar.IsLoading())
        m_portholeKind = KindPorthole;
    if (schema >= 16) {
        QCFF::SerializeAsByte(ar, m_maskAtBack);
    } else if (ar.IsLoading()) {
        // Must follow the reading of the kind. A cropped object from schema 15 becomes a clip view
        // with its mask at the back; schema 14 and below have just been given the plain porthole
        // kind and keep it.
        m_maskAtBack = 1;
        if (m_portholeKind == KindCropped)
            m_portholeKind = KindClipView;
    }
    if (ar.IsLoading()) {
        // The byte read may hold other values; the field is brought back to 0 or 1.
        m_maskAtBack = m_maskAtBack ? 1 : 0;
        InvalidateCaches();
    }
}
