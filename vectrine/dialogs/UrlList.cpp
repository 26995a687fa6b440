/*
 * Holds the addresses in one shared list that is filled from numbered registry values while empty,
 * grown by new addresses and written back whole in list order.
 */
#include "dialogs/UrlList.h"

#include "model/settings/RegistryKey.h"

namespace {

constexpr LPCTSTR kSubKey = L"URLs";

CString ValueName(int index)
{
    CString name;
    name.Format(L"URL %d", index);
    return name;
}

} // namespace

CUrlList& CUrlList::Instance()
{
    static CUrlList list;
    return list;
}

void CUrlList::Load()
{
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_COMMON);
    // A second box must not append the stored addresses again, so a filled list is left alone.
    if (!IsEmpty() || pKey == nullptr)
        return;
    for (int i = 0;; ++i) {
        CString url;
        // With URL 0, URL 1 and URL 3 stored, only the first two load.
        if (!pKey->GetString(kSubKey, ValueName(i), url))
            break;
        AddTail(url);
    }
}

void CUrlList::Save() const
{
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_COMMON);
    if (pKey == nullptr)
        return;
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos != nullptr; ++i)
        pKey->SetString(kSubKey, ValueName(i), GetNext(pos));
}

bool CUrlList::Remember(const CString& url)
{
    if (url.IsEmpty())
        return false;
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        if (GetNext(pos) == url)
            return false;
    AddTail(url);
    return true;
}
