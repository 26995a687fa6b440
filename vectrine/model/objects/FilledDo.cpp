#include "model/objects/FilledDo.h"

#include "model/effects/Do3dEffects.h"
#include "model/effects/DoFX.h"
#include "model/objects/DoRect.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/tables/legacy/ConvertEvaluatorFills.h"
#include "model/tables/legacy/ConvertOldFills.h"
#include "model/tables/legacy/ConvertOldLines.h"

#include <Common/FF.h>
#include <Q2DGeometry.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

IMPLEMENT_DYNAMIC(CFilledDo, CBaseDo)

namespace {

// An attribute read from the archive for this owner: itself the first time,
// a copy when a damaged archive hands the same object out again. Null and
// the wrong class are refused.
template <class T>
std::unique_ptr<T> ReadOwnedAttribute(CArchive& ar)
{
    CObject* pObject = ar.ReadObject(T::GetThisClass());
    T* p = static_cast<T*>(pObject);
    if (p == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    return std::unique_ptr<T>(p->AdoptFromArchive() ? p : static_cast<T*>(p->Clone()));
}

// Plain values exactly as the shared copies are, to the sign of a zero: a
// value that gives way to the shared copy writes the same bytes.
bool IsPlainFill(const QuarnGDI::CFill& fill)
{
    using QuarnGDI::CFillSolid;
    if (fill.GetRuntimeClass() != RUNTIME_CLASS(CFillSolid) || fill.GetControlCount() != 0)
        return false;
    const QuarnGDI::CColour* pColour = static_cast<const QuarnGDI::CFillSolid&>(fill).GetColour();
    return fill == CSharedAttribute<QuarnGDI::CFill, QuarnGDI::CFillSolid, CSharedFills>::Shared() && pColour != nullptr && !std::signbit(pColour->GetTint());
}

bool IsPlainTransparency(const QuarnGDI::CFill& fill)
{
    using QuarnGDI::CTransparencyNone;
    return fill.GetRuntimeClass() == RUNTIME_CLASS(CTransparencyNone) && fill.GetControlCount() == 0 &&
           fill.GetShade() == 0;
}

bool IsPlainLineStyle(const QuarnGDI::CLineStyle& style)
{
    using QuarnGDI::CLineStyleNone;
    return style.GetRuntimeClass() == RUNTIME_CLASS(CLineStyleNone) &&
           style == CSharedAttribute<QuarnGDI::CLineStyle, QuarnGDI::CLineStyleNone>::Shared() && !std::signbit(style.GetWidth()) &&
           !std::signbit(style.GetMiterLimit());
}

int AdjustedShade(int shade, int percent)
{
    return shade + MulDiv(100 - shade, percent, 100);
}

int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

// A new object has the plain attributes every such object shares.
CFilledDo::CFilledDo() = default;

CFilledDo::~CFilledDo()
{
    if (m_textAtt)
        m_textAtt->SetOwner(nullptr);
}

const QuarnGDI::CFill& CFilledDo::GetFill(bool text, bool selectionOnly) const
{
    // Text frames keep the fills of their runs.
    if (m_textAtt && (text || IsText()))
        if (const QuarnGDI::CFill* pFill = m_textAtt->GetFill(selectionOnly))
            return *pFill;
    return *m_pFill;
}

CTextAtt* CFilledDo::GetTextAtt() const
{
    return m_textAtt;
}

void CFilledDo::SetTextAtt(CTextAtt* pTextAtt)
{
    if (m_textAtt == pTextAtt)
        return;
    if (m_textAtt)
        m_textAtt->SetOwner(nullptr);
    m_textAtt = pTextAtt;
    if (m_textAtt)
        m_textAtt->SetOwner(this);
    InvalidateAll();
}

void CFilledDo::SetDocumentRoot(Story::CRoot* pRoot)
{
    if (m_textAtt)
        m_textAtt->SetRoot(pRoot);
}

void CFilledDo::CopyAttributes(const CFilledDo* pFrom)
{
    if (pFrom == nullptr || pFrom == this)
        return;
    m_olderFile = pFrom->m_olderFile;
    SetLineStyle(*pFrom->m_pLineStyle, QuarnGDI::CLineStyle::MaskAll);
    SetLineFill(*pFrom->m_pLineFill);
    SetFill(pFrom->GetFill(false, true), false, true);
    SetTransparency(*pFrom->m_pTransparency);
    SetEffects(pFrom->GetEffectsHolder());
    Copy3dEffectsFrom(pFrom);
}

void CFilledDo::SharePlainAttributes()
{
    m_pLineStyle.ShareIfPlain(IsPlainLineStyle);
    m_pLineFill.ShareIfPlain(IsPlainFill);
    m_pFill.ShareIfPlain(IsPlainFill);
    m_pTransparency.ShareIfPlain(IsPlainTransparency);
}

void CFilledDo::GetOutline(Q2DOutline* pOutline, int precision) const
{
    if (pOutline == nullptr)
        return;
    Q2DPolyPolyCurve curves;
    GetCurves(&curves);
    curves.ExpandAdaptive(*pOutline, precision);
}

void CFilledDo::SyncLinkedAttributes(bool)
{
    // Linked pairs are a shared-bitmap fill with its own transparency; other
    // fills break the link.
    m_linked = 0;
    Feed3dEffects();
    InvalidateRendering();
}

void CFilledDo::Feed3dEffects()
{
    if (!m_p3d || !m_p3d->IsPresent())
        return;
    m_p3d->SetFill(*m_pFill);
    m_p3d->SetTransparency(m_pTransparency.get());
}

void CFilledDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    Q2DPolyPolyCurve own;
    GetCurves(&own);
    INT_PTR subCurves = 0;
    for (INT_PTR i = 0; i < own.GetSize(); ++i)
        subCurves += own.GetAt(i)->GetSize();
    if (subCurves > GetWireBoxLimit())
        curves.AddRect(GetBoundsRect(0));
    else
        curves.AppendPilfer(own);
}

void CFilledDo::ConvertToCurves(CBaseDoVector& curves) const
{
    Q2DPolyPolyCurve own;
    GetCurves(&own);
    for (INT_PTR i = 0; i < own.GetSize(); ++i) {
        const Q2DPolyCurve* pCurves = own.GetAt(i);
        for (INT_PTR j = 0; j < pCurves->GetSize(); ++j) {
            CBaseDoPtr curve = new CPolyCurveDo(*pCurves->GetAt(j));
            static_cast<CPolyCurveDo*>(curve.Get())->CopyAttributes(this);
            curves.push_back(curve);
        }
    }
}

bool CFilledDo::HasStoryPermission(int type) const
{
    // Without a text frame only a new frame (type 0) is allowed.
    return type == 0 ? !m_textAtt : m_textAtt != nullptr;
}

bool CFilledDo::Supports3dEffects() const
{
    Q2DPolyPolyCurve own;
    GetCurves(&own);
    for (INT_PTR i = 0; i < own.GetSize(); ++i) {
        const Q2DPolyCurve* pCurves = own.GetAt(i);
        for (INT_PTR j = 0; j < pCurves->GetSize(); ++j)
            if (!pCurves->GetAt(j)->IsClosed())
                return false;
    }
    return true;
}

// Most objects never have a 3-D effect: until one is asked for to be
// changed, the object reads as having the absent effect every object shares.
const CDo3dBaseEffects& CFilledDo::Effect3d() const
{
    static const CDo3dEffects absent;
    return m_p3d ? *m_p3d : absent;
}

CDo3dBaseEffects* CFilledDo::Get3dEffects()
{
    if (!m_p3d)
        m_p3d = std::make_unique<CDo3dEffects>();
    return m_p3d.get();
}

const CDo3dBaseEffects* CFilledDo::Get3dEffects() const
{
    return &Effect3d();
}

void CFilledDo::Set3dEffectsEnabled(bool on)
{
    if (Effect3d().IsPresent() == on)
        return;
    Get3dEffects()->SetOn(on);
    InvalidateCaches();
    if (on)
        SyncLinkedAttributes(false);
}

void CFilledDo::Copy3dEffectsFrom(const CBaseDo* pOther)
{
    const CDo3dBaseEffects* pOther3d = pOther != nullptr ? pOther->Get3dEffects() : nullptr;
    if (pOther3d == nullptr || !pOther3d->IsPresent()) {
        Set3dEffectsEnabled(false);
        return;
    }
    Set3dEffectsEnabled(true);
    CDo3dBaseEffects* p3d = Get3dEffects();
    p3d->CopyFrom(*pOther3d);
    p3d->CopyApplet(*pOther3d);
    p3d->SetEnabled(pOther3d->IsEnabled());
    InvalidateCaches();
}

CBaseDo* CFilledDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CBaseDo::CopyFrom(other);
    const CFilledDo* pOther = dynamic_cast<const CFilledDo*>(&other);
    if (pOther == nullptr)
        return this;
    m_pLineStyle.CopyFrom(pOther->m_pLineStyle);
    m_pLineFill.CopyFrom(pOther->m_pLineFill);
    m_pFill.CopyFrom(pOther->m_pFill);
    m_pTransparency.CopyFrom(pOther->m_pTransparency);
    m_linked = pOther->m_linked;
    m_olderFile = pOther->m_olderFile;
    if (m_p3d || pOther->m_p3d) {
        CDo3dBaseEffects* p3d = Get3dEffects();
        p3d->CopyFrom(pOther->Effect3d());
        p3d->CopyApplet(pOther->Effect3d());
        p3d->SetEnabled(pOther->Effect3d().IsEnabled());
    }
    SetTextAtt(pOther->m_textAtt ? new CTextAtt(*pOther->m_textAtt) : nullptr);
    SyncLinkedAttributes(false);
    InvalidateCaches();
    return this;
}

bool CFilledDo::SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask)
{
    m_pLineStyle.reset(QuarnGDI::CLineStyle::SetMasked(m_pLineStyle.get(), style, mask));
    m_pLineStyle.ShareIfPlain(IsPlainLineStyle);
    InvalidateCaches();
    return m_pLineStyle->IsNone();
}

void CFilledDo::SetLineFill(const QuarnGDI::CFill& fill)
{
    m_pLineFill.Set(fill, IsPlainFill);
    InvalidateRendering();
}

void CFilledDo::SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly)
{
    // Text fills belong to the text frame's runs.
    if (text || IsText()) {
        if (m_textAtt) {
            m_textAtt->SetFill(fill, selectionOnly);
            InvalidateAll();
        }
        return;
    }
    if (&fill == m_pFill.get())
        return;
    m_pFill.Set(fill, IsPlainFill);
    SyncLinkedAttributes(false);
}

void CFilledDo::SetTransparency(const QuarnGDI::CFill& transparency)
{
    if (&transparency == m_pTransparency.get())
        return;
    m_pTransparency.Set(transparency, IsPlainTransparency);
    SyncLinkedAttributes(true);
}

void CFilledDo::SetShade(int shade)
{
    m_pFill.Edit([shade](QuarnGDI::CFill& fill) { fill.SetShade(shade); });
    m_pLineFill.Edit([shade](QuarnGDI::CFill& fill) { fill.SetShade(shade); });
    if (m_textAtt)
        m_textAtt->SetShade(shade, false);
    SyncLinkedAttributes(false);
}

void CFilledDo::AdjustShade(int percent)
{
    const auto adjust = [percent](QuarnGDI::CFill& fill) { fill.SetShade(AdjustedShade(fill.GetShade(), percent)); };
    m_pFill.Edit(adjust);
    m_pLineFill.Edit(adjust);
    if (m_textAtt)
        m_textAtt->AdjustShade(percent, false);
    SyncLinkedAttributes(false);
}

void CFilledDo::SetFillShade(int shade, bool text, bool selectionOnly)
{
    if (text || IsText()) {
        if (m_textAtt) {
            m_textAtt->SetShade(shade, selectionOnly);
            InvalidateAll();
        }
        return;
    }
    m_pFill.Edit([shade](QuarnGDI::CFill& fill) { fill.SetShade(shade); });
    SyncLinkedAttributes(false);
}

void CFilledDo::SetLineShade(int shade)
{
    m_pLineFill.Edit([shade](QuarnGDI::CFill& fill) { fill.SetShade(shade); });
    SyncLinkedAttributes(false);
}

void CFilledDo::SetTextAttributes(const CTextAtt& attributes, int mask)
{
    // Passed to the text frame; an object without one has nothing to change.
    if (m_textAtt) {
        m_textAtt->ApplySettings(attributes.GetSettings(), mask);
        InvalidateAll();
    }
}

void CFilledDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || !IsVisibleIn(pStack))
        return;
    QuarnGDI::CBrushSession brush(pStack, &GetFill(false, true), m_pTransparency.get());
    QuarnGDI::CPenSession pen(pStack, m_pLineFill.get(), m_pTransparency.get(), m_pLineStyle.get());
    // A pixel's worth of closed curves is drawn from its box: no outline is
    // made or kept for it.
    if (const double share = GetShareOfBox();
        share >= 0 && !Effect3d().IsPresent() && pStack->DrawTinyShape(GetBoundsRect(0), share))
        return;
    if (pStack->DrawCachedCurves(m_curveCache))
        return;
    Q2DPolyPolyCurve curves;
    GetCurves(&curves);
    pStack->DrawPolyPolyCurve(curves, m_curveCache);
}

void CFilledDo::PrefetchHeld(int step) const
{
    if (step == 1) {
        CBaseDo::PrefetchHeld(step);
        // The attributes a drawing reads, most shared with other objects.
        __builtin_prefetch(m_pFill.get());
        __builtin_prefetch(m_pLineFill.get());
        __builtin_prefetch(m_pLineStyle.get());
        __builtin_prefetch(m_pTransparency.get());
        return;
    }
    // A plain colour's value, behind its fill.
    for (const QuarnGDI::CFill* pFill : { m_pFill.get(), m_pLineFill.get() })
        if (pFill != nullptr && typeid(*pFill) == typeid(QuarnGDI::CFillSolid))
            __builtin_prefetch(static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour());
}

bool CFilledDo::HitTest(const CPoint& point, int tolerance) const
{
    if (!DoRect::ContainsGrown(GetBoundsRect(2), point, tolerance))
        return false;
    if (Effect3d().IsPresent())
        return true;
    const auto* pStroke = dynamic_cast<const QuarnGDI::CLineStyleStroke*>(m_pLineStyle.get());
    // In doubles: a stored width may be any size.
    const double d = m_pLineStyle->IsNone() || pStroke != nullptr
        ? 0.0
        : std::max(static_cast<double>(tolerance), std::floor(m_pLineStyle->GetEffectiveWidth() + 0.5));
    // Only the outline near the point matters: a piece that holds the point,
    // or passes within d of it, has its box within d of it.
    const double reach = std::min(std::max(d, 0.0) + 2.0, 1.0e9);
    const auto clamp = [](double v) { return static_cast<LONG>(std::clamp(v, double(INT_MIN), double(INT_MAX))); };
    const CRect around(clamp(point.x - reach), clamp(point.y - reach), clamp(point.x + reach), clamp(point.y + reach));
    Q2DOutline outline;
    GetOutlineNear(&outline, RoundHalfUp(tolerance / 2.0), around);
    if (!m_pFill->IsNone())
        for (INT_PTR i = 0; i < outline.GetSize(); ++i)
            if (outline.IsClosed(i) && Q2DGeometry::IsPointInRegion(point, *outline.GetAt(i)))
                return true;
    if (m_pLineStyle->IsNone())
        return false;
    if (pStroke != nullptr) {
        Q2DPolyPolyCurve curves;
        GetCurves(&curves);
        for (INT_PTR i = 0; i < curves.GetSize(); ++i)
            if (pStroke->HitTest(*curves.GetAt(i), point, tolerance))
                return true;
        return false;
    }
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        if (Q2DGeometry::IsPointNearRegion(point, *outline.GetAt(i), d, outline.IsClosed(i)))
            return true;
    return false;
}

bool CFilledDo::SaveFilledPlacement(std::vector<double>& placement) const
{
    return HasPlacelessAttributes() && SaveBasePlacement(placement);
}

bool CFilledDo::HasBoundsOfItsOutlineOnly() const
{
    return !(m_p3d && m_p3d->IsPresent()) && !HasLayerEffects();
}

bool CFilledDo::HasPlacelessAttributes() const
{
    using QuarnGDI::CFillNone;
    using QuarnGDI::CFillSolid;
    using QuarnGDI::CLineStyle;
    using QuarnGDI::CLineStyleNone;
    using QuarnGDI::CTransparencyNone;
    // Plain colours and lines keep no place: a move leaves them as they are.
    const auto placeless = [](const QuarnGDI::CFill& fill) {
        const CRuntimeClass* pClass = fill.GetRuntimeClass();
        return fill.GetControlCount() == 0 && (pClass == RUNTIME_CLASS(CFillSolid) ||
                                               pClass == RUNTIME_CLASS(CFillNone) ||
                                               pClass == RUNTIME_CLASS(CTransparencyNone));
    };
    const CRuntimeClass* pLine = m_pLineStyle->GetRuntimeClass();
    if (m_linked != 0 || (m_p3d && m_p3d->IsPresent()) || !placeless(*m_pFill) || !placeless(*m_pLineFill) ||
        !placeless(*m_pTransparency) || (pLine != RUNTIME_CLASS(CLineStyle) && pLine != RUNTIME_CLASS(CLineStyleNone)))
        return false;
    return true;
}

void CFilledDo::RestoreFilledPlacement(const double*& from)
{
    RestoreBasePlacement(from);
    InvalidateRendering();
}

void CFilledDo::AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor)
{
    CBaseDo::AcceptAttributeVisitor(visitor);
    // A visitor that changes a colour changes this object's own copy.
    const auto visitFill = [&visitor](QuarnGDI::CFill& fill) { fill.Accept(visitor); };
    m_pFill.Edit(visitFill);
    m_pLineFill.Edit(visitFill);
    m_pTransparency.Edit(visitFill);
    m_pLineStyle.Edit([&visitor](QuarnGDI::CLineStyle& style) { style.Accept(visitor); });
}

void CFilledDo::TransformAttributes(const Q2DLtGeneral& t)
{
    // A plain colour or transparency has no control points a transform
    // moves: the shared copies stay shared.
    const auto transformFill = [&t](QuarnGDI::CFill& fill) { fill.Transform(t); };
    if (!m_pFill.IsShared())
        m_pFill.Edit(transformFill);
    if (!m_pLineFill.IsShared())
        m_pLineFill.Edit(transformFill);
    if (!m_pTransparency.IsShared())
        m_pTransparency.Edit(transformFill);
    m_pLineStyle.Edit([&t](QuarnGDI::CLineStyle& style) { style.Transform(t); });
    SyncLinkedAttributes(false);
}

void CFilledDo::Transform(const Q2DLtGeneral& t)
{
    CBaseDo::Transform(t);
    TransformAttributes(t);
}

void CFilledDo::TransformEffects(const Q2DLtGeneral& t)
{
    CBaseDo::TransformEffects(t);
    TransformAttributes(t);
}

void CFilledDo::OnColourSchemeChanged()
{
    InvalidateRendering();
}

void CFilledDo::InvalidateCaches()
{
    CBaseDo::InvalidateCaches();
    m_curveCache.Clear();
}

void CFilledDo::InvalidateRendering()
{
    CBaseDo::InvalidateRendering();
    m_curveCache.Clear();
}

void CFilledDo::PrefetchForBounds(int step) const
{
    CBaseDo::PrefetchForBounds(step);
    if (step == 1) {
        __builtin_prefetch(m_pLineStyle.get());
        __builtin_prefetch(m_p3d.get());
    }
}

void CFilledDo::CalcBounds()
{
    // The outline's box, without the outline where the kind can say it.
    CRect kind0;
    if (!GetOutlineBBox(1, kind0)) {
        Q2DOutline outline;
        GetOutline(&outline, 1);
        kind0 = outline.IsEmpty() ? CRect(0, 0, 0, 0) : outline.GetBBox();
    }
    SetCachedBounds(0, kind0);
    // A line grows the outline's box (an empty outline's box is (0, 0, 0, 0)).
    CRect kind1 = m_pLineStyle->IsNone() ? kind0 : m_pLineStyle->GetBBox(kind0);
    kind1.UnionRect(kind1, kind0);
    if (kind1.IsRectEmpty())
        kind1 = kind0;
    SetCachedBounds(1, kind1);
    // The 3-D effect is made from the outline just measured.
    if (m_p3d && m_p3d->IsPresent()) {
        Q2DPolyPolyCurve curves;
        GetCurves(&curves);
        m_p3d->SetOutline(curves, kind0);
    }
    CRect box3d;
    CRect effects;
    if (Effect3d().GetBoundingBox(true, box3d))
        effects = HasLayerEffects() ? GetEffectsHolder()->GetOutputRect(box3d) : box3d;
    else
        effects = GetEffectsHolder()->GetOutputRect(kind1);
    CRect kind2 = kind1;
    if (!effects.IsRectEmpty())
        kind2.UnionRect(kind1, effects);
    SetCachedBounds(2, kind2);
}

void CFilledDo::SerializeOlderAttributes(CArchive& ar, int schema)
{
    // The older styles' records, converted into current attributes.
    std::unique_ptr<QuarnGDI::CLineStyle> lineStyle;
    std::unique_ptr<QuarnGDI::CFill> lineFill, fill, transparency;
    ReadOldLineStyle(ar, lineStyle, lineFill);
    m_olderFile = schema < 12 ? 1 : 0;
    if (schema >= 12) {
        ReadOldFill(ar, fill);
        ReadOldTransparency(ar, transparency);
    } else {
        ReadOldFillStyle(ar, fill);
    }
    if (!fill)
        fill = std::make_unique<QuarnGDI::CFillNone>();
    m_pLineStyle.reset(std::move(lineStyle));
    m_pLineFill.reset(std::move(lineFill));
    m_pFill.reset(std::move(fill));
    m_pTransparency.reset(std::move(transparency));
    SharePlainAttributes();
    if (schema >= 13)
        QCFF::SerializeAsDWord(ar, m_linked);
    if (schema >= 14 && schema <= 16) {
        // A fill and an object these versions kept and nothing reads.
        std::unique_ptr<QuarnGDI::CFill> unused;
        ReadOldFill(ar, unused);
        CObject* pObject = ar.ReadObject(nullptr);
        if (pObject != nullptr && ar.IsUnsharedRead(pObject))
            delete pObject;
    }
    if (schema == 15) {
        WORD unused = 0;
        ar >> unused;
    }
    InvalidateCaches();
}

void CFilledDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 22);
    CBaseDo::Serialize(ar);
    if (ar.IsLoading() && schema < 18) {
        SerializeOlderAttributes(ar, schema);
        return;
    }
    if (ar.IsStoring()) {
        // A shared plain attribute is written as the object's own, as any
        // other: the file does not tell them apart.
        m_pLineStyle.Write(ar);
        m_pLineFill.Write(ar);
        ar.WriteObject(m_textAtt.Get());
        m_pFill.Write(ar);
        m_pTransparency.Write(ar);
        QCFF::SerializeAsDWord(ar, m_linked);
        if (m_p3d) {
            m_p3d->Serialize(ar);
        } else {
            CDo3dEffects absent;
            absent.Serialize(ar);
        }
        return;
    }
    m_pLineStyle.reset(ReadOwnedAttribute<QuarnGDI::CLineStyle>(ar));
    m_pLineFill.reset(ReadOwnedAttribute<QuarnGDI::CFill>(ar));
    if (dynamic_cast<const QuarnGDI::CLineStyleStroke*>(m_pLineStyle.get()) != nullptr && m_pLineFill->IsNone() &&
        schema <= 21)
        m_pLineFill.reset(std::make_unique<QuarnGDI::CFillSolid>(RGB(255, 255, 255)));
    if (schema >= 21) {
        // The text frame, when the object has one; anything but a frame is damage.
        // Held at once: a frame refused here goes unless another object holds it.
        const Kernel::CPtr<CTextAtt> textAtt(static_cast<CTextAtt*>(ar.ReadObject(RUNTIME_CLASS(CTextAtt))));
        if (textAtt && textAtt->GetOwner() && textAtt->GetOwner() != this)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        SetTextAtt(textAtt);
    }
    m_olderFile = 0;
    m_pFill.reset(ReadOwnedAttribute<QuarnGDI::CFill>(ar));
    m_pTransparency.reset(ReadOwnedAttribute<QuarnGDI::CFill>(ar));
    SharePlainAttributes();
    QCFF::SerializeAsDWord(ar, m_linked);
    if (schema >= 20) {
        // An effect that is off with the parameters a new one has is held as
        // no effect at all: the object stays small and writes the same bytes.
        auto read = std::make_unique<CDo3dEffects>();
        read->Serialize(ar);
        if (read->IsPresent() || !(read->GetParameters() == Q3dApplet::Parameters()))
            m_p3d = std::move(read);
        else
            m_p3d.reset();
        SyncLinkedAttributes(false);
    }
    InvalidateCaches();
}
