// QCCryptoID: the identity of a shared object: a GUID, ordered and compared
// by value, so that tables can key their objects by it. Default-made it is
// the null identity.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>
#include <windef.h>

class CArchive;

class QCCryptoID
{
public:
    QCCryptoID() = default;
    explicit QCCryptoID(const GUID& guid) : m_guid(guid) {}

    // A new random identity.
    static QCCryptoID Create();

    const GUID& GetGUID() const { return m_guid; }
    bool IsNull() const;

    bool operator==(const QCCryptoID& other) const;
    bool operator!=(const QCCryptoID& other) const { return !(*this == other); }
    bool operator<(const QCCryptoID& other) const;

    // Data1, Data2, Data3 and the eight bytes of Data4, little-endian.
    void Serialize(CArchive& ar);

private:
    GUID m_guid {};
};
