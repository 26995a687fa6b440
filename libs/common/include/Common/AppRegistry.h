// The program's registries: its key and the maker's common key, of the current
// user and of the machine. Set up once at start-up.
#pragma once

#include "Registry.h"

class QCAppRegistry
{
public:
    enum Type : int {
        User = 0,  // HKEY_CURRENT_USER\<maker key>\<product>\<version>
        UserCommon = 1,  // HKEY_CURRENT_USER\<common key>
        Machine = 2,  // HKEY_LOCAL_MACHINE\<maker key>\<product>\<version>
        MachineCommon = 3,  // HKEY_LOCAL_MACHINE\<common key>
    };

    static QCAppRegistry& Instance();

    // makerKey "Software\Quarn", commonKey "Software\Quarn\Common", product,
    // version and the section used when a call names none. Only the first
    // call sets them; a later one answers whether it asked for the same.
    BOOL InitInstance(LPCTSTR makerKey, LPCTSTR commonKey, LPCTSTR product, LPCTSTR version,
                      LPCTSTR defaultSection = L"Misc");
    bool IsInitialised() const { return m_initialised; }

    // An unknown type gives the user's registry. Before InitInstance every
    // registry reads nothing and writes nothing.
    QCRegistry& GetRegistry(int type = User);

    const CString& GetMakerKey() const { return m_makerKey; }
    const CString& GetCommonKey() const { return m_commonKey; }
    const CString& GetProduct() const { return m_product; }
    const CString& GetVersion() const { return m_version; }

private:
    QCAppRegistry() = default;

    bool m_initialised { false };
    CString m_makerKey;
    CString m_commonKey;
    CString m_product;
    CString m_version;
    QCRegistry m_registries[4];
};
