// Q2DCurve: one sub-path of straight lines and cubic Bezier segments over a
// CArray of CPoint, in document units (y growing downward on the page), with
// a type word a point (Q2DCurveTypes: held in the curve for small curves).
//
// Every point carries a 16-bit type word. The low three bits are the node
// kind (Q2DNK_*: 1 sharp, 2 smooth, 3 symmetric, 4 smart); the bits 0x70 its
// role (Q2DPR_*): 0x10 an on-curve node, 0x20 the control point leaving the
// node before it, 0x30 the control point arriving at the node after it. So
// a cubic segment is three points after its start node (0x20, 0x30, 0x10)
// and a straight segment one (0x10). A leaving control point carries the
// kind of the node it leaves, an arriving one the kind of the node it
// reaches. Any sequence of types is read safely: a 0x20 point without two
// points after it counts as the end of a straight segment.
//
// A closed curve is flagged closed and its last node lies on its first
// (AddClose adds that closing line when needed).
#pragma once
#include "Q2DArrayPoint.h"
#include "Q2DCurveTypes.h"

// Node kinds (the low three bits of a type word).
inline constexpr WORD Q2DNK_SHARP = 1;
inline constexpr WORD Q2DNK_SMOOTH = 2;
inline constexpr WORD Q2DNK_SYMMETRIC = 3;
inline constexpr WORD Q2DNK_SMART = 4;
inline constexpr WORD Q2DNK_MASK = 0x07;
// Point roles (the bits 0x70 of a type word).
inline constexpr WORD Q2DPR_ONCURVE = 0x10;
inline constexpr WORD Q2DPR_LEAVE = 0x20;
inline constexpr WORD Q2DPR_ARRIVE = 0x30;
inline constexpr WORD Q2DPR_MASK = 0x70;

class Q2DCurve : public CObject {
    DECLARE_SERIAL(Q2DCurve)
public:
    Q2DCurve() = default;
    Q2DCurve(const Q2DCurve &o) : CObject() { Copy(o); }
    Q2DCurve &operator=(const Q2DCurve &o) { Copy(o); return *this; }
    void Copy(const Q2DCurve &o);
    Q2DCurve *Clone() const { return new Q2DCurve(*this); }

    // Empties the curve and places its first node.
    void StartCurve(const POINT &pt, int kind = Q2DNK_SHARP);
    // A straight segment to pt; on an empty curve it starts the curve at pt.
    void AddLine(const POINT &pt, int kind = Q2DNK_SHARP);
    // A cubic segment from the current end through the control points c1 and
    // c2 to end. kind1 goes to the leaving control point, kind2 to the
    // arriving control point and the new node; with bSetStartKind the start
    // node takes kind1 too. On an empty curve the curve starts at c1.
    void AddCubic(const POINT &c1, const POINT &c2, const POINT &end, int kind1 = Q2DNK_SHARP,
                  int kind2 = Q2DNK_SHARP, BOOL bSetStartKind = TRUE);
    // Closes the curve: a straight line back to the first node unless the
    // last already lies on it, and the closed flag.
    void AddClose();
    // Replaces the curve with the closed rectangle (left, top), (right, top),
    // (right, bottom), (left, bottom).
    void AddRect(const RECT &rect);
    // Joins the current end to the rectangle's corner (left, top) and runs
    // round it back there (four lines), without closing the curve.
    void AppendRect(const RECT &rect);
    // Straight segments through the points (the first starts an empty curve).
    void AddPolyline(const POINT *pts, INT_PTR count);
    void AddPolyline(const Q2DArrayPoint &pts) { AddPolyline(pts.GetData(), pts.GetSize()); }
    // An elliptical arc of radii (rx, ry) around (cx, cy), from angle start
    // through sweep, in hundredths of a degree measured anticlockwise on the
    // page from 3 o'clock (0 right, 9000 up): the point at angle a is
    // (cx + rx cos a, cy - ry sin a). A negative sweep runs clockwise, a sweep
    // beyond a whole turn is cut to one, and a negative radius mirrors through
    // the centre. The current end is joined to the arc's start by a straight
    // line (an empty curve starts there). The arc is made of cubics close
    // enough that the curve stays within one unit of the true ellipse.
    void AppendEllipse(int rx, int ry, int start, int sweep, int cx, int cy);

    BOOL IsClosed() const { return m_bClosed; }
    void SetIsClosed(BOOL bClosed) { m_bClosed = bClosed ? TRUE : FALSE; }
    BOOL IsEmpty() const { return m_points.IsEmpty(); }
    void RemoveAll();

    INT_PTR GetPointCount() const { return m_points.GetSize(); }
    INT_PTR GetOnCurveCount() const;
    const CPoint &GetPoint(INT_PTR i) const { return m_points[i]; }
    WORD GetType(INT_PTR i) const { return m_types[i]; }
    void SetType(INT_PTR i, WORD type) { m_types[i] = type; }
    const Q2DArrayPoint &GetPoints() const { return m_points; }
    const Q2DCurveTypes &GetTypes() const { return m_types; }
    // Moving points in place keeps the types; use with care.
    Q2DArrayPoint &GetPoints() { return m_points; }

    // Every point through the transform. Affine transforms keep the curve
    // exact; a perspective transform moves the points only.
    void Transform(const Q2DLtBase &t);
    // The exact bounds of the curve (segment extremes, not control points),
    // mapped through t when given; edges inclusive and rounded outward.
    // (0, 0, 0, 0) for an empty curve.
    CRect GetBBox(const Q2DLtBase *pTransform = nullptr) const;

    // Appends the flattened curve to pts: the nodes and enough points between
    // that the polyline stays within tolerance (document units) of the curve,
    // rounding included. A closed curve ends on its first point. Repeated
    // points are dropped. Tolerances below about 0.77 units cannot be met by
    // integer points; they give the closest the rounding allows.
    void ExpandAdaptive(Q2DArrayPoint &pts, double tolerance) const;
    // The same, as one more ring of a poly-polygon (nothing for an empty curve).
    void ExpandAdaptive(Q2DPolyPolygon &polys, double tolerance) const;
    // Widens box by every point ExpandAdaptive writes at the tolerance,
    // without writing them: any says whether box holds one yet (box is
    // taken whole from the first point when not), and is set when the
    // curve writes any.
    void AddFlattenedBBox(double tolerance, CRect &box, bool &any) const;
    // As ExpandAdaptive into a ring, for drawing at device resolution:
    // cubics whose control points all lie outside clip (when given), or
    // whose control points span less than minSize in both directions,
    // become their chords. A cubic lies within its control points, so what
    // shows inside clip is as ExpandAdaptive draws it; nothing off it is
    // subdivided.
    void ExpandToDevice(Q2DPolyPolygon &polys, double flatness, double minSize, const CRect *pClip) const;
    // The same without a clip, each cubic in at most maxSteps chords (when positive).
    void ExpandApproximately(Q2DPolyPolygon &polys, double flatness, double minSize, INT_PTR maxSteps) const;

    // Editing, as the node tools do it. A segment is named by the index of
    // its start node; the closing line of a closed curve whose last node is
    // not on its first starts at the last point.
    //
    // The segment nearest the point, when within the tolerance (document
    // units): its start index, the curve parameter (0 to 1) of the nearest
    // point on it, and that point.
    BOOL HitTest(const POINT &pt, int tolerance, INT_PTR *pSegment = nullptr, double *pParam = nullptr,
                 CPoint *pNearest = nullptr) const;
    // Splits the segment that starts at the index at the parameter: a
    // straight one gets a sharp node at pt, a cubic one a smooth node at its
    // own point there, its two halves keeping the shape. The new node's
    // index; -1 when no segment starts at the index.
    INT_PTR AppendNode(INT_PTR segment, const POINT &pt, double param);
    // The on-curve node nearest the point; -1 for an empty curve.
    INT_PTR FindClosestOnCurvePoint(const POINT &pt) const;
    // A closed curve starts at the node instead, keeping its shape; false
    // for an open curve or an index that is no node.
    BOOL Rotate(INT_PTR node);
    // The same shape run the other way.
    void Reverse();
    // Removes the node with the control points that no longer belong to a
    // segment; the segments on both sides become one. False (nothing
    // changed) for an index that is no node or when fewer than two nodes
    // (three on a closed curve) would be left.
    BOOL RemoveOnCurvePoint(INT_PTR index);

    // Node by node, as the curve tools shape a curve. Indexes out of range
    // are ignored (kinds read 0).
    //
    // Whether the point is an on-curve node (point 0 always is).
    BOOL IsOnCurve(INT_PTR i) const;
    // The node kind of the point (for a control point, that of the node it
    // belongs to): how moving it moves its neighbours.
    int GetPointMoveType(INT_PTR i) const;
    // Gives the node and the control points on either side of it the kind,
    // role bits kept; both ends of a closed curve's stored closing node.
    void ChangeOnCurveType(INT_PTR node, int kind);
    // Control points that make the cubic from a to b the straight line: at
    // one and two thirds.
    static void GenControlPoints(const POINT &a, const POINT &b, CPoint &c1, CPoint &c2);
    // Moves one point. A node carries its control points with it (and on a
    // closed curve its stored twin at the other end). A control point of a
    // symmetric node moves its partner to the mirror about the node; of a
    // smooth node it turns the partner to stay in line, keeping its length.
    void SetPoint(INT_PTR i, const POINT &pt);
    // Recomputes the control points of smart nodes: each smart node's
    // handles lie on the line through it parallel to its two neighbour
    // nodes' chord, a third of the way to each neighbour (a Catmull-Rom
    // tangent); an open end's handle points a third of the way to its
    // neighbour. With bEnds false an open curve's two end nodes keep their
    // handles, as a piece cut out of a longer curve must.
    void UpdateSmartPoints(BOOL bEnds = TRUE);
    // The short curve around a node: from the node before it to the node
    // after it with their control points, open; across the closing point of
    // a closed curve. pIndexes receives, for each of its points, the index
    // in this curve. Answers the node's index in the neighbourhood, -1 when
    // the index is no node.
    INT_PTR GetNeighbors(INT_PTR node, Q2DCurve &out, CArray<INT_PTR> *pIndexes = nullptr) const;
    // Point ranges with their types, as strokes are spliced into curves.
    // Removes count points from first (clipped to the curve).
    void RemovePoints(INT_PTR first, INT_PTR count);
    // Inserts the points of another curve (with their types) at the index;
    // from its point first on, count points (-1: to its end).
    void InsertPoints(INT_PTR at, const Q2DCurve &from, INT_PTR first = 0, INT_PTR count = -1);
    // The flattened curve within flatness document units.
    void Expand(Q2DArrayPoint &pts, int flatness) const { ExpandAdaptive(pts, flatness); }

    // Own schema first, the closed flag, then the count and each point with its type.
    void Serialize(CArchive &ar) override;

private:
    // Cubics outside pClip or smaller than minSize become chords (see
    // ExpandToDevice); at most maxSteps chords a cubic when positive.
    INT_PTR FlattenInto(Q2DArrayPoint &pts, double tolerance, const CRect *pClip = nullptr, double minSize = 0,
                        INT_PTR maxSteps = 0) const;
    // The points FlattenInto writes, handed to the writer: Reserve(most)
    // first, then Put(x, y) for each in order.
    template <class Writer>
    void FlattenWith(Writer &writer, double tolerance, const CRect *pClip, double minSize, INT_PTR maxSteps) const;

    Q2DArrayPoint m_points;
    // The closed flag sits in the words' spare bytes.
    [[no_unique_address]] Q2DCurveTypes m_types;
    BOOL m_bClosed { FALSE };
};
