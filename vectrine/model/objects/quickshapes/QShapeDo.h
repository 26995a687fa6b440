// CQShapeDo: the QuickShape, a filled object whose outline is computed from
// a kind and up to four handle values by its geometry (CQuickShapeInfo)
// instead of being stored as nodes. The geometry builds in a design
// rectangle; the object's transform maps that rectangle into the document.
// Scaling moves into the design rectangle, so corner radii and arrow heads
// keep their proportions to the real size instead of being stretched.
#pragma once

#include "model/objects/FilledDo.h"
#include "model/objects/quickshapes/QuickShapesForward.h"

#include <Q2DLtGeneral.h>

#include <memory>

class CQShapeDo : public CFilledDo
{
    DECLARE_SERIAL(CQShapeDo)
public:
    // Design rectangles with a side shorter than this are built in a
    // 30000-unit box and scaled down by the transform.
    static constexpr int MinDesignSide = 600;
    static constexpr int SmallDesignBox = 30000;

    CQShapeDo();
    ~CQShapeDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    CRect GetLocalBox(bool withLine) const override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void SetBounds(const CRect& rect) override;
    void Transform(const Q2DLtGeneral& t) override;
    const Q2DLtGeneral& GetTransform() const override { return m_shapeTransform; }
    bool IsCurveClosed() const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;

    virtual int GetKindCount() const { return 37; }
    // The fill alone makes the shape visible.
    virtual bool ShowsFill() const;
    // Stores the kind and replaces the geometry with the kind's own.
    virtual CQuickShapeInfo* CreateShapeInfo(int kind);
    // The kind that a record of schema 16 or older means by storedKind.
    virtual int MapOldKind(int storedKind) const { return storedKind; }

    // A new kind keeping place and size; the handles take the new kind's
    // defaults. Kinds outside 0..36 become 0.
    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    int GetHandleCount() const;
    int GetHandleTrack(int n) const;
    int GetHandleMax(int n) const;
    int GetHandleValue(int n) const;
    CRect GetDesignRect() const;
    // The handle's place on a track segment (x0, y0)-(x1, y1), and the value
    // a point on it gives.
    CPoint GetHandlePoint(int n, const CRect& track) const;
    void SetHandleFromPoint(int n, const CRect& track, CPoint p);
    // Held to 0..maximum.
    void SetHandleValue(int n, int value);
    // The kind's defaults (n = -1: every handle).
    void ResetHandles(int n);
    void GetHandleLabel(CString& out, int n) const;
    // The curves, through the design rectangle's mirror and then transform.
    void BuildOutline(Q2DPolyPolyCurve& out, const Q2DLtGeneral& transform) const;
    void SetDesignRect(const CRect& rect, const Q2DLtGeneral& extra);
    CQuickShapeInfo* GetGeometry() { return m_pGeometry.get(); }
    const CQuickShapeInfo* GetGeometry() const { return m_pGeometry.get(); }

private:
    std::unique_ptr<CQuickShapeInfo> m_pGeometry;
    Q2DLtGeneral m_shapeTransform;
    int m_kind { -1 };
};
