// The older object model's integer poly-Bezier: points with one 16-bit node
// flag each and a closed flag. Line ends, older line and shadow styles and
// the envelopes of older documents keep their outlines in it.
#pragma once

#include "model/base/ArrayPoint.h"
#include "model/base/ArrayShort.h"

#include <afxcoll.h>

class CArchive;
class CArrayPolyPoint;
class CLtBase;

// Node flags: the kind in 0x70, the node type (on a control point, for the
// node next to it) in 0x07.
enum : short {
    kCurveNode = 0x10,
    kCurveFirstControl = 0x20,
    kCurveSecondControl = 0x30,
    kCurveKindMask = 0x70,
    kCurveTypeMask = 0x07,
    kCurveSmooth = 2,
    kCurveSymmetric = 3,
};

class CCurve : public CArrayPoint
{
public:
    CCurve() = default;
    CCurve(const CCurve& other) : CArrayPoint(other), m_closed(other.m_closed) { m_flags.Copy(other.m_flags); }
    CCurve& operator=(const CCurve& other)
    {
        CArrayPoint::operator=(other);
        m_flags.Copy(other.m_flags);
        m_closed = other.m_closed;
        return *this;
    }

    // Counts to 0, storage kept; Free releases the storage.
    void Empty();
    void Free();
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void CurveTo(const POINT& control1, const POINT& control2, const POINT& end, int type1, int type2);
    void Set(const POINT* points, const short* flags, int n);
    void Close();
    CRect GetBoundingRect() const;
    void Transform(const CLtBase& transform);
    // Moves a point and keeps its node's constraint.
    void MovePoint(int index, int x, int y);
    // Makes the node a curve node of that type (0 to 3), turning lines next
    // to it into Beziers; answers the node's index afterwards.
    int SetNodeType(int index, int type);
    // Appends the flattened curve (user-interface thread only). A negative
    // depth chooses one per segment; a negative tolerance divides lines by
    // the density.
    void Flatten(CArrayPoint& output, const CLtBase* transform, int depth, int tolerance, int density) const;
    void Serialize(CArchive& ar) override;

    bool IsClosed() const { return m_closed != 0; }
    void SetClosed(bool closed) { m_closed = closed ? 1 : 0; }
    short GetFlag(int index) const { return m_flags[index]; }
    void SetFlag(int index, short flag) { m_flags[index] = flag; }
    const CArrayShort& GetFlags() const { return m_flags; }
    CArrayShort& GetFlags() { return m_flags; }

private:
    void AddPoint(int x, int y, short flag);
    void InsertPoint(int index, const POINT& point, short flag);
    // Moves the control opposite the one at moved round the node between them.
    void AdjustOpposite(int opposite, int node, int moved, short type);
    // A line from the point at from to the next point becomes a Bezier.
    void ConvertLine(int from, short flag1, short flag2);

    CArrayShort m_flags;
    int m_closed { 0 };
};

// An owning list of curves.
class CCurveList
{
public:
    CCurveList() { m_curves.SetSize(0, 16); }
    CCurveList(const CCurveList& other);
    CCurveList& operator=(const CCurveList& other);
    ~CCurveList();

    int GetSize() const { return static_cast<int>(m_curves.GetSize()); }
    CCurve* GetAt(int index) const { return static_cast<CCurve*>(m_curves.GetAt(index)); }
    // Takes the curve.
    void Add(CCurve* curve) { m_curves.Add(curve); }
    void RemoveAt(int index, int n = 1);
    void RemoveAll() { RemoveAt(0, GetSize()); }
    CRect GetBoundingRect() const;
    void Transform(const CLtBase& transform);
    // Each curve onto the output's points, its count as a polygon.
    void Flatten(CArrayPolyPoint& output, const CLtBase* transform, int depth, int tolerance, int density) const;
    void Serialize(CArchive& ar);

private:
    CPtrArray m_curves;
};
