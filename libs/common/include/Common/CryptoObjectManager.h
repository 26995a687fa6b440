// QCCryptoObjectManager: a table of shared objects keyed by identity. The
// table holds one reference to each object; Begin and End walk it in the
// order of the identities.
#pragma once

#include "CryptoObject.h"

#include <Kernel/Ptr.h>

#include <afxobject.h>

#include <map>

class QCCryptoObjectManager : public CObject
{
    DECLARE_DYNAMIC(QCCryptoObjectManager)
public:
    using Map = std::map<QCCryptoID, Kernel::CPtr<QCCryptoObject>>;
    using const_iterator = Map::const_iterator;

    QCCryptoObjectManager() = default;
    QCCryptoObjectManager(const QCCryptoObjectManager&) = delete;
    QCCryptoObjectManager& operator=(const QCCryptoObjectManager&) = delete;
    ~QCCryptoObjectManager() override;

    // Keeps the object under its identity unless that identity is already
    // kept (the given object is then not stored); false for null.
    virtual bool Add(QCCryptoObject* pObject);
    // Forgets the object of that identity; false when there is none.
    virtual bool Remove(const QCCryptoID& id);
    // The object of that identity, borrowed; null when absent.
    virtual QCCryptoObject* Get(const QCCryptoID& id) const;

    const_iterator Begin() const { return m_objects.begin(); }
    const_iterator End() const { return m_objects.end(); }
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    void RemoveAll() { m_objects.clear(); }

protected:
    Map m_objects;
};
