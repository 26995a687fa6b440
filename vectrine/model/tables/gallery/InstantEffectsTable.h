// CInstantEffectsTable: one file of instant-effect presets under the user's
// instant-effects folder ("InstantEffectsDir"), and the folder operations the
// Styles pane manages its categories (the folder's sub-folders) with.
//
// Names from the pane become paths, so they are checked: a category name or
// a new file name is one plain name (not empty, no separator, no drive, not
// "." or ".."); a table's name is a path inside the folder. Anything else is
// refused and changes nothing.
#pragma once

#include "model/settings/ConfigurableFromFile.h"

#include <afx.h>
#include <afxcoll.h>

class CInstantEffect;

class CInstantEffectsTable : public CObject, public CConfigurableFromFile
{
    DECLARE_SERIAL(CInstantEffectsTable)
public:
    // The table's file: a path relative to the effects folder.
    explicit CInstantEffectsTable(LPCTSTR name = L"");
    ~CInstantEffectsTable() override;
    CInstantEffectsTable(const CInstantEffectsTable&) = delete;
    CInstantEffectsTable& operator=(const CInstantEffectsTable&) = delete;

    int GetCount() const { return static_cast<int>(m_effects.GetSize()); }
    CInstantEffect* GetAt(int n) const;
    // Takes the preset.
    void Add(CInstantEffect* effect);
    void SetName(int n, LPCTSTR name);
    // The preset goes and is deleted.
    void RemoveAt(int n);
    // The table's file relative to the effects folder.
    CString GetTableName() const { return m_fileName.GetPathName(); }

    // The folder's (or its sub-folder's) folders and files; false when it
    // cannot be had or the sub-folder is not inside it.
    static bool ListFolder(CStringList& folders, CStringList& files, LPCTSTR subFolder = nullptr);
    // The category operations below take a plain name inside the folder's
    // sub-folder parent (a relative path inside it; none for the folder).
    // folder\parent\name\ made; true when it is there already (file or folder).
    static bool CreateCategory(LPCTSTR name, LPCTSTR parent = nullptr);
    // folder\parent\name\ deleted with everything in it; a link inside is
    // removed, never followed.
    static bool DeleteCategory(LPCTSTR name, LPCTSTR parent = nullptr);
    // folder\parent\oldName\ moved to folder\parent\newName\ when the first is
    // a folder and the second does not exist.
    static bool RenameCategory(LPCTSTR oldName, LPCTSTR newName, LPCTSTR parent = nullptr);
    // Saves the table, then moves its file to the new name in the same
    // folder when no file has that name.
    bool RenameFile(LPCTSTR newName);
    BOOL DeleteFile() const { return CConfigurableFromFile::DeleteFile(); }
    // One plain name, as categories and new file names must be.
    static bool IsPlainName(LPCTSTR name);

    CString GetValueName() const override { return L"InstantEffectsDir"; }
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    void SetDefaults() override {}
    void BeforeLoad() override { RemoveAll(); }
    // The presets as an object array: a count, then each preset as an object.
    void Serialize(CArchive& ar) override;

private:
    void RemoveAll();
    // folder\parent\name, or empty when the name is not plain, the parent
    // not a relative path inside the folder, or there is no folder.
    static CString CategoryPath(LPCTSTR name, LPCTSTR parent);

    CObArray m_effects;
};
