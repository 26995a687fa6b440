// Q2DQuickShape: a parametric shape of the QuickShapes library, a kind (its
// index in the library) and the kind's integer parameters, whose outline is
// made for any rectangle. Serialisable as an MFC object ("Q2DQuickShape").
#pragma once
#include <afxtempl.h>
#include <atltypes.h>
#include "Q2DQuickShapeParam.h"

class Q2DPolyCurve;

class Q2DQuickShape : public CObject {
    DECLARE_SERIAL(Q2DQuickShape)
public:
    // The rectangle, with no rounding.
    Q2DQuickShape();
    Q2DQuickShape(const Q2DQuickShape &o) : CObject(), m_kind(o.m_kind) { m_params.Copy(o.m_params); }
    Q2DQuickShape &operator=(const Q2DQuickShape &o);
    Q2DQuickShape *Clone() const { return new Q2DQuickShape(*this); }

    int GetKind() const { return m_kind; }
    bool IsSameKind(const Q2DQuickShape &o) const { return m_kind == o.m_kind; }
    INT_PTR GetParamCount() const { return m_params.GetSize(); }
    const Q2DQuickShapeParam &GetParam(INT_PTR i) const { return m_params[i]; }
    Q2DQuickShapeParam &GetParam(INT_PTR i) { return m_params[i]; }
    // Same kind and every parameter equal.
    bool operator==(const Q2DQuickShape &o) const;

    // The closed outline that fills the rectangle, added to out.
    void GetOutline(const CRect &rect, Q2DPolyCurve &out) const;

    // Own schema first, then the kind and the parameter values. A kind the
    // library does not hold, or a count not the kind's, raises the archive's
    // exception.
    void Serialize(CArchive &ar) override;

private:
    friend class Q2DQuickShapesLibrary;
    Q2DQuickShape(int kind, const CArray<Q2DQuickShapeParam> &params) : m_kind(kind) { m_params.Copy(params); }

    int m_kind { 0 };
    CArray<Q2DQuickShapeParam> m_params;
};
