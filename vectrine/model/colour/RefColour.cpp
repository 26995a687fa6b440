/*
 * Holds, copies, compares and archives a colour as a base value plus a tint and two names, working
 * out the visible value on demand. Tint is where value and tint are combined: GetRGB calls it for
 * readers, and Unlink makes its result the new base. The adoption flag stays outside copying,
 * comparison and the archive.
 */
#include "model/colour/RefColour.h"

#include <afxarchive.h>

#include <algorithm>

IMPLEMENT_SERIAL(CRefColour, CObject, 0)

CRefColour::CRefColour(int kind) : m_colour(kind == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0)) {}

CRefColour::CRefColour(COLORREF colour, LPCTSTR name) : m_name(name ? name : _T("")), m_colour(colour) {}

CRefColour::CRefColour(const CRefColour& other)
    : CObject(), m_name(other.m_name), m_refName(other.m_refName), m_colour(other.m_colour), m_tint(other.m_tint)
{
}

CRefColour& CRefColour::operator=(const CRefColour& other)
{
    m_name = other.m_name;
    m_refName = other.m_refName;
    m_colour = other.m_colour;
    m_tint = other.m_tint;
    return *this;
}

bool CRefColour::IsEqual(const CRefColour& other) const
{
    return m_name == other.m_name && m_refName == other.m_refName && m_colour == other.m_colour &&
           m_tint == other.m_tint;
}

void CRefColour::Serialize(CArchive& ar)
{
    // Both branches must keep the same field order and types, or archived colours can no longer be
    // read.
    if (ar.IsStoring()) {
        ar << m_name << m_refName << static_cast<DWORD>(m_colour) << static_cast<int>(m_tint);
    } else {
        DWORD colour = 0;
        int tint = 0;
        ar >> m_name >> m_refName >> colour >> tint;
        m_colour = colour;
        m_tint = tint;
    }
}

void CRefColour::Unlink()
{
    // Comes before the tint is cleared, since GetRGB still needs it.
    m_colour = GetRGB();
    m_tint = 0;
    m_name.Empty();
    m_refName.Empty();
}

bool CRefColour::RefersTo(LPCTSTR name) const
{
    if (m_name == name)
        return true;
    if (m_name.IsEmpty())
        return false;
    return m_refName == name;
}

void CRefColour::ReplaceName(LPCTSTR name, LPCTSTR replacement)
{
    if (replacement && *replacement)
        return;
    if (m_name != name || m_name == m_refName)
        return;
    if (m_refName == name)
        m_refName = replacement ? replacement : _T("");
    m_name = replacement ? replacement : _T("");
}

COLORREF CRefColour::Tint(COLORREF colour, LONG tint)
{
    if (tint == 0)
        return colour;
    auto channel = [tint](int c) {
        // At tint -50 a channel of 200 becomes 200 * 50 / 100 = 100; at tint 50 it becomes 255 -
        // 55 * 50 / 100 = 228. Tints beyond 100 either way overshoot and are held by the clamp.
        long long value = tint < 0 ? (long long)c * (tint + 100) / 100 : 255 - (long long)(255 - c) * (100 - tint) / 100;
        return static_cast<BYTE>(std::clamp<long long>(value, 0, 255));
    };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}
