/*
 * Mirrors the user's brush folder tree in memory: the brushes sit in the inherited object map, the
 * category folders in m_groupNames. Load installs the presets, notes the library folder in
 * m_folder and walks it. The path makers, the category list methods and DeleteCategory test their
 * arguments against m_folder, so they refuse all paths while it is empty, as it is before Load.
 * RemoveGroup and RenameGroup touch only the list, whereas DeleteCategory also drops the brushes
 * from memory and the folder from the disk.
 */
#include "model/tables/brushes/StrokeBrushManager_App.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

const wchar_t kBrushes[] = L"Brushes";
const wchar_t kExtension[] = L"vnr";
const wchar_t kInstall[] = L"Install";
const wchar_t kInstallTime[] = L"Brushes Install Time";
const wchar_t kDirectories[] = L"Directories";

// Categories nest no deeper than this: a folder that contains itself (a
// link back up) is not followed for ever.
constexpr int kDeepest = 16;

// The names in a folder that match the pattern, folders or files, in the
// same order on every start whatever the folder's.
std::vector<CString> List(const CString& folder, LPCTSTR pattern, bool folders)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW found {};
    HANDLE hFind = ::FindFirstFileW(folder + L"\\" + pattern, &found);
    // A missing folder looks the same to the callers as one without a match: an empty list.
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do {
        const CString name(found.cFileName);
        // These entries stand for the folder itself and its parent; the recursive callers would
        // walk in circles through them.
        if (name == L"." || name == L"..")
            continue;
        if (((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders)
            names.push_back(name);
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return names;
}

CString BrushPattern()
{
    return CString(L"*.") + kExtension;
}

// Whether path is folder itself or a category path below it: folder, then
// plain components.
bool IsBelow(const CString& path, const CString& folder, bool withRoot)
{
    // An empty folder needs its own test, because its prefix of no length would match any path.
    // The comparison minds letter case.
    if (folder.IsEmpty() || path.Left(folder.GetLength()) != folder)
        return false;
    CString rest = path.Mid(folder.GetLength());
    if (rest.IsEmpty())
        return withRoot;
    // Turns away a neighbour that shares the beginning: for the folder "Brushes", the path
    // "Brushes2\Oil" leaves "2\Oil", which starts with no separator.
    if (rest[0] != L'\\')
        return false;
    int at = 1;
    // Takes the components one by one: "\Oil\Wet" has "Oil" checked, then "Wet". A single one that
    // is no plain name fails the whole path.
    for (;;) {
        const int next = rest.Find(L'\\', at);
        if (!QCFileName::IsPlainName(rest.Mid(at, next < 0 ? rest.GetLength() - at : next - at)))
            return false;
        if (next < 0)
            return true;
        at = next + 1;
    }
}

// The name itself or one of its sub-paths.
bool IsSameOrBelow(const CString& path, const CString& name)
{
    return path == name || (path.Left(name.GetLength()) == name && path.GetLength() > name.GetLength() &&
                            path[name.GetLength()] == L'\\');
}

} // namespace

StrokeBrushManager_App& StrokeBrushManager_App::Instance()
{
    static StrokeBrushManager_App manager;
    // The flag is set at the end of Load, so a load broken off by an exception is tried again on
    // the next call.
    if (!manager.m_bLoaded)
        manager.Load();
    return manager;
}

CString StrokeBrushManager_App::GetBrushFolder()
{
    CString folder;
    if (!QCAppUserFile::Instance().GetUserFolderName(kBrushes, folder, TRUE))
        return CString();
    return folder;
}

void StrokeBrushManager_App::Load()
{
    m_groupNames.RemoveAll();
    // The presets must be in place before the folder is read, or a first start would show none of
    // them. m_folder comes before LoadFolder because it is the folder to walk.
    InstallBrushes();
    m_folder = GetBrushFolder();
    if (!m_folder.IsEmpty())
        LoadFolder(m_folder, true);
    m_bLoaded = true;
}

void StrokeBrushManager_App::InstallBrushes()
{
    QCAppRegistry& registry = QCAppRegistry::Instance();
    const int machineStamp = registry.GetRegistry(QCAppRegistry::Machine).GetInt(kInstall, kInstallTime, 0);
    // The defaults differ so that a first start installs: with neither stamp present, -1 is less
    // than 0. With both stamps at 5 nothing is newer.
    const int userStamp = registry.GetRegistry(QCAppRegistry::User).GetInt(kInstall, kInstallTime, -1);
    const bool newer = userStamp < machineStamp;
    if (newer)
        registry.GetRegistry(QCAppRegistry::User).SetInt(kInstall, kInstallTime, machineStamp);
    QCFileName user;
    if (!QCAppUserFile::Instance().GetUserFileName(kBrushes, user, TRUE))
        return;
    // Equal stamps alone do not stop the copy: a user folder that has been deleted is made and
    // filled again.
    if (!newer && QCFileName::IsFolder(user.GetPathName()))
        return;
    if (!QCFileName::CreateFolder(user.GetPathName()))
        return;
    const CString installed = registry.GetRegistry(QCAppRegistry::Machine).GetString(kDirectories, kBrushes);
    if (!installed.IsEmpty())
        CopyBrushFolder(installed, user.GetPathName());
}

namespace {

void CopyFolder(const CString& source, const CString& destination, int depth)
{
    // The top folder has depth 0, so files are copied from as far as 16 folders below it. A folder
    // one step deeper is still created, but stays empty.
    if (depth > kDeepest)
        return;
    for (const CString& sub : List(source, L"*.*", true)) {
        const CString target = destination + L"\\" + sub;
        // A folder that cannot be made takes its whole branch out of the copy; its neighbours
        // still follow.
        if (QCFileName::CreateFolder(target))
            CopyFolder(source + L"\\" + sub, target, depth + 1);
    }
    for (const CString& file : List(source, BrushPattern(), false)) {
        // What the user has, changed or made anew, stays.
        if (!QCFileName::Exists(destination + L"\\" + file))
            QuarnGDI::CStroke_Brush::StoreProxy(source, destination, file);
    }
}

} // namespace

void StrokeBrushManager_App::CopyBrushFolder(const CString& source, const CString& destination)
{
    CopyFolder(source, destination, 0);
}

void StrokeBrushManager_App::LoadFolder(const CString& folder, bool recurse)
{
    LoadFolder(folder, recurse, 0);
}

void StrokeBrushManager_App::LoadFolder(const CString& folder, bool recurse, int depth)
{
    if (depth > kDeepest)
        return;
    for (const CString& sub : List(folder, L"*.*", true)) {
        const CString path = folder + L"\\" + sub;
        // A category is noted ahead of its own sub-categories. Without recurse only the direct
        // sub-folders are noted, and the brushes inside them are not read.
        m_groupNames.Add(path);
        if (recurse)
            LoadFolder(path, recurse, depth + 1);
    }
    for (const CString& file : List(folder, BrushPattern(), false)) {
        Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
        // The name must be set before SerializeFile, which is given no path; SaveAll later writes
        // the brush under the name it holds.
        brush->SetFileName(folder + L"\\" + file);
        // A file that fails to read is passed over, and the loading goes on with the next.
        if (brush->SerializeFile(TRUE))
            Add(brush.Get());
    }
}

bool StrokeBrushManager_App::IsInLibrary(const CString& path, bool withRoot) const
{
    return IsBelow(path, m_folder, withRoot);
}

bool StrokeBrushManager_App::AddGroupName(const CString& name)
{
    if (!IsInLibrary(name, false))
        return false;
    // Stops at the first name not less than the new one, which is either its duplicate or the
    // place to insert it: "B" stops at 1 in a list of "A" and "C".
    INT_PTR at = 0;
    while (at < m_groupNames.GetSize() && m_groupNames[at] < name)
        ++at;
    if (at < m_groupNames.GetSize() && m_groupNames[at] == name)
        return true;
    m_groupNames.InsertAt(at, name);
    return true;
}

void StrokeBrushManager_App::RemoveGroup(const CString& name)
{
    // A name that is no category would match everything ("") or a
    // neighbour sharing its beginning ("Art" and "Artistic").
    if (!IsInLibrary(name, false))
        return;
    // Runs from the end, so that a removal does not shift the names still to be looked at.
    for (INT_PTR i = m_groupNames.GetSize() - 1; i >= 0; --i)
        if (IsSameOrBelow(m_groupNames[i], name))
            m_groupNames.RemoveAt(i);
}

void StrokeBrushManager_App::RenameGroup(const CString& oldName, const CString& newName)
{
    if (!IsInLibrary(oldName, false) || !IsInLibrary(newName, false))
        return;
    // Replaces just the leading part: when "Oil" becomes "Ink", "Oil\Wet" becomes "Ink\Wet". The
    // folders on disk and the file names held by the brushes are not touched here.
    for (INT_PTR i = 0; i < m_groupNames.GetSize(); ++i)
        if (IsSameOrBelow(m_groupNames[i], oldName))
            m_groupNames[i] = newName + m_groupNames[i].Mid(oldName.GetLength());
}

CString StrokeBrushManager_App::MakeCategoryPath(const CString& parent, const CString& name) const
{
    if (!IsInLibrary(parent, true) || !QCFileName::IsPlainName(name))
        return CString();
    return parent + L"\\" + name;
}

CString StrokeBrushManager_App::MakeBrushPath(const CString& category, const CString& name) const
{
    if (!IsInLibrary(category, true) || !QCFileName::IsPlainName(name))
        return CString();
    // The extension is the one LoadFolder searches for, so a brush saved under this path is found
    // on the next start.
    return category + L"\\" + name + L"." + kExtension;
}

bool StrokeBrushManager_App::DeleteCategory(const CString& category)
{
    if (!IsInLibrary(category, false) || !QCFileName::IsFolder(category))
        return false;
    // The brushes leave memory before their folder goes; a later SaveAll would otherwise still try
    // to write them there. As erase returns the following entry, the loop steps on by itself only
    // when nothing was erased.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        const auto* pBrush = dynamic_cast<const QuarnGDI::CStroke_Brush*>(it->second.Get());
        if (pBrush != nullptr && IsSameOrBelow(pBrush->GetFileName(), category))
            it = m_objects.erase(it);
        else
            ++it;
    }
    RemoveGroup(category);
    // Links inside the category go, not what they lead to.
    return QCFileName::DeleteFolderTree(category);
}

void StrokeBrushManager_App::SaveAll()
{
    if (!m_bLoaded)
        return;
    // FALSE stores, where LoadFolder passes TRUE to read. Entries that are not stroke brushes are
    // passed over.
    for (auto it = Begin(); it != End(); ++it)
        if (auto* pBrush = dynamic_cast<QuarnGDI::CStroke_Brush*>(it->second.Get()))
            pBrush->SerializeFile(FALSE);
}
