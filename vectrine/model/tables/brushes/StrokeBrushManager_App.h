// The application's library of stroke brushes: the brush files ("vnr") of
// the user's "Brushes" folder, every sub-folder a category. One for the
// program, loaded on first use; the installation's preset brushes are copied
// into the folder on the user's first start and again whenever the
// installation is newer than the user's copy.
//
// Names that the Brushes pane or a document offers become paths only through
// MakeCategoryPath and MakeBrushPath, which keep them inside the library.
#pragma once

#include <Common/CryptoObjectManager.h>

#include <afxcoll.h>
#include <afxstr.h>

class StrokeBrushManager_App : public QCCryptoObjectManager
{
public:
    // Loaded the first time it is asked for.
    static StrokeBrushManager_App& Instance();

    StrokeBrushManager_App() = default;

    // Installs the presets when due, then reads every brush of the library.
    // Brushes already kept stay.
    void Load();
    bool IsLoaded() const { return m_bLoaded; }
    // The per-user "Brushes" folder; empty without a per-user area.
    static CString GetBrushFolder();

    // Copies the installation's preset brushes into the user's folder when
    // the user has none or the installation's stamp is newer than the user's.
    static void InstallBrushes();
    // Copies the brush files and sub-folders of source into destination;
    // brush files the destination has already are left alone.
    static void CopyBrushFolder(const CString& source, const CString& destination);
    // Reads the folder's brushes and notes its sub-folders as categories
    // (all the way down when recurse is set).
    void LoadFolder(const CString& folder, bool recurse);

    // Category folder paths (full paths).
    const CStringArray& GetGroupNames() const { return m_groupNames; }
    // Inserted in order, once; a path outside the library is refused.
    bool AddGroupName(const CString& name);
    // The category and its sub-categories leave the list.
    void RemoveGroup(const CString& name);
    // The category and its sub-categories take the new folder in place of
    // the old one.
    void RenameGroup(const CString& oldName, const CString& newName);

    // The folder of a new category of that name inside parent (the library
    // folder or one of its categories); empty when the name is no plain
    // folder name or the parent is not part of the library.
    CString MakeCategoryPath(const CString& parent, const CString& name) const;
    // The file of a brush of that name in a category (or the library
    // folder itself); empty on the same terms.
    CString MakeBrushPath(const CString& category, const CString& name) const;
    // Deletes a category's folder with its brushes and sub-categories, and
    // forgets them. Only a category of the library is deleted, never the
    // library folder itself.
    bool DeleteCategory(const CString& category);

    // Writes every brush back to its own file; nothing before Load.
    virtual void SaveAll();

private:
    // Whether the path is the library folder (withRoot) or lies below it.
    bool IsInLibrary(const CString& path, bool withRoot) const;
    void LoadFolder(const CString& folder, bool recurse, int depth);

    CStringArray m_groupNames;
    CString m_folder;
    bool m_bLoaded { false };
};
