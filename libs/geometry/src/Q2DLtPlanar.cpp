/*
 * Keeps a full 3x3 matrix as a transform, perspective row included, and can compose it, invert it,
 * archive it or derive it from two quadrilaterals. A matrix that cannot be inverted yields the
 * identity from GetInverse, but FALSE from InferTransform, which then leaves the current matrix
 * untouched.
 */
#include "Q2DLtPlanar.h"
#include "Q2DInternal.h"
#include "Q2DDblQuad.h"
#include "Q2DQuadMap.h"

IMPLEMENT_SERIAL(Q2DLtPlanar, Q2DLtBase, 1)

Q2DLtPlanar &Q2DLtPlanar::operator+=(const Q2DLtBase &t)
{
    Q2DMatrix3x3 m;
    t.GetMatrix(m);
    m_m.Then(m);
    return *this;
}

Q2DLtPlanar Q2DLtPlanar::GetInverse() const
{
    Q2DLtPlanar r(*this);
    if (!r.m_m.Invert()) r.m_m.SetIdentity();
    return r;
}

BOOL Q2DLtPlanar::IsScaleOrTranslate() const
{
    return m_m.IsAffine() && m_m.m[0][1] == 0 && m_m.m[1][0] == 0 ? TRUE : FALSE;
}

BOOL Q2DLtPlanar::InferTransform(const Q2DDblQuad &from, const Q2DDblQuad &to)
{
    // Through the unit square: from's square map inverted, then to's.
    Q2DDblPoint f[4], t[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = from.GetVertex(i);
        t[i] = to.GetVertex(i);
    }
    Q2DMatrix3x3 fromSquare, toSquare;
    if (!Q2DSquareToQuad(f, fromSquare) || !Q2DSquareToQuad(t, toSquare) || !fromSquare.Invert())
        return FALSE;
    // The right factor acts first: a point goes from the source quad back to the unit square, then
    // out to the target quad.
    const Q2DMatrix3x3 m = toSquare * fromSquare;
    if (!m.HasInverse())
        return FALSE;
    m_m = m;
    m_m.Normalize();
    return TRUE;
}

void Q2DLtPlanar::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    // Row by row, nine doubles; storing and loading share the loop, so their order cannot drift
    // apart.
    for (auto &row : m_m.m)
        for (double &v : row) {
            if (ar.IsStoring())
                ar << v;
            else
                ar >> v;
        }
}
