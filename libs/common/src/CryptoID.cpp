/*
 * Creates, compares and stores 16-byte identities held as a GUID. Equality and order look at the
 * same fields, so the order can serve as the key order of a sorted container.
 */
#include "Common/CryptoID.h"

#include <afx.h>

#include <cstring>
#include <random>
#include <tuple>

QCCryptoID QCCryptoID::Create()
{
    // A random identity (version 4 of the usual layout).
    std::random_device rd;
    GUID g {};
    g.Data1 = rd();
    const unsigned a = rd(), b = rd(), c = rd();
    g.Data2 = WORD(a);
    // Takes the upper half of a and sets its top four bits to the version: 0xABCD becomes 0x4BCD.
    g.Data3 = WORD((a >> 16 & 0x0FFF) | 0x4000);
    for (int i = 0; i < 4; ++i)
        g.Data4[i] = BYTE(b >> (8 * i));
    for (int i = 0; i < 4; ++i)
        g.Data4[4 + i] = BYTE(c >> (8 * i));
    // The top two bits become binary 10, which marks the layout's variant: 0xFF becomes 0xBF.
    g.Data4[0] = BYTE((g.Data4[0] & 0x3F) | 0x80);
    return QCCryptoID(g);
}

bool QCCryptoID::IsNull() const
{
    return *this == QCCryptoID();
}

bool QCCryptoID::operator==(const QCCryptoID& other) const
{
    return m_guid.Data1 == other.m_guid.Data1 && m_guid.Data2 == other.m_guid.Data2 &&
           m_guid.Data3 == other.m_guid.Data3 && std::memcmp(m_guid.Data4, other.m_guid.Data4, 8) == 0;
}

bool QCCryptoID::operator<(const QCCryptoID& other) const
{
    const auto key = [](const GUID& g) { return std::tie(g.Data1, g.Data2, g.Data3); };
    if (key(m_guid) != key(other.m_guid))
        return key(m_guid) < key(other.m_guid);
    return std::memcmp(m_guid.Data4, other.m_guid.Data4, 8) < 0;
}

void QCCryptoID::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_guid.Data1 << m_guid.Data2 << m_guid.Data3;
        ar.Write(m_guid.Data4, 8);
        return;
    }
    // Read into a local first, so that a short or failing read leaves the identity unchanged.
    GUID g {};
    ar >> g.Data1 >> g.Data2 >> g.Data3;
    if (ar.Read(g.Data4, 8) != 8)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    m_guid = g;
}
