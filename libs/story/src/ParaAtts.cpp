#include "Story/ParaAtts.h"

#include <Common/FF.h>

#include <cmath>

namespace Story {

IMPLEMENT_SERIAL(CParaAtts, CObject, 10)

CParaAtts::CParaAtts()
{
    m_floats[ParaFloatLeading] = 1.0;
}

CParaAtts::CParaAtts(const CParaAtts& other)
    : CObject(), Kernel::CRefCount(), m_ints(other.m_ints), m_floats(other.m_floats)
{
}

void CParaAtts::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 10, 10);
    for (int& v : m_ints)
        QCFF::Serialize(ar, v);
    for (double& v : m_floats)
        QCFF::Serialize(ar, v);
    if (ar.IsLoading())
        for (double v : m_floats)
            if (!std::isfinite(v) || std::fabs(v) > 1000)
                AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

void CParaAttsDelta::SetInt(int i, int v)
{
    if (i < 0 || i >= ParaIntCount)
        return;
    m_ints[static_cast<size_t>(i)] = v;
    m_intMask |= 1u << i;
}

void CParaAttsDelta::SetFloat(int i, double v)
{
    if (i < 0 || i >= ParaFloatCount)
        return;
    m_floats[static_cast<size_t>(i)] = v;
    m_floatMask |= 1u << i;
}

CParaAtts* CParaAttsDelta::Apply(const CParaAtts& base) const
{
    auto* p = new CParaAtts(base);
    for (int i = 0; i < ParaIntCount; ++i)
        if ((m_intMask >> i) & 1u)
            p->SetInt(i, m_ints[static_cast<size_t>(i)]);
    for (int i = 0; i < ParaFloatCount; ++i)
        if ((m_floatMask >> i) & 1u)
            p->SetFloat(i, m_floats[static_cast<size_t>(i)]);
    return p;
}

} // namespace Story
