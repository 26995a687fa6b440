#include "model/objects/text/ArtTextDo.h"

#include "model/effects/DoFX.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/objects/text/TextRuns.h"
#include "model/tables/legacy/ConvertOldRichText.h"
#include "model/tables/legacy/ReadOldTransform.h"
#include "model/tables/oldstyles/RichText.h"

#include "Vectrine/TextRes.h"

#include <Common/Cmd.h>
#include <Common/FF.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <Story/Column.h>
#include <Story/Layout.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

IMPLEMENT_SERIAL(CArtTextDo, CFilledDo, 10)

namespace {

constexpr int kArtTextSchema = 15;

} // namespace

CArtTextDo::CArtTextDo()
{
    CTextAtt* pFrame = new CTextAtt(true);
    SetTextAtt(pFrame);
}

CArtTextDo::~CArtTextDo() = default;

void CArtTextDo::SetTextAtt(CTextAtt* pTextAtt)
{
    CFilledDo::SetTextAtt(pTextAtt);
    if (pTextAtt)
        pTextAtt->MakeSingleFrame();
}

CString CArtTextDo::GetTypeName() const
{
    static const CString name = [] {
        CString s;
        if (!s.LoadString(IDS_TEXT_ARTTEXT_NAME))
            s = L"Free Text";
        return s;
    }();
    return name;
}

int CArtTextDo::GetContextId() const
{
    return IDS_TEXT_ARTTEXT_CONTEXT;
}

void CArtTextDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->AddOutline(curves);
}

void CArtTextDo::ConvertToCurves(CBaseDoVector& curves) const
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    pFrame->Compose();
    CTextRunCurvesGetter getter(curves, pFrame->GetTransform(), *this, false);
    CPlainTextRunEnumerator enumerator(getter);
    for (int c = 0; c < pFrame->GetLayout()->GetColumnCount(); ++c)
        enumerator.VisitColumn(*pFrame->GetColumn(c));
}

bool CArtTextDo::IsDegenerate() const
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return true;
    // A drawing asks this first: the first line's record, which the drawing
    // reads next, is fetched beside the paragraph the answer reads.
    pFrame->PrefetchForRender(3);
    return pFrame->IsBlank();
}

const Q2DLtGeneral& CArtTextDo::GetTransform() const
{
    CTextAtt* pFrame = GetTextAtt();
    return pFrame ? pFrame->GetTransform() : CFilledDo::GetTransform();
}

CRect CArtTextDo::GetLocalBox(bool) const
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return CRect(0, 0, 0, 0);
    pFrame->Compose();
    return pFrame->GetColumnRect();
}

CPoint CArtTextDo::GetAnchorPoint() const
{
    CTextAtt* pFrame = GetTextAtt();
    return pFrame ? pFrame->GetBaselinePoint() : CPoint(0, 0);
}

bool CArtTextDo::HasStoryPermission(int type) const
{
    if (type == 0 || type == 1)
        return false;
    if (type == 4)
        return !Has3dEffects();
    return true;
}

void CArtTextDo::SetBounds(const CRect& rect)
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->SetColumnRect(rect, Q2DLtGeneral());
    InvalidateAll();
}

void CArtTextDo::PrefetchHeld(int step) const
{
    CFilledDo::PrefetchHeld(step);
    // A text's story and layout lie a few pointers from the object, each
    // its own block: the drawing of a crowd of short texts waits on them
    // more than it draws.
    if (const CTextAtt* pFrame = GetTextAtt())
        pFrame->PrefetchForRender(step);
}

void CArtTextDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pStack || !pFrame || !IsVisibleIn(pStack) || IsEmpty())
        return;
    pFrame->Compose();
    // The transparency is laid in column coordinates, as the runs draw there;
    // none (the usual) lets everything show wherever it lies.
    const QuarnGDI::CFill* pTransparency = &GetTransparency();
    std::unique_ptr<QuarnGDI::CFill> placed;
    if (!pTransparency->IsNone()) {
        placed.reset(pTransparency->Clone());
        if (pFrame->GetTransform().HasInverse())
            placed->Transform(pFrame->GetTransform().GetInverse());
        pTransparency = placed.get();
    }
    QuarnGDI::CBrushSession brush(pStack, &GetFill(false, false), pTransparency);
    QuarnGDI::CPenSession pen(pStack, &GetLineFill(), pTransparency, std::as_const(*this).GetLineStyle());
    CPlainTextRenderer renderer(pStack, pFrame->GetTransform());
    renderer.VisitColumn(*pFrame->GetColumn(0));
}

void CArtTextDo::Transform(const Q2DLtGeneral& t)
{
    const MovedBounds moved = BoundsBeforeMove(t);
    CFilledDo::Transform(t);
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->Transform(t);
    InvalidateAll();
    KeepBoundsMoved(moved);
}

bool CArtTextDo::BoundsFollowMove(const CSize&) const
{
    // The column's boxes placed by a whole move are moved exactly; a line
    // would be worked out from the glyphs' outlines.
    const CTextAtt* pFrame = GetTextAtt();
    const QuarnGDI::CLineStyle* pLine = GetLineStyle();
    return GetRuntimeClass() == RUNTIME_CLASS(CArtTextDo) && pFrame != nullptr && IsWholeMove(pFrame->GetTransform()) &&
           (pLine == nullptr || pLine->IsNone()) && HasBoundsOfItsOutlineOnly();
}

bool CArtTextDo::SavePlacement(std::vector<double>& placement) const
{
    CTextAtt* pFrame = GetTextAtt();
    // A move of a text whose fills keep a place moves them too.
    if (GetRuntimeClass() != RUNTIME_CLASS(CArtTextDo) || pFrame == nullptr || pFrame->HasFillsToTransform() ||
        !SaveFilledPlacement(placement))
        return false;
    const Q2DLtGeneral& f = pFrame->GetTransform();
    placement.insert(placement.end(), { f.GetM11(), f.GetM12(), f.GetM13(), f.GetM21(), f.GetM22(), f.GetM23() });
    return true;
}

void CArtTextDo::RestorePlacement(const double*& from)
{
    RestoreFilledPlacement(from);
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->RestoreTransform(Q2DLtGeneral(from[0], from[1], from[2], from[3], from[4], from[5]));
    from += 6;
    InvalidateAll();
}

void CArtTextDo::TransformEffects(const Q2DLtGeneral& t)
{
    CFilledDo::TransformEffects(t);
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->TransformFills(t);
}

void CArtTextDo::GetCurves(Q2DPolyPolyCurve* pCurves) const
{
    if (CTextAtt* pFrame = GetTextAtt(); pFrame && pCurves)
        pFrame->AddTextOutline(*pCurves);
}

void CArtTextDo::GetOutlineNear(Q2DOutline* pOutline, int precision, const CRect& around) const
{
    CTextAtt* pFrame = GetTextAtt();
    if (pOutline == nullptr || pFrame == nullptr)
        return;
    // As GetOutline, of the glyphs near the rectangle only: one pass over
    // the runs, which outlines a glyph only where its box meets the
    // rectangle. (Looking at all the glyphs' boxes first, in a pass of its
    // own, cost more than it saved: a click over a crowd of texts meets most
    // of them once.)
    Q2DPolyPolyCurve curves;
    pFrame->AddTextOutline(curves, &around);
    curves.ExpandAdaptive(*pOutline, precision);
}

bool CArtTextDo::IsEmpty() const
{
    CTextAtt* pFrame = GetTextAtt();
    return !pFrame || pFrame->IsEmpty();
}

void CArtTextDo::SetText(const CString& text)
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->SetText(text);
    InvalidateAll();
}

void CArtTextDo::MoveOriginTo(int x, int y)
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    CPoint origin = pFrame->GetOrigin();
    pFrame->GetTransform().ApplyTo(origin);
    Transform(Q2DLtGeneral(1, 0, x - origin.x, 0, 1, y - origin.y));
}

void CArtTextDo::SetVAlign(int align)
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->SetVAlign(align);
}

void CArtTextDo::ApplyCommand(QCCmd* pCmd)
{
    Kernel::CPtr<QCCmd> hold(pCmd);
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->ApplyCommand(pCmd);
    InvalidateAll();
}

void CArtTextDo::ApplyParaDelta(Story::CParaAttsDelta* pDelta)
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->ApplyParaDelta(pDelta);
    InvalidateAll();
}

void CArtTextDo::ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta)
{
    if (CTextAtt* pFrame = GetTextAtt())
        pFrame->ApplyGlyphDelta(pDelta);
    InvalidateAll();
}

void CArtTextDo::CalcBounds()
{
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame) {
        for (int kind = 0; kind < 3; ++kind)
            SetCachedBounds(kind, CRect(0, 0, 0, 0));
        return;
    }
    pFrame->Compose();
    CRect kind0 = pFrame->GetColumnRect();
    pFrame->GetTransform().ApplyToMaxRect(kind0);
    SetCachedBounds(0, kind0);
    CRect kind1 = kind0;
    const CRect text = pFrame->GetBBox();
    if (!text.IsRectEmpty())
        kind1.UnionRect(kind1, text);
    const QuarnGDI::CLineStyle* pLineStyle = std::as_const(*this).GetLineStyle();
    if (pLineStyle && !pLineStyle->IsNone()) {
        Q2DOutline outline;
        GetOutline(&outline, 1);
        if (!outline.IsEmpty())
            kind1.UnionRect(kind1, pLineStyle->GetBBox(outline));
    }
    SetCachedBounds(1, kind1);
    CRect kind2 = kind1;
    const CRect effects = GetEffectsHolder() ? GetEffectsHolder()->GetOutputRect(kind1) : CRect(0, 0, 0, 0);
    if (!effects.IsRectEmpty())
        kind2.UnionRect(kind2, effects);
    SetCachedBounds(2, kind2);
}

void CArtTextDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 2, kArtTextSchema);
    CFilledDo::Serialize(ar);
    if (schema >= kArtTextSchema)
        return;
    // Older files: the older generation's rich text (or none, when the text
    // came through the document's story), its rectangle and transform. Any
    // other object is of a class this program does not know and fails the load.
    std::unique_ptr<CKRichText> pRich;
    if (CObject* pOld = ar.ReadObject(nullptr)) {
        // Only an object read for this record is ours to free; one the data
        // names again belongs to its first holder.
        if (!ar.IsUnsharedRead(pOld))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        pRich.reset(dynamic_cast<CKRichText*>(pOld));
        if (!pRich) {
            delete pOld;
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        }
    }
    RECT rect { 0, 0, 0, 0 };
    // A frame wider or taller than the coordinates can measure is damage.
    auto readRect = [&ar, &rect] {
        QCFF::Serialize(ar, rect);
        if (std::llabs(static_cast<long long>(rect.right) - rect.left) > INT_MAX ||
            std::llabs(static_cast<long long>(rect.bottom) - rect.top) > INT_MAX)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    };
    if (schema <= 13)
        readRect();
    Q2DLtGeneral transform;
    ReadOldTransform(ar, &transform, 1);
    if (schema == 2 || (schema >= 11 && schema <= 13))
        readRect();
    CTextAtt* pFrame = GetTextAtt();
    if (!pFrame)
        return;
    // The rich text flows in the rectangle read last, in 1/1440 inch.
    if (pRich)
        ConvertOldRichText(*pFrame, *pRich, schema <= 13 ? CRect(rect) : CRect(0, 0, 1, 1));
    else if (schema <= 13)
        pFrame->SetColumnRect(CRect(rect), Q2DLtGeneral());
    pFrame->Transform(transform);
    SetFill(GetFill(false, false), true, false);
}
