// QCCryptoGroup: a named group of shared objects (a category of a library)
// as it appears in archives: the group's identity and label, then the
// identities of its members.
#pragma once

#include "CryptoObject.h"

#include <vector>

class QCCryptoGroup : public QCCryptoObject
{
    DECLARE_DYNAMIC(QCCryptoGroup)
public:
    QCCryptoGroup() = default;
    ~QCCryptoGroup() override;

    const std::vector<QCCryptoID>& GetMembers() const { return m_members; }
    // A member is kept once.
    void AddMember(const QCCryptoID& id);
    bool HasMember(const QCCryptoID& id) const;

    // Schema 10, the identity, the label, the member count and the members.
    void Serialize(CArchive& ar) override;

private:
    std::vector<QCCryptoID> m_members;
};
