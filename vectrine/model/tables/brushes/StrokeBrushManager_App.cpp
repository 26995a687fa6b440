#include "model/tables/brushes/StrokeBrushManager_App.h"

#include <Common/AppUserFile.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

StrokeBrushManager_App& StrokeBrushManager_App::Instance()
{
    static StrokeBrushManager_App manager;
    return manager;
}

StrokeBrushManager_App::StrokeBrushManager_App()
{
    QCAppUserFile::Instance().GetUserFolderName(L"Brushes", m_folder, TRUE);
    Reload();
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_App::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_brushes[static_cast<size_t>(index)].Get() : nullptr;
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_App::Find(const GUID& id) const
{
    for (const auto& brush : m_brushes)
        if (std::memcmp(&brush->GetID(), &id, sizeof(GUID)) == 0)
            return brush.Get();
    return nullptr;
}

void StrokeBrushManager_App::Reload()
{
    m_brushes.clear();
    if (m_folder.IsEmpty())
        return;
    std::vector<CString> files;
    WIN32_FIND_DATAW found {};
    HANDLE hFind = ::FindFirstFileW(m_folder + L"\\*", &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.emplace_back(found.cFileName);
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    // The same order on every start, whatever the folder's.
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    for (const CString& file : files) {
        Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
        brush->SetFileName(m_folder + L"\\" + file);
        if (brush->SerializeFile(TRUE))
            m_brushes.push_back(brush);
    }
}
