/*
 * Edits, flattens and stores curves made of nodes and Bezier control points, and lists that own
 * such curves. The points sit in the base array and m_flags runs parallel to it, so every
 * insertion or removal has to change both. A cubic segment is a node, a first control, a second
 * control and the next node; two neighbouring nodes are a straight line. MovePoint keeps the
 * controls around a node aligned, and SetNodeType relies on it after changing flags or inserting
 * controls. Flatten turns the result into plain points that the polygon drawing can use.
 */
#include "model/base/Curve.h"

#include "model/base/CurveFlatten.h"
#include "model/base/KAssertException.h"
#include "model/base/LtBase.h"
#include "model/base/PolyPoint.h"

#include <afxarchive.h>

#include <algorithm>
#include <cmath>

namespace {

short KindOf(short flag)
{
    // The remaining bits of a flag carry the node type, so kinds have to be compared through this
    // mask.
    return static_cast<short>(flag & kCurveKindMask);
}

CPoint Offset(const CPoint& p, int dx, int dy)
{
    // Adding as unsigned makes extreme coordinates wrap around, where signed overflow would be
    // undefined.
    return CPoint(static_cast<int>(static_cast<unsigned>(p.x) + static_cast<unsigned>(dx)),
                  static_cast<int>(static_cast<unsigned>(p.y) + static_cast<unsigned>(dy)));
}

} // namespace

void CCurve::Empty()
{
    SetSize(0);
    m_flags.SetSize(0);
    m_closed = 0;
}

void CCurve::Free()
{
    CArrayPoint::RemoveAll();
    m_flags.RemoveAll();
}

void CCurve::AddPoint(int x, int y, short flag)
{
    // Point and flag are added as a pair; MovePoint and SetNodeType do nothing when the two arrays
    // differ in length.
    CArrayPoint::Add(POINT { x, y });
    m_flags.Add(flag);
}

void CCurve::InsertPoint(int index, const POINT& point, short flag)
{
    CKArrayB<CPoint>::InsertAt(index, CPoint(point));
    m_flags.InsertAt(index, flag);
}

void CCurve::MoveTo(int x, int y)
{
    // The earlier points are discarded, so a curve object holds a single outline and this call
    // starts it afresh.
    Free();
    AddPoint(x, y, kCurveNode);
}

void CCurve::LineTo(int x, int y)
{
    AddPoint(x, y, kCurveNode);
}

void CCurve::CurveTo(const POINT& control1, const POINT& control2, const POINT& end, int type1, int type2)
{
    // The type is stored on the two controls, each for the node beside it, and not on the end
    // node: type1 describes the node where the segment starts, type2 the one where it ends.
    AddPoint(control1.x, control1.y, static_cast<short>(type1 | kCurveFirstControl));
    AddPoint(control2.x, control2.y, static_cast<short>(type2 | kCurveSecondControl));
    AddPoint(end.x, end.y, kCurveNode);
}

void CCurve::Set(const POINT* points, const short* flags, int n)
{
    // Emptying also clears the closed mark, so a caller that wants a closed curve has to close it
    // after this call.
    Empty();
    for (int i = 0; i < n; ++i)
        AddPoint(points[i].x, points[i].y, flags[i]);
}

void CCurve::Close()
{
    // The closing line is added only when the ends differ, so a curve that already returns to its
    // start gains no duplicate point.
    const int n = GetSize();
    if (n > 0 && GetAt(n - 1) != GetAt(0))
        LineTo(GetAt(0).x, GetAt(0).y);
    const int last = GetSize() - 1;
    if (last >= 1 && (m_flags[last - 1] & kCurveSecondControl) != 0)
        MovePoint(last - 1, GetAt(last - 1).x, GetAt(last - 1).y);
    m_closed = 1;
}

CRect CCurve::GetBoundingRect() const
{
    // Control points count as well, so the rectangle can be larger than the visible curve; a
    // Bezier segment stays within the hull of its four points.
    return CArrayPoint::GetBoundingRect();
}

void CCurve::Transform(const CLtBase& transform)
{
    if (GetSize() > 0)
        transform.TransformArray(*this, *this);
}

void CCurve::AdjustOpposite(int opposite, int node, int moved, short type)
{
    const CPoint n = GetAt(node);
    const CPoint m = GetAt(moved);
    CPoint& o = ElementAt(opposite);
    switch (type & kCurveTypeMask) {
    case kCurveSymmetric:
        // The opposite control becomes the mirror image of the moved one: with the node at (100,
        // 100) and the moved control at (110, 105) it lands on (90, 95). Doubling in 64 bits keeps
        // the intermediate value from overflowing.
        o = CPoint(static_cast<int>(2 * static_cast<long long>(n.x) - m.x), static_cast<int>(2 * static_cast<long long>(n.y) - m.y));
        break;
    case kCurveSmooth: {
        const double dx = static_cast<double>(m.x) - n.x;
        const double dy = static_cast<double>(m.y) - n.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A control lying on its node gives no direction, and the division below would be by zero,
        // so the opposite one stays where it is.
        if (length == 0)
            break;
        const double ox = static_cast<double>(o.x) - n.x;
        const double oy = static_cast<double>(o.y) - n.y;
        // Only the direction is taken over; the opposite control keeps its own distance. With the
        // node at (0, 0), the moved control at (3, 4) and the opposite at (-10, 0), t is 10 / 5 =
        // 2 and the result is (-6, -8).
        const double t = std::sqrt(ox * ox + oy * oy) / length;
        o = CPoint(RoundToInt(n.x - t * dx), RoundToInt(n.y - t * dy));
        break;
    }
    default:
        break;
    }
}

void CCurve::MovePoint(int index, int x, int y)
{
    const int n = GetSize();
    // Indexes out of range and flag lists of another length are ignored without an error.
    if (index < 0 || index >= n || m_flags.GetSize() != n)
        return;
    const short flag = m_flags[index];
    const CPoint old = GetAt(index);
    // The shift is taken from the old position before anything is written, since the node's
    // controls have to travel by the same amount.
    const int dx = static_cast<int>(static_cast<unsigned>(x) - static_cast<unsigned>(old.x));
    const int dy = static_cast<int>(static_cast<unsigned>(y) - static_cast<unsigned>(old.y));
    const auto isControl = [&](int i) { return i >= 0 && i < n && KindOf(m_flags[i]) != kCurveNode; };
    const auto moveBy = [&](int i) { ElementAt(i) = Offset(GetAt(i), dx, dy); };
    const bool closed = m_closed != 0 && n > 2;
    // The moved point goes into place first, so that adjustments see it there.
    switch (KindOf(flag)) {
    case kCurveNode:
        // The controls on both sides move along with their node, which keeps the shape of the
        // curve around it.
        if (isControl(index - 1))
            moveBy(index - 1);
        if (isControl(index + 1))
            moveBy(index + 1);
        // The first and last points of a closed curve are one node stored twice, so moving either
        // one moves the other and the control beyond it.
        if (closed && index == n - 1) {
            ElementAt(0) = CPoint(x, y);
            if (isControl(1))
                moveBy(1);
        } else if (closed && index == 0) {
            ElementAt(n - 1) = CPoint(x, y);
            if (isControl(n - 2))
                moveBy(n - 2);
        }
        ElementAt(index) = CPoint(x, y);
        break;
    case kCurveFirstControl:
        ElementAt(index) = CPoint(x, y);
        // The node of a first control is the point before it, so the control across that node is
        // two places back. On a closed curve, control 1 belongs to the joined node and its partner
        // is at n - 2.
        if (index >= 2 && KindOf(m_flags[index - 2]) == kCurveSecondControl)
            AdjustOpposite(index - 2, index - 1, index, flag);
        else if (closed && index == 1 && KindOf(m_flags[n - 2]) == kCurveSecondControl)
            AdjustOpposite(n - 2, n - 1, index, flag);
        break;
    case kCurveSecondControl:
        ElementAt(index) = CPoint(x, y);
        // This is the mirrored case: the node follows the control and the partner is two places
        // on, or at index 1 when the joined node of a closed curve is reached.
        if (index + 2 < n && KindOf(m_flags[index + 2]) == kCurveFirstControl)
            AdjustOpposite(index + 2, index + 1, index, flag);
        else if (closed && index == n - 2 && KindOf(m_flags[1]) == kCurveFirstControl)
            AdjustOpposite(1, n - 1, index, flag);
        break;
    default:
        ElementAt(index) = CPoint(x, y);
        break;
    }
}

void CCurve::ConvertLine(int from, short flag1, short flag2)
{
    // Both ends are copied first, because the insertions shift the second one from from + 1 to
    // from + 3.
    const CPoint p = GetAt(from);
    const CPoint q = GetAt(from + 1);
    const double dx = static_cast<double>(q.x) - p.x;
    const double dy = static_cast<double>(q.y) - p.y;
    // The controls lie at 0.3 and 0.6 of the line, so from (0, 0) to (100, 0) they are at 30 and
    // 60 and the segment still looks straight.
    const POINT c1 { p.x + RoundToInt(dx * 0.3), p.y + RoundToInt(dy * 0.3) };
    const POINT c2 { p.x + RoundToInt(dx * 0.6), p.y + RoundToInt(dy * 0.6) };
    // The second control goes in first; inserting the first control at the same index then pushes
    // it back into its proper place.
    InsertPoint(from + 1, c2, flag2);
    InsertPoint(from + 1, c1, flag1);
}

int CCurve::SetNodeType(int index, int type)
{
    const int n = GetSize();
    // Control points have no node type of their own, so asking for one returns the index
    // unchanged.
    if (index < 0 || index >= n || m_flags.GetSize() != n || KindOf(m_flags[index]) != kCurveNode)
        return index;
    const short t = static_cast<short>(type & kCurveTypeMask);
    // On a closed curve the first and the last point are one node: the
    // segment before the last point and the one after the first meet there.
    const bool wrap = m_closed != 0 && n > 2 && (index == 0 || index == n - 1);
    // These two indexes name the same node as seen from the segment before it and the segment
    // after it. They differ only at the join of a closed curve.
    int endBefore = wrap ? n - 1 : index;
    int startAfter = wrap ? 0 : index;
    // A value of 0 stands for no segment on that side, as at the ends of an open curve.
    const short before = endBefore > 0 ? KindOf(m_flags[endBefore - 1]) : 0;
    const short after = startAfter < n - 1 ? KindOf(m_flags[startAfter + 1]) : 0;
    const bool lineBefore = before == kCurveNode;
    const bool curveBefore = before == kCurveSecondControl;
    const bool lineAfter = after == kCurveNode;
    const bool curveAfter = after == kCurveFirstControl;
    const short firstControl = static_cast<short>(t | kCurveFirstControl);
    const short secondControl = static_cast<short>(t | kCurveSecondControl);
    // Of the two controls that a converted line receives, only the one beside this node gets the
    // requested type; the far one belongs to the neighbouring node and gets the plain flag.
    const short plainFirst = kCurveFirstControl | 1;
    const short plainSecond = kCurveSecondControl | 1;

    // Converting the line after the node inserts behind it; the line before, in front.
    const auto convertAfter = [&] {
        ConvertLine(startAfter, firstControl, plainSecond);
        // At the join the new points are inserted near the start of the array, so the last point
        // moves up by two.
        if (wrap)
            endBefore += 2;
    };
    const auto convertBefore = [&] {
        ConvertLine(endBefore - 1, plainFirst, secondControl);
        // Two points now lie in front of the node, so its index grows by two. At the join
        // startAfter remains 0, as the start of the array did not move.
        endBefore += 2;
        if (!wrap)
            startAfter = endBefore;
    };

    if (curveBefore && curveAfter) {
        m_flags[endBefore - 1] = secondControl;
        m_flags[startAfter + 1] = firstControl;
    } else if (lineBefore && curveAfter) {
        convertBefore();
        m_flags[startAfter + 1] = firstControl;
        // Setting the existing control to its own position makes it steer the newly made one.
        // Otherwise the call at the end would turn the existing control to fit the former line.
        MovePoint(startAfter + 1, GetAt(startAfter + 1).x, GetAt(startAfter + 1).y);
    } else if (curveBefore && lineAfter) {
        convertAfter();
        m_flags[endBefore - 1] = secondControl;
    } else if (lineBefore && lineAfter) {
        // In an open curve of three nodes with index 1, the first call inserts at 2 and leaves the
        // node at 1, the second inserts at 1 and moves it to 3, giving seven points.
        convertAfter();
        convertBefore();
    } else if (before == 0 && lineAfter) {
        convertAfter();
    } else if (lineBefore && after == 0) {
        convertBefore();
    } else
        return index;

    // Moving the control to where it already is changes nothing about it, but lets AdjustOpposite
    // bring the control across the node into line with the new type.
    if (endBefore > 0 && KindOf(m_flags[endBefore - 1]) == kCurveSecondControl)
        MovePoint(endBefore - 1, GetAt(endBefore - 1).x, GetAt(endBefore - 1).y);
    // Insertions may have shifted the node, so callers have to continue with the returned index.
    // The first point of a closed curve stays at 0.
    return wrap && index == 0 ? 0 : endBefore;
}

namespace {

// The points a transformed curve flattens from (user-interface thread only).
CArrayPoint& Scratch()
{
    static CArrayPoint scratch;
    return scratch;
}

} // namespace

void CCurve::Flatten(CArrayPoint& output, const CLtBase* transform, int depth, int tolerance, int density) const
{
    const int n = GetSize();
    if (n == 0)
        return;
    // Reserves eight points for each stored one, so that the many additions below seldom have to
    // enlarge the array.
    if (output.GetAllocSize() < output.GetSize() + n)
        output.SetAllocSize(output.GetSize() + 8 * n);
    const CArrayPoint* source = this;
    if (transform != nullptr) {
        // The transformed points go into the shared scratch array, which leaves this const curve
        // untouched; the next transformed call overwrites them.
        transform->TransformArray(Scratch(), *this);
        source = &Scratch();
    }
    if (m_flags.GetSize() != n)
        KAssertFailed(".\\Curve.cpp", 855);
    const CPoint* points = source->GetData();
    // The output may already hold earlier outlines, so everything below works only on the points
    // from here on.
    const int start = output.GetSize();
    output.Add(points[0]);
    for (int i = 1; i < n;) {
        // A first control without two points after it cannot form a segment, and is then treated
        // as an ordinary line point so that the loop does not read past the end.
        if (KindOf(m_flags[i]) == kCurveFirstControl && i + 2 < n) {
            // A negative depth leaves the number of subdivisions to be chosen for this segment;
            // any other value is used for all of them.
            const int d = depth >= 0 ? depth : ChooseBezierDepth(output, points[i], points[i + 1], points[i + 2], density / 4);
            AppendBezier(output, points[i], points[i + 1], points[i + 2], d);
            i += 3;
            continue;
        }
        // A negative tolerance sends straight segments through AppendLine with the density;
        // otherwise the end point alone describes the line.
        if (tolerance < 0)
            AppendLine(output, points[i].x, points[i].y, density);
        else
            output.Add(points[i]);
        ++i;
    }
    if (m_closed != 0 && output[output.GetSize() - 1] != points[0])
        output.Add(points[0]);
    // Simplification writes over its own input, and the array is then cut to the points kept.
    // Starting at start protects the outlines before it.
    const int kept = SimplifyPoints(output.GetData() + start, output.GetData() + start, output.GetSize() - start, tolerance);
    output.SetSize(start + kept);
}

void CCurve::Serialize(CArchive& ar)
{
    // The order is points, flags, then one byte for the closed mark. Reading turns any nonzero
    // byte into 1.
    CArrayPoint::Serialize(ar);
    m_flags.Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_closed != 0 ? 1 : 0);
        return;
    }
    BYTE closed = 0;
    ar >> closed;
    m_closed = closed != 0 ? 1 : 0;
    // Every operation reads a flag for each point: a list that disagrees is damage.
    if (m_flags.GetSize() != GetSize())
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
}

// -- curve lists --------------------------------------------------------------

CCurveList::CCurveList(const CCurveList& other)
{
    m_curves.SetSize(0, 16);
    // Each curve is copied as a new object, because both lists delete the curves they hold.
    for (int i = 0; i < other.GetSize(); ++i)
        Add(new CCurve(*other.GetAt(i)));
}

CCurveList& CCurveList::operator=(const CCurveList& other)
{
    if (this == &other)
        return *this;
    // The copy is made before this list is touched, so a failure while copying the curves leaves
    // it as it was. The pointers are then exchanged, and the destructor of the local copy deletes
    // the old curves.
    CCurveList copy(other);
    CPtrArray mine;
    mine.Copy(m_curves);
    m_curves.Copy(copy.m_curves);
    copy.m_curves.Copy(mine);
    return *this;
}

CCurveList::~CCurveList()
{
    RemoveAll();
}

void CCurveList::RemoveAt(int index, int n)
{
    // A range that does not lie wholly inside the list is ignored rather than shortened.
    if (index < 0 || n <= 0 || index + n > GetSize())
        return;
    // The pointer array does not own its objects, so the curves are deleted before their entries
    // are removed.
    for (int i = index + n - 1; i >= index; --i)
        delete GetAt(i);
    m_curves.RemoveAt(index, n);
}

CRect CCurveList::GetBoundingRect() const
{
    CRect bounds(0, 0, 0, 0);
    bool any = false;
    for (int i = 0; i < GetSize(); ++i) {
        // Empty curves are skipped so that their zero rectangle is never taken as the starting
        // bounds.
        if (GetAt(i)->GetSize() == 0)
            continue;
        const CRect r = GetAt(i)->GetBoundingRect();
        if (any)
            bounds.UnionRect(bounds, r);
        else
            bounds = r;
        any = true;
    }
    return bounds;
}

void CCurveList::Transform(const CLtBase& transform)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->Transform(transform);
}

void CCurveList::Flatten(CArrayPolyPoint& output, const CLtBase* transform, int depth, int tolerance, int density) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const int before = output.m_points.GetSize();
        GetAt(i)->Flatten(output.m_points, transform, depth, tolerance, density);
        // The count is the growth of the shared point array. An empty curve adds a count of 0, so
        // counts and curves keep the same order and number.
        output.m_counts.Add(output.m_points.GetSize() - before);
    }
}

void CCurveList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(GetSize());
        for (int i = 0; i < GetSize(); ++i)
            GetAt(i)->Serialize(ar);
        return;
    }
    RemoveAll();
    LONG count = 0;
    ar >> count;
    // A curve takes at least its two counts and its closed byte.
    if (count < 0 || static_cast<ULONGLONG>(count) * 9 > ar.GetAvailableBound())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (LONG i = 0; i < count; ++i) {
        auto* curve = new CCurve;
        // The curve joins the list before it is read, so when reading throws, the list already
        // owns it and will delete it.
        Add(curve);
        curve->Serialize(ar);
    }
}
