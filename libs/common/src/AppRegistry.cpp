/*
 * Holds the program's registry roots in one object for the whole process: a user and a machine key
 * built from maker, product and version, and a second pair when a common key is given.
 * InitInstance fills them once, and GetRegistry hands them out by type.
 */
#include "Common/AppRegistry.h"

#include <afx.h>
#include <winreg.h>

QCAppRegistry& QCAppRegistry::Instance()
{
    // Never destroyed: documents and panes closed by objects that outlive
    // the statics of this library still save their settings through it.
    static QCAppRegistry* instance = new QCAppRegistry;
    return *instance;
}

BOOL QCAppRegistry::InitInstance(LPCTSTR makerKey, LPCTSTR commonKey, LPCTSTR product, LPCTSTR version,
                                 LPCTSTR defaultSection)
{
    const CString maker(makerKey ? makerKey : L""), common(commonKey ? commonKey : L""),
        name(product ? product : L""), ver(version ? version : L"");
    // A repeated call changes nothing and succeeds only with the same four names; the default
    // section is not compared.
    if (m_initialised)
        return m_makerKey == maker && m_commonKey == common && m_product == name && m_version == ver;
    if (maker.IsEmpty() || name.IsEmpty())
        return FALSE;
    m_makerKey = maker;
    m_commonKey = common;
    m_product = name;
    m_version = ver;
    CString appKey = maker + L"\\" + name;
    if (!ver.IsEmpty())
        appKey += L"\\" + ver;
    const CString section(defaultSection ? defaultSection : L"");
    m_registries[User] = QCRegistry(HKEY_CURRENT_USER, appKey, section);
    m_registries[Machine] = QCRegistry(HKEY_LOCAL_MACHINE, appKey, section);
    if (!common.IsEmpty()) {
        m_registries[UserCommon] = QCRegistry(HKEY_CURRENT_USER, common, section);
        m_registries[MachineCommon] = QCRegistry(HKEY_LOCAL_MACHINE, common, section);
    }
    m_initialised = true;
    return TRUE;
}

QCRegistry& QCAppRegistry::GetRegistry(int type)
{
    // A type outside the four falls back to the user's registry, so the index stays within the
    // array.
    return m_registries[type >= User && type <= MachineCommon ? type : User];
}
