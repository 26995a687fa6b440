/*
 * Keeps one shared key prefix and joins it with a bar's name into a section name, which is empty
 * when either part is missing.
 */
#include <QUI/ControlBarMgr.h>

namespace {

CString& SubKey()
{
    static CString subKey;
    return subKey;
}

} // namespace

void QUIControlBarMgr::SetRegSubKey(LPCTSTR subKey) { SubKey() = subKey ? subKey : L""; }

const CString& QUIControlBarMgr::GetRegSubKey() { return SubKey(); }

CString QUIControlBarMgr::GetBarSection(LPCTSTR barName)
{
    if (!barName || !*barName || SubKey().IsEmpty())
        return CString();
    return SubKey() + L"\\" + barName;
}
