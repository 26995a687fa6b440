#include "Q2DLtPlanar.h"
#include "Q2DInternal.h"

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

void Q2DLtPlanar::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    for (auto &row : m_m.m)
        for (double &v : row) {
            if (ar.IsStoring())
                ar << v;
            else
                ar >> v;
        }
}
