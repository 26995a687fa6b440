// CFill: the base of every fill and transparency (a transparency is a fill
// whose colours are opacity levels, 255 fully opaque). Fills are values: a
// drawing object owns its fill and replaces it by a clone on every change; a
// fill is also reference counted for holders that share one.
//
// Geometry. A fill is laid out by up to four control points in document
// units (y growing downward); each kind says what its points mean. New fills
// are laid out in GetDefaultControlRect, and Transform moves the points with
// the object. The shade (-100..100) lightens or darkens every colour of the
// fill (positive towards white), as a tint does.
#pragma once
#include <Kernel/RefCount.h>
#include <Q2DDblPoint.h>
#include <afxobject.h>
#include <atltypes.h>
#include <memory>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

using CDblPoints = std::vector<Q2DDblPoint>;

// A fill's four control points, held only once one is set: a solid colour,
// the commonest fill, has none and carries none. Unset points read as (0, 0).
class CFillControls {
public:
    CFillControls() = default;
    CFillControls(const CFillControls &other) { *this = other; }
    CFillControls &operator=(const CFillControls &other)
    {
        if (this == &other) return *this;
        if (!other.m_points) {
            m_points.reset();
            return *this;
        }
        for (int i = 0; i < 4; ++i) (*this)[i] = other.m_points[i];
        return *this;
    }
    const Q2DDblPoint &operator[](int i) const
    {
        static const Q2DDblPoint origin(0, 0);
        return m_points ? m_points[i] : origin;
    }
    Q2DDblPoint &operator[](int i)
    {
        if (!m_points) m_points = std::make_unique<Q2DDblPoint[]>(4);
        return m_points[i];
    }

private:
    std::unique_ptr<Q2DDblPoint[]> m_points;
};

class CFill : public CObject, public Kernel::CRefCount {
    DECLARE_DYNAMIC(CFill)
public:
    ~CFill() override = default;

    // A copy the caller owns.
    virtual CFill *Clone() const = 0;
    // Same kind and same settings.
    virtual bool operator==(const CFill &other) const;
    bool operator!=(const CFill &other) const { return !(*this == other); }
    // Equal fills hash equal.
    virtual UINT GetHash() const;

    virtual bool IsNone() const { return false; }
    virtual bool IsSolid() const { return false; }
    // A transparency kind (its colours are opacity levels).
    virtual bool IsTransparency() const { return false; }

    // The control points: as many as the kind has (0 to 4).
    virtual int GetControlCount() const { return 0; }
    void GetControls(CDblPoints &points) const;
    // Takes the first GetControlCount points (fewer leave the rest as they are).
    virtual void SetControls(const CDblPoints &points);
    void SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1);
    void SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2);
    void SetControls(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2, const Q2DDblPoint &p3);
    const Q2DDblPoint &GetControl(int i) const { return m_controls[i & 3]; }
    // Lays the fill out over a rectangle (the kind's default geometry).
    virtual void SetDefaultControls(const CRect &rect) {}
    // The rectangle new fills are laid out in: (0, 0, 1000, 1000).
    static CRect GetDefaultControlRect();

    // Maps the control geometry (an affine map; a perspective part is dropped).
    virtual void Transform(const Q2DLtBase &t);
    // The geometry laid out in from is moved and scaled into to.
    void Transform(const CRect &from, const CRect &to);

    int GetShade() const { return m_shade; }
    // Clamped to -100..100.
    void SetShade(int shade);

    // Visits each colour the fill holds.
    virtual void Accept(CColourVisitor &visitor) {}

    // The fill at device pixels.
    virtual std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const = 0;

    // A shared none fill (for callers that want "no fill" without owning one).
    static const CFill &GetNull();

    // A new fill (the caller owns it) the interpolater's fraction of the way
    // from this fill to other (0 this, 1 other; clamped). Fills of one kind
    // (or a solid colour and a graded kind) blend their geometry, stops and
    // settings into a fill of that kind; others give a tween (CFillTween or
    // CTransparencyTween) that draws both and mixes them. Null other: a copy
    // of this; null interpolater: half way.
    CFill *MakeTween(const CFill *pOther, const QCInterpolater *pInterpolater) const;
    // The same from first to second (a null first gives a copy of second;
    // both null give null).
    static CFill *MakeTween(const CFill *pFirst, const CFill *pSecond, const QCInterpolater *pInterpolater);

    // As CColour::AdoptFromArchive: true the first time an owner takes a
    // fill read from an archive, false when the archive hands it out again.
    bool AdoptFromArchive()
    {
        const bool first = !m_adopted;
        m_adopted = true;
        return first;
    }

    // Whether the fill is a copy many owners share by reference (a table of
    // shared values made it): it never changes, and an owner that wants to
    // change it takes a copy of its own. A copy of a shared fill is not shared.
    bool IsSharedValue() const { return m_sharedValue; }
    void MarkSharedValue() { m_sharedValue = true; }

    // A fill an owner adopted while the archive still read it belongs to
    // that owner when the read fails: the archive only lets go of its count.
    void EndReadHold(bool bFailed) const noexcept override { CRefCount::EndReadHold(bFailed && !m_adopted); }

    // Own schema, the shade, then the control points.
    void Serialize(CArchive &ar) override;

protected:
    CFill() = default;
    CFill(const CFill &other);
    CFill &operator=(const CFill &other);
    // Whether new control points leave the fill a usable frame: two points
    // apart, or three spanning a parallelogram. Transform refuses others.
    virtual bool AcceptsControls(const Q2DDblPoint *points) const;

    CFillControls m_controls;

private:
    int m_shade { 0 };
    bool m_adopted { false };
    bool m_sharedValue { false };
};

// Reads a fill or transparency object written with the archive's object writing.
CArchive &AFXAPI operator>>(CArchive &ar, CFill *&pFill);

}  // namespace QuarnGDI
