/*
 * Blends two packed colours byte by byte and samples a gradient into a table of masked DWORDs.
 * OutputDwords asks the gradient for one value per entry and clears the channels outside the mask.
 */
#include "Kernel/Gradient.h"

#include <afxexcept.h>

#include <cmath>

namespace Kernel {

IMPLEMENT_DYNAMIC(CGradient, CObject)
IMPLEMENT_SERIAL(CGradientSolid, CGradient, 1)

DWORD CGradientSolid::GetQuadValueDword(double position) const
{
    // Written as a negation so that a NaN position also becomes 0.
    if (!(position > 0.0))
        position = 0.0;
    if (position > 1.0)
        position = 1.0;
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = double((m_start >> shift) & 0xFF);
        const double b = double((m_end >> shift) & 0xFF);
        // Adding 0.5 before floor rounds to nearest: from 0 to 255 at 0.5, 127.5 becomes 128. The
        // limited position keeps the result in 0..255, so it cannot spill into the next byte.
        result |= DWORD(std::floor(a + (b - a) * position + 0.5)) << shift;
    }
    return result;
}

bool CGradientSolid::operator==(const CGradient& other) const
{
    const auto* solid = dynamic_cast<const CGradientSolid*>(&other);
    return solid && solid->m_start == m_start && solid->m_end == m_end;
}

void CGradientSolid::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << s_nSchema << m_start << m_end;
        return;
    }
    LONG schema = 0;
    ar >> schema;
    if (schema > s_nSchema || schema < 1)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> m_start >> m_end;
}

void CGradientTable::OutputDwords(const CGradient* gradient, DWORD* table, int count, int mask)
{
    DWORD keep = 0;
    if (mask & GradMask_Red)
        keep |= 0x000000FFu;
    if (mask & GradMask_Green)
        keep |= 0x0000FF00u;
    if (mask & GradMask_Blue)
        keep |= 0x00FF0000u;
    if (mask & GradMask_Alpha)
        keep |= 0xFF000000u;
    for (int i = 0; i < count; ++i) {
        // Both ends are sampled: 5 entries fall at 0, 0.25, 0.5, 0.75 and 1. A single entry takes
        // position 0, avoiding a division by zero.
        const double position = count > 1 ? double(i) / double(count - 1) : 0.0;
        table[i] = (gradient ? gradient->GetQuadValueDword(position) : 0u) & keep;
    }
}

CArchive& operator>>(CArchive& ar, CGradient*& gradient)
{
    gradient = static_cast<CGradient*>(ar.ReadObject(RUNTIME_CLASS(CGradient)));
    return ar;
}

} // namespace Kernel
