/*
 * Keeps objects in a map keyed by their identity, for lookup and removal.
 */
#include "Common/CryptoObjectManager.h"

IMPLEMENT_DYNAMIC(QCCryptoObjectManager, CObject)

QCCryptoObjectManager::~QCCryptoObjectManager() = default;

bool QCCryptoObjectManager::Add(QCCryptoObject* pObject)
{
    if (pObject == nullptr)
        return false;
    // An entry already held under this identity stays in place, and the result is true all the
    // same.
    m_objects.try_emplace(pObject->GetID(), pObject);
    return true;
}

bool QCCryptoObjectManager::Remove(const QCCryptoID& id)
{
    return m_objects.erase(id) != 0;
}

QCCryptoObject* QCCryptoObjectManager::Get(const QCCryptoID& id) const
{
    const auto found = m_objects.find(id);
    return found != m_objects.end() ? found->second.Get() : nullptr;
}
