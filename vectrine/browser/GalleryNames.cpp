/*
 * Empties the caller's list and refills it from the user registry, so that it never comes back
 * without an entry.
 */
#include "browser/GalleryNames.h"

#include <Common/AppRegistry.h>

#include <afxwin.h>

void GetGalleryCDNames(CGalleryNames& names)
{
    names.RemoveAll();
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    std::vector<CString> values;
    registry.GetValueNameList(L"Galleries", values);
    for (const CString& name : values) {
        const CString text = registry.GetString(L"Galleries", name, L"");
        if (text.IsEmpty() || (text[0] != L'D' && text[0] != L'G'))
            continue;
        CGalleryName entry;
        entry.m_strName = name;
        entry.m_kind = text[0];
        // A value of G, a tab and Flowers gives kind G and second string Flowers; without a tab
        // the second string is empty.
        const int tab = text.Find(L'\t');
        entry.m_strSecond = tab >= 0 ? text.Mid(tab + 1) : CString();
        names.Add(entry);
    }
    if (names.GetSize() == 0) {
        CGalleryName entry;
        entry.m_strName = L"Default Gallery";
        names.Add(entry);
    }
}
