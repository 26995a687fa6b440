// CUpdateProduct: the check for a newer version of a product, by its name
// and version, keeping its own settings in the registry it is given. Each
// check answers true when the program must close so that a downloaded
// update can run.
//
// No update service is set up here: ManualCheck tells the user so (and puts
// the same text in the output string), AutomaticCheck does nothing; both
// answer false. Nothing is ever downloaded or run.
#pragma once

#include <afxstr.h>

class QCRegistry;

class CUpdateProduct
{
public:
    CUpdateProduct(QCRegistry& registry, const CString& product, const CString& version);
    ~CUpdateProduct();
    CUpdateProduct(const CUpdateProduct&) = delete;
    CUpdateProduct& operator=(const CUpdateProduct&) = delete;

    bool AutomaticCheck(CString& output);
    bool ManualCheck(CString& output);

    const CString& GetProduct() const { return m_product; }
    const CString& GetVersion() const { return m_version; }

private:
    QCRegistry& m_registry;
    CString m_product;
    CString m_version;
};
