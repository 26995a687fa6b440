// CFilledDo: the base of every object drawn as curves with a fill and a
// line: curves, combinations and the kinds built on them. It owns the four
// drawing attributes (fill, line fill, line style, transparency) and the
// object's 3-D effect, and gives outline, bounds, hit testing and drawing
// from one operation, GetCurves, that each kind supplies. An attribute that
// is its kind's plain value (black, no line, no transparency) is the one
// copy all such objects share until one changes it, and a fill or line fill
// of a plain solid colour is the copy of that colour objects share
// (CSharedAttribute, CSharedFills): an object's change never reaches another.
#pragma once

#include "model/objects/BaseDo.h"
#include "model/objects/SharedAttribute.h"
#include "model/objects/SharedFills.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

#include <memory>

class Q2DPolyPolyCurve;

class CFilledDo : public CBaseDo
{
    DECLARE_DYNAMIC(CFilledDo)
public:
    ~CFilledDo() override;

    void Serialize(CArchive& ar) override;

    // The fill (a text frame's when asked and the object has one).
    virtual const QuarnGDI::CFill& GetFill(bool text, bool selectionOnly) const;
    virtual const QuarnGDI::CFill& GetLineFill() const { return *m_pLineFill; }
    virtual const QuarnGDI::CFill& GetTransparency() const { return *m_pTransparency; }
    virtual bool IsCurveClosed() const = 0;
    // Where its drawing is closed curves only, filled and lined as such, the
    // part of its box (kind 0) the curves cover, 0 to 1, so that at the size
    // of a pixel it may be drawn from its box; negative where it is not.
    virtual double GetShareOfBox() const { return -1; }
    virtual bool IsTextLayoutCurrent() const { return false; }
    // Takes another object's line, fills, transparency, effects and 3-D effect.
    virtual void CopyAttributes(const CFilledDo* pFrom);
    virtual void GetOutline(Q2DOutline* pOutline, int precision) const;
    // The box of GetOutline's outline at the precision ((0, 0, 0, 0) for no
    // point), worked out without making it; false where only the outline
    // gives it.
    virtual bool GetOutlineBBox(int, CRect&) const { return false; }
    // The outline of the parts whose points may lie in the rectangle (a hit
    // test's neighbourhood): a part left out has no point there.
    virtual void GetOutlineNear(Q2DOutline* pOutline, int precision, const CRect&) const
    {
        GetOutline(pOutline, precision);
    }
    // The geometry as curves in document coordinates (appended).
    virtual void GetCurves(Q2DPolyPolyCurve* pCurves) const = 0;
    virtual void SyncLinkedAttributes(bool fromTransparency);
    // The text frame (taken over; null removes it).
    virtual void SetTextAtt(CTextAtt* pTextAtt);

    CTextAtt* GetTextAtt() const override;
    void SetDocumentRoot(Story::CRoot* pRoot) override;

    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsClosed() const override { return IsCurveClosed(); }
    bool HasLine() const override { return !m_pLineStyle->IsNone(); }
    bool HasStoryPermission(int type) const override;
    bool Supports3dEffects() const override;
    // The object's own style, made from the shared plain one first: what
    // the caller changes changes this object only.
    QuarnGDI::CLineStyle* GetLineStyle() override { return m_pLineStyle.Own(); }
    const QuarnGDI::CLineStyle* GetLineStyle() const override { return m_pLineStyle.get(); }
    CDo3dBaseEffects* Get3dEffects() override;
    const CDo3dBaseEffects* Get3dEffects() const override;
    void Set3dEffectsEnabled(bool on) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void SetLineFill(const QuarnGDI::CFill& fill) override;
    void SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly) override;
    void SetTransparency(const QuarnGDI::CFill& transparency) override;
    void SetShade(int shade) override;
    void AdjustShade(int percent) override;
    void SetFillShade(int shade, bool text, bool selectionOnly) override;
    void SetLineShade(int shade) override;
    void SetTextAttributes(const CTextAtt& attributes, int mask) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    bool HitTest(const CPoint& point, int tolerance) const override;
    void AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor) override;
    void Transform(const Q2DLtGeneral& t) override;
    void TransformEffects(const Q2DLtGeneral& t) override;
    void OnColourSchemeChanged() override;
    void InvalidateCaches() override;
    void InvalidateRendering() override;
    void PrefetchHeld(int step) const override;

    // Switches this object's 3-D effect as the other object's is.
    void Copy3dEffectsFrom(const CBaseDo* pOther);
    // Hands the 3-D effect, when on, the fill and transparency (CalcBounds
    // hands it the outline).
    void Feed3dEffects();
    bool IsLinked() const { return m_linked != 0; }
    bool IsOlderFile() const { return m_olderFile != 0; }

protected:
    CFilledDo();
    void CalcBounds() override;
    void PrefetchForBounds(int step) const override;
    // The base placement, when no fill, line or effect moves with the object.
    bool SaveFilledPlacement(std::vector<double>& placement) const;
    void RestoreFilledPlacement(const double*& from);
    // Whether no fill, line, link or 3-D effect changes with a move (plain
    // colours and lines).
    bool HasPlacelessAttributes() const;
    // Whether no 3-D or layer effect adds a box of its own to the bounds.
    bool HasBoundsOfItsOutlineOnly() const;

private:
    void TransformAttributes(const Q2DLtGeneral& t);
    // The line, fills and flags of records before schema 18, in the older
    // styles' forms.
    void SerializeOlderAttributes(CArchive& ar, int schema);
    // The 3-D effect, the shared absent one while the object has none of its own.
    const CDo3dBaseEffects& Effect3d() const;

    // Where an attribute read or set equals its kind's plain value exactly,
    // it gives way to the shared copy.
    void SharePlainAttributes();

    using CLineStyleAttribute = CSharedAttribute<QuarnGDI::CLineStyle, QuarnGDI::CLineStyleNone>;
    using CFillAttribute = CSharedAttribute<QuarnGDI::CFill, QuarnGDI::CFillSolid, CSharedFills>;
    using CTransparencyAttribute = CSharedAttribute<QuarnGDI::CFill, QuarnGDI::CTransparencyNone>;

    // The small values first, in the padding the base leaves.
    BYTE m_olderFile { 0 };
    int m_linked { 0 };
    std::unique_ptr<CDo3dEffects> m_p3d;  // made when first changed
    CLineStyleAttribute m_pLineStyle;
    CFillAttribute m_pFill;
    CFillAttribute m_pLineFill;
    CTransparencyAttribute m_pTransparency;
    Kernel::CPtr<CTextAtt> m_textAtt;
    // The curves' outlines as last drawn, dropped with the bounds.
    QuarnGDI::CCurveCache m_curveCache;
};
