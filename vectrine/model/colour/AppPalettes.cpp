/*
 * Keeps a list of palette file names beside the palette in use. The two are linked only at
 * construction, when the first listed file is loaded; later rescans and removals change the list
 * and leave the current palette alone. Indexes handed out by FindPaletteFile hold only until the
 * list next changes.
 */
#include "model/colour/AppPalettes.h"

#include "model/settings/Configurable.h"

#include <Common/AppUserFile.h>

#include <vnpath.h>
#include <vntext.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CAppPalettes::CAppPalettes()
{
    RescanPaletteFiles();
    m_pCurrent = new CColourTableVnUser(m_files.empty() ? L"" : m_files.front().GetString());
    if (!m_files.empty())
        m_pCurrent->LoadFromFile();
}

void CAppPalettes::SetCurrentPalette(CColourTableVnUser* pPalette)
{
    // Null is ignored, which keeps the current palette from ever becoming null.
    if (pPalette != nullptr)
        m_pCurrent = pPalette;
}

CString CAppPalettes::GetFileName(int index) const
{
    return index >= 0 && index < GetFileCount() ? m_files[size_t(index)] : CString();
}

void CAppPalettes::RescanPaletteFiles()
{
    // Cleared before the folder is looked up, so a folder that cannot be found gives an empty list
    // rather than a stale one.
    m_files.clear();
    CString folder;
    if (!QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", folder, TRUE))
        return;
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string native = VnToNativePath(folder.GetString());
    for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const CString name(VnFileNameToWide(it->path().filename().string()).c_str());
        // The length test turns away a file called just ".plt"; "a.plt", five characters long,
        // passes.
        if (name.GetLength() > 4 && name.Right(4).CompareNoCase(L".plt") == 0)
            m_files.push_back(name);
    }
    std::sort(m_files.begin(), m_files.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
}

int CAppPalettes::FindPaletteFile(LPCTSTR name) const
{
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].CompareNoCase(name) == 0)
            return static_cast<int>(i);
    return -1;
}

void CAppPalettes::RemovePaletteFile(int index)
{
    if (index >= 0 && index < GetFileCount())
        m_files.erase(m_files.begin() + index);
}

CAppPalettes& GetAppPalettes()
{
    static CAppPalettes palettes;
    return palettes;
}
