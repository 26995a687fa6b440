/*
 * Reads the values of one machine-wide registry section into labelled entries and finds an entry
 * by its label. Entries are collected in a local vector, given a default if none was usable,
 * sorted, and only then copied to the caller's array. An index from the lookup holds until that
 * array is filled again.
 */
#include "dialogs/controls/GalleryNames.h"

#include "Vectrine/SharedControlsRes.h"

#include <Common/AppRegistry.h>

#include <afxwin.h>

#include <algorithm>
#include <vector>

void GetGalleryCDNames(CGalleryNames& names)
{
    names.RemoveAll();
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::MachineCommon);
    std::vector<CString> values;
    registry.GetValueNameList(L"GalleryCDName", values);
    std::vector<CGalleryName> found;
    for (const CString& name : values) {
        const CString text = registry.GetString(L"GalleryCDName", name, L"");
        const int semicolon = text.Find(L';');
        // Also keeps the read below in range: "Disc;" has 5 characters with the semicolon at 4,
        // and 4 + 1 >= 5 skips it.
        if (semicolon < 0 || semicolon + 1 >= text.GetLength())
            continue;
        const wchar_t kind = text[semicolon + 1];
        if (kind != L'D' && kind != L'G')
            continue;
        CGalleryName entry;
        entry.m_strName = name;
        entry.m_strLabel = text.Left(semicolon);
        entry.m_kind = kind;
        found.push_back(entry);
    }
    if (found.empty()) {
        CGalleryName entry;
        entry.m_strLabel.LoadString(IDS_GALLERY_DEFAULT);
        found.push_back(entry);
    }
    // Compare is case-sensitive, so within a kind "Zoo" comes before "apple".
    std::stable_sort(found.begin(), found.end(), [](const CGalleryName& a, const CGalleryName& b) {
        if (a.m_kind != b.m_kind)
            return a.m_kind < b.m_kind;
        return a.m_strLabel.Compare(b.m_strLabel) < 0;
    });
    for (const CGalleryName& entry : found)
        names.Add(entry);
}

int FindGalleryCD(const CGalleryNames& names, const CString& label)
{
    for (int i = 0; i < names.GetSize(); ++i)
        if (names.GetAt(i).m_strLabel == label)
            return i;
    return -1;
}
