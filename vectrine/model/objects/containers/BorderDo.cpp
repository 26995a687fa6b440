/*
 * Draws a decorative frame around a container's children by repeating a corner piece and an edge
 * piece. m_inset is the inner rectangle in the border's own coordinates, the frame lies m_width
 * outside it, and m_borderTransform carries the whole to the page. Layout computes where the
 * pieces go and PlacePiece makes a fitted clone for each, for drawing and for conversion to curves
 * alike. The children are stored already transformed, so they are drawn without the border's
 * transform. Setters that change the look or size drop the cached data.
 */
#include "model/objects/containers/BorderDo.h"
#include "model/base/ResourceTexts.h"

#include "model/objects/containers/ContainerLoading.h"

#include "Vectrine/ContainersRes.h"
#include "model/base/ResourceString.h"
#include "model/effects/DoFX.h"
#include "model/tables/legacy/ReadOldTransform.h"
#include "model/tables/legacy/TwipsToDocUnits.h"
#include "model/units/Measure.h"

#include <Common/FF.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/contexts/ClipSession.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <algorithm>

IMPLEMENT_SERIAL(CBorderDo, CContainerDo, VERSIONABLE_SCHEMA | 10)

namespace {

// Corner types in drawing order: top-left, top-right, bottom-right, bottom-left.
constexpr int kCornerTypes[4] = { 0, 1, 3, 2 };
// Quarter turns of 9000, indexed by corner type and not by drawing order: the top-right corner is
// type 1 and turns by 27000.
constexpr int kCornerAngles[4] = { 0, 27000, 9000, 18000 };  // by type 0..3

CRect InflatedBy(const CRect& r, int by)
{
    CRect out = r;
    out.InflateRect(by, by);
    return out;
}

// The bounding box of a rectangle through a transform, normalised.
CRect MappedBorderBox(const CRect& r, const Q2DLtGeneral& t)
{
    CRect out = r;
    t.ApplyToMaxRect(out);
    out.NormalizeRect();
    return out;
}

// Pieces along one edge of length c from start, horizontal or vertical.
void LayOutEdge(std::vector<CBorderDo::CPlacement>& out, const CBaseDo* pPiece, CPoint start, int c, bool horizontal,
                int angle, int w, int a, int b, bool stretch)
{
    if (w <= 0 || c <= 0)
        return;
    auto place = [&](int along, int length, int across) {
        CBorderDo::CPlacement p;
        p.pPiece = pPiece;
        p.angle = angle;
        p.rect = horizontal ? CRect(start.x + along, start.y, start.x + along + length, start.y + across)
                            : CRect(start.x, start.y + along, start.x + across, start.y + along + length);
        out.push_back(p);
    };
    if (!stretch) {
        // Tiles are spaced with equal gaps, also before the first and after the last. For c = 1000
        // and w = 100 there are 5 tiles with a gap of 500 / 6 = 83, at 83, 266, 449, 632 and 815.
        // An edge shorter than 2 * w gets none.
        const int n = c / (2 * w);
        if (n == 0)
            return;
        const int h = (c - n * w) / (n + 1);
        for (int i = 0; i < n; ++i) {
            // A tiled piece is a wide and b high whatever the edge's direction.
            CBorderDo::CPlacement p;
            p.pPiece = pPiece;
            p.angle = angle;
            const int pos = h + i * (w + h);
            const CPoint at = horizontal ? CPoint(start.x + pos, start.y) : CPoint(start.x, start.y + pos);
            p.rect = CRect(at.x, at.y, at.x + a, at.y + b);
            out.push_back(p);
        }
        return;
    }
    // As many pieces as fit at full size, at least one, each taking an equal share of the length
    // still left, so rounding leaves nothing over. For c = 250 and w = 100 there are two: the
    // first runs from -4 to 121, the last, 4 longer, from 121 to 250.
    const int k = std::max(1, c / w);
    int pos = 0;
    for (int i = k; i >= 1; --i) {
        int o = c / i;
        const int step = o;
        if (i == 1)
            o += 4;
        // Neighbours overlap by 4 units, so no seam shows between them.
        place(pos - 4, o, horizontal ? b : a);
        pos += step;
        c -= step;
    }
}

} // namespace

CBorderDo::CBorderDo() = default;

CBorderDo::~CBorderDo() = default;

void CBorderDo::SetWidth(int width)
{
    m_width = width;
    InvalidateCaches();
}

void CBorderDo::SetStyleFlags(unsigned long flags)
{
    m_styleFlags = flags;
    InvalidateCaches();
}

void CBorderDo::SetBorderRect(const CRect& rect)
{
    m_inset = rect;
    InvalidateAll();
}

CBaseDo* CBorderDo::GetCornerPiece(int index) const
{
    return index >= 0 && index < PieceCount ? m_corners[index].Get() : nullptr;
}

CBaseDo* CBorderDo::GetEdgePiece(int index) const
{
    return index >= 0 && index < PieceCount ? m_edges[index].Get() : nullptr;
}

void CBorderDo::SetCornerPiece(CBaseDo* pPiece, int index)
{
    // A piece that holds this border is refused and the slot keeps its old piece; otherwise
    // cloning or drawing the border would run into itself.
    if (index >= 0 && index < PieceCount && !ObjectHolds(pPiece, this))
        m_corners[index] = pPiece;
    InvalidateCaches();
}

void CBorderDo::SetEdgePiece(CBaseDo* pPiece, int index)
{
    if (index >= 0 && index < PieceCount && !ObjectHolds(pPiece, this))
        m_edges[index] = pPiece;
    InvalidateCaches();
}

void CBorderDo::CloneDesignPieces(const CBorderDo& other)
{
    for (int i = 0; i < PieceCount; ++i) {
        // Each border owns its own clones, so changing a piece in one does not reach the other.
        m_corners[i] = other.m_corners[i] ? other.m_corners[i]->Clone() : nullptr;
        m_edges[i] = other.m_edges[i] ? other.m_edges[i]->Clone() : nullptr;
    }
}

void CBorderDo::CopyDesign(const CBorderDo& other)
{
    if (&other == this)
        return;
    // Only the look is taken over. The inner rectangle, the transform and the children stay,
    // unlike in CopyFrom.
    m_width = other.m_width;
    m_styleFlags = other.m_styleFlags;
    m_designName = other.m_designName;
    CloneDesignPieces(other);
    InvalidateCaches();
}

std::vector<CBorderDo::CPlacement> CBorderDo::Layout(bool forCurves) const
{
    std::vector<CPlacement> out;
    const int w = m_width;
    // The outer frame: an inner rectangle from 100 to 500 with a width of 50 gives 50 to 550.
    const CRect R = InflatedBy(m_inset, w);
    int a = w, b = w;
    if (!forCurves) {
        const CRect& box = GetBoundsRect(0);
        a = std::min(w, box.Width());
        b = std::min(w, box.Height());
    }
    // One corner piece serves all four corners, and one edge piece all four sides; the style flags
    // decide how it is mirrored or turned.
    if (const CBaseDo* pCorner = m_corners[0].Get()) {
        for (int type : kCornerTypes) {
            CPlacement p;
            p.pPiece = pCorner;
            switch (type) {
            case 0: p.rect = CRect(R.left, R.top, R.left + a, R.top + b); break;
            case 1: p.rect = CRect(R.right - a, R.top, R.right, R.top + b); break;
            case 3: p.rect = CRect(R.right - a, R.bottom - b, R.right, R.bottom); break;
            default: p.rect = CRect(R.left, R.bottom - b, R.left + a, R.bottom); break;
            }
            // The swapped sides are meant to stay swapped: PlacePiece maps the piece onto this
            // rectangle, and a negative width or height mirrors it. Normalising the rectangle
            // would lose the mirroring.
            if (m_styleFlags & StyleMirrorCorners) {
                if (type == 1 || type == 3)
                    std::swap(p.rect.left, p.rect.right);
                if (type == 3 || type == 2)
                    std::swap(p.rect.top, p.rect.bottom);
            }
            if (m_styleFlags & StyleRotateCorners)
                p.angle = kCornerAngles[type];
            out.push_back(p);
        }
    }
    if (const CBaseDo* pEdge = m_edges[0].Get()) {
        const bool rotate = (m_styleFlags & StyleRotateEdges) != 0;
        const bool stretch = (m_styleFlags & StyleStretchEdges) != 0;
        if (!(m_styleFlags & StyleNoTopBottomEdges)) {
            // The frame less a corner at each end, which is the width of the inner rectangle
            // again.
            const int c = R.Width() - 2 * w;
            LayOutEdge(out, pEdge, CPoint(R.left + w, R.top), c, true, 0, w, a, b, stretch);
            LayOutEdge(out, pEdge, CPoint(R.left + w, R.bottom - w), c, true, rotate ? 18000 : 0, w, a, b, stretch);
        }
        if (!(m_styleFlags & StyleNoSideEdges)) {
            const int c = R.Height() - 2 * w;
            LayOutEdge(out, pEdge, CPoint(R.right - w, R.top + w), c, false, rotate ? 27000 : 0, w, a, b, stretch);
            LayOutEdge(out, pEdge, CPoint(R.left, R.top + w), c, false, rotate ? 9000 : 0, w, a, b, stretch);
        }
    }
    return out;
}

CBaseDoPtr CBorderDo::PlacePiece(const CPlacement& placement)
{
    CBaseDoPtr clone = placement.pPiece->Clone();
    if (!clone)
        return nullptr;
    // Turn first, then measure and fit. The bounds change with the turn, so a piece fitted before
    // it would no longer fill its rectangle.
    if (placement.angle != 0)
        clone->Transform(Q2DLtGeneral(clone->GetRotationCentre(), Q2DLtRotate(placement.angle)));
    const CRect from = clone->GetBoundsRect(0);
    clone->Transform(Q2DLtGeneral(placement.rect, from));
    return clone;
}

void CBorderDo::Relayout()
{
    // The border grows to hold its children and never shrinks here.
    CRect inset = m_inset;
    // The inner rectangle is kept in the border's own coordinates while the children's boxes are
    // on the page, so each box goes back through the inverse before it is united.
    const Q2DLtGeneral inverse = m_borderTransform.GetInverse();
    for (int i = 0; i < GetCount(); ++i) {
        const CBaseDo* pChild = GetAt(i);
        if (!pChild)
            continue;
        const CRect own = MappedBorderBox(pChild->GetBoundsRect(0), inverse);
        if (inset.IsRectNull())
            inset = own;
        else
            inset.UnionRect(inset, own);
    }
    m_inset = inset;
    CContainerDo::Relayout();
}

CString CBorderDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_BORDER);
    return name.Get();
}

void CBorderDo::ConvertToCurves(CBaseDoVector& curves) const
{
    CContainerDo::ConvertToCurves(curves);
    for (const CPlacement& placement : Layout(true)) {
        CBaseDoPtr piece = PlacePiece(placement);
        if (!piece)
            continue;
        // Layout works in the border's own coordinates, and no transform session is active here as
        // there is in Render, so each piece is carried to the page by itself.
        piece->Transform(m_borderTransform);
        piece->ConvertToCurves(curves);
    }
}

CBaseDo* CBorderDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CContainerDo::CopyFrom(other);
    if (const auto* pOther = dynamic_cast<const CBorderDo*>(&other)) {
        m_designName = pOther->m_designName;
        m_width = pOther->m_width;
        m_wizardOption = pOther->m_wizardOption;
        m_styleFlags = pOther->m_styleFlags;
        m_inset = pOther->m_inset;
        m_borderTransform = pOther->m_borderTransform;
        CloneDesignPieces(*pOther);
        InvalidateCaches();
    }
    return this;
}

void CBorderDo::Transform(const Q2DLtGeneral& t)
{
    const CRect oldInset = m_inset;
    m_borderTransform += t;
    // Without rotation or shear, scaling and moving go into the rectangle and the border width
    // stays as set. Doubling a 0 to 100 rectangle of width 10 takes the frame from -10..110 to
    // -20..220, and the inner rectangle becomes -10..210. With rotation or shear the matrix is
    // kept and the rectangle does not change.
    if (!m_borderTransform.IsRotateOrShear()) {
        const CRect R = InflatedBy(m_inset, m_width);
        CRect mapped = R;
        m_borderTransform.ApplyTo(mapped);
        Q2DLtGeneral kept;
        CRect box = mapped;
        box.NormalizeRect();
        // Only the mirroring remains in the matrix, set to map the box onto itself: for a box from
        // 100 to 300 the offset is 400, so 100 goes to 300 and back.
        if (m_borderTransform.GetM11() < 0) {
            kept.SetM11(-1);
            kept.SetM13(box.left + box.right);
        }
        if (m_borderTransform.GetM22() < 0) {
            kept.SetM22(-1);
            kept.SetM23(box.top + box.bottom);
        }
        m_borderTransform = kept;
        m_inset = InflatedBy(box, -m_width);
        InvalidateAll();
    }
    // If the inner rectangle kept its size, the children follow the same transform. Otherwise the
    // constant border width made it scale differently from t, by 2.2 instead of 2 in the example
    // above, and the children are fitted from the old rectangle to the new one.
    if (m_inset.Width() == oldInset.Width() && m_inset.Height() == oldInset.Height())
        CContainerDo::Transform(t);
    else
        CContainerDo::Transform(Q2DLtGeneral(m_inset, oldInset));
}

void CBorderDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || !IsVisibleIn(pStack))
        return;
    {
        QuarnGDI::CTransformSession session(pStack, m_borderTransform);
        const CRect R = InflatedBy(m_inset, m_width);
        // Happens when the border was scaled down below its own width: a frame 30 wide with a
        // width of 50 leaves an inner width of -70, and the pieces are cut off at the frame.
        // PopClip depends on the same flag, so the two stay paired.
        const bool clip = R.Width() < m_width;
        if (clip)
            pStack->PushClip(R);
        for (const CPlacement& placement : Layout(false))
            if (CBaseDoPtr piece = PlacePiece(placement))
                piece->RenderEffects(pStack);
        if (clip)
            pStack->PopClip();
    }
    // Outside the block above, so the border's transform no longer applies to the children.
    for (int i = 0; i < GetCount(); ++i)
        if (CBaseDo* pChild = GetAt(i))
            pChild->RenderEffects(pStack);
}

bool CBorderDo::HitTest(const CPoint& point, int tolerance) const
{
    return CBaseDo::HitTest(point, tolerance);
}

void CBorderDo::CalcBounds()
{
    // Twice the width, so the bounds reach one width beyond the outer frame. Kinds 0 and 1 are
    // this box; kind 2 also takes in the output of the effects.
    const CRect box = MappedBorderBox(InflatedBy(m_inset, 2 * m_width), m_borderTransform);
    SetCachedBounds(0, box);
    SetCachedBounds(1, box);
    CRect kind2 = box;
    const CRect effects = GetEffectsHolder()->GetOutputRect(box);
    if (!effects.IsRectEmpty())
        kind2.UnionRect(box, effects);
    SetCachedBounds(2, kind2);
}

void CBorderDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 13);
    CContainerDo::Serialize(ar);
    QCFF::SerializeAsDWord(ar, m_width);
    // The order of reads and writes is the file format. Before schema 12 the wizard option took a
    // DWORD, so reading it as a bool there would shift everything after it.
    if (schema >= 12)
        QCFF::SerializeAsBool(ar, m_wizardOption);
    else
        QCFF::SerializeAsDWord(ar, m_wizardOption);
    QCFF::Serialize(ar, static_cast<RECT&>(m_inset));
    for (CBaseDoPtr* pieces : { m_corners, m_edges }) {
        for (int i = 0; i < PieceCount; ++i) {
            if (ar.IsStoring()) {
                ar.WriteObject(pieces[i].Get());
                continue;
            }
            CBaseDo* pPiece = nullptr;
            ar >> pPiece;
            // The smart pointer takes the piece before it is checked, and the slot receives it
            // only after the check.
            CBaseDoPtr held = pPiece;
            CheckLoadedPart(ar, pPiece, this);
            pieces[i] = held;
        }
    }
    // Records before schema 13 hold the older transform and give width and rectangle in twips.
    // Both were read above as they stood and are converted here, only when loading; the name and
    // flags follow in every schema.
    if (schema >= 13) {
        QCFF::Serialize(ar, static_cast<CObject&>(m_borderTransform));
    } else if (ar.IsLoading()) {
        ReadOldTransform(ar, &m_borderTransform, 1);
        m_width = TwipsToDocUnits(m_width);
        m_inset = TwipsToDocUnits(m_inset);
    }
    QCFF::Serialize(ar, m_designName);
    QCFF::Serialize(ar, m_styleFlags);
    if (ar.IsLoading())
        InvalidateAll();
}
