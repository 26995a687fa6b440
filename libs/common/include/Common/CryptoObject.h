// QCCryptoObject: the base of objects that tables share by identity: an
// identity, a label and a reference count, and the table it is kept in (a
// back pointer only; the table holds the reference).
#pragma once

#include "CryptoID.h"

#include <Kernel/RefCount.h>

#include <afxobject.h>
#include <afxstr.h>

class QCCryptoObjectManager;

class QCCryptoObject : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(QCCryptoObject)
public:
    // A new identity.
    QCCryptoObject();
    // The same identity and label; kept in no table.
    QCCryptoObject(const QCCryptoObject& other);
    // The other's label; identity and table stay.
    QCCryptoObject& operator=(const QCCryptoObject& other);
    ~QCCryptoObject() override;

    const QCCryptoID& GetID() const { return m_id; }
    void SetID(const QCCryptoID& id) { m_id = id; }
    const CString& GetLabel() const { return m_label; }
    void SetLabel(LPCTSTR label) { m_label = label ? label : L""; }

    QCCryptoObjectManager* GetManager() const { return m_pManager; }
    void SetManager(QCCryptoObjectManager* pManager) { m_pManager = pManager; }

private:
    QCCryptoID m_id;
    CString m_label;
    QCCryptoObjectManager* m_pManager { nullptr };
};
