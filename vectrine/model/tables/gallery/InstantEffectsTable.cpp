/*
 * Keeps an owned list of presets that loads from and saves to one file, and manages the folders in
 * which such files lie. The folder operations are static and go through CategoryPath, which turns
 * checked names into a full path or an empty string that the callers treat as refusal. ListFolder
 * checks its sub-folder itself. Renaming the table's own file saves it, moves it and only then
 * changes the stored name.
 */
#include "model/tables/gallery/InstantEffectsTable.h"

#include "model/tables/gallery/InstantEffect.h"

#include <Common/FileName.h>

#include <windows.h>

IMPLEMENT_SERIAL(CInstantEffectsTable, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr LPCTSTR kValueName = L"InstantEffectsDir";

} // namespace

CInstantEffectsTable::CInstantEffectsTable(LPCTSTR name) : CConfigurableFromFile(name) {}

CInstantEffectsTable::~CInstantEffectsTable()
{
    RemoveAll();
}

// CObArray does not delete what its pointers refer to, so the presets go first. The destructor,
// BeforeLoad and the reading branch of Serialize rely on this.
void CInstantEffectsTable::RemoveAll()
{
    for (INT_PTR i = 0; i < m_effects.GetSize(); ++i)
        delete m_effects[i];
    m_effects.RemoveAll();
}

CInstantEffect* CInstantEffectsTable::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? static_cast<CInstantEffect*>(m_effects[n]) : nullptr;
}

// Null is dropped here and refused when reading, so the list holds no null entries. The preset
// must come from new and belong to no other table, since this one deletes it.
void CInstantEffectsTable::Add(CInstantEffect* effect)
{
    if (effect != nullptr)
        m_effects.Add(effect);
}

void CInstantEffectsTable::SetName(int n, LPCTSTR name)
{
    if (CInstantEffect* effect = GetAt(n))
        effect->SetName(name);
}

void CInstantEffectsTable::RemoveAt(int n)
{
    if (CInstantEffect* effect = GetAt(n)) {
        // Taken out of the list before it is deleted, so the list does not keep a dangling
        // pointer.
        m_effects.RemoveAt(n);
        delete effect;
    }
}

bool CInstantEffectsTable::IsPlainName(LPCTSTR name)
{
    return QCFileName::IsPlainName(name);
}

CString CInstantEffectsTable::CategoryPath(LPCTSTR name, LPCTSTR parent)
{
    // Null and an empty parent both mean the effects folder itself. With parent "A" and name "B"
    // the result is folder\A\B.
    const bool inParent = parent != nullptr && *parent != 0;
    if (!IsPlainName(name) || (inParent && !QCFileName::IsSafeRelativeName(parent)))
        return CString();
    const QCFileName folder = GetFolder(kValueName);
    if (folder.IsEmpty())
        return CString();
    const CString base = inParent ? QCFileName::Join(folder.GetPathName(), parent) : folder.GetPathName();
    return base.IsEmpty() ? CString() : QCFileName::Join(base, name);
}

bool CInstantEffectsTable::ListFolder(CStringList& folders, CStringList& files, LPCTSTR subFolder)
{
    if (subFolder != nullptr && *subFolder != 0 && !QCFileName::IsSafeRelativeName(subFolder))
        return false;
    return ListFolderEntries(folders, files, kValueName, subFolder) != FALSE;
}

bool CInstantEffectsTable::CreateCategory(LPCTSTR name, LPCTSTR parent)
{
    const CString path = CategoryPath(name, parent);
    if (path.IsEmpty())
        return false;
    // CreateDirectoryW makes only the last level, so the parent must exist already.
    return QCFileName::Exists(path) || QCFileName::IsFolder(path) || CreateDirectoryW(path, nullptr) != FALSE;
}

bool CInstantEffectsTable::DeleteCategory(LPCTSTR name, LPCTSTR parent)
{
    // An empty name would be the effects folder itself: refused with the rest.
    const CString path = CategoryPath(name, parent);
    if (path.IsEmpty() || !QCFileName::IsFolder(path))
        return false;
    // A category that is itself a link goes as a link.
    if (::DeleteFileW(path))
        return true;
    // An ordinary folder gets here because DeleteFileW fails on directories.
    return QCFileName::DeleteFolderTree(path);
}

bool CInstantEffectsTable::RenameCategory(LPCTSTR oldName, LPCTSTR newName, LPCTSTR parent)
{
    const CString from = CategoryPath(oldName, parent);
    const CString to = CategoryPath(newName, parent);
    if (from.IsEmpty() || to.IsEmpty() || !QCFileName::IsFolder(from) || QCFileName::Exists(to) || QCFileName::IsFolder(to))
        return false;
    return MoveFileW(from, to) != FALSE;
}

bool CInstantEffectsTable::RenameFile(LPCTSTR newName)
{
    if (!IsPlainName(newName))
        return false;
    // Saved before the move so that the file carries the presets as they are now under its new
    // name.
    Save();
    const QCFileName current = GetFilePath(GetKeyName());
    if (current.IsEmpty())
        return false;
    const CString target = QCFileName::Join(current.GetPath(), newName);
    if (target.IsEmpty() || QCFileName::Exists(target) || !MoveFileW(current, target))
        return false;
    // The name stays relative to the effects folder, its category included.
    const CString category = QCFileName::GetPath(m_fileName.GetPathName());
    // Reached only after the move succeeded, so a refused rename keeps the old name. A table
    // "Glow\Old" renamed to "New" becomes "Glow\New".
    m_fileName = category.IsEmpty() ? CString(newName) : QCFileName::Join(category, newName);
    return true;
}

void CInstantEffectsTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_effects.GetSize()));
        for (INT_PTR i = 0; i < m_effects.GetSize(); ++i)
            ar.WriteObject(m_effects[i]);
        return;
    }
    RemoveAll();
    // The count is checked before the loop: a class tag takes two bytes, so with 100 bytes left
    // more than 50 presets cannot be there and the read is given up.
    const DWORD_PTR count = ar.ReadCount();
    // Each preset takes at least a class tag.
    if (count > ar.GetAvailableBound() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* read = ar.ReadObject(RUNTIME_CLASS(CInstantEffect));
        // One object in two slots would be deleted twice by RemoveAll, so a repeated reference is
        // refused like a null one. Presets read before the failure stay in the list, which owns
        // them.
        if (read == nullptr || !ar.IsUnsharedRead(read))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_effects.Add(read);
    }
}
