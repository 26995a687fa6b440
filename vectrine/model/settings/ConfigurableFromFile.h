// A settings object kept as a file in a per-user folder; the folder is the
// one that a value under "Directories" names.
#pragma once

#include "model/settings/ConfigurableSerializable.h"

#include <Common/FileName.h>
#include <afxcoll.h>
#include <windows.h>

class CConfigurableFromFile : public CConfigurableSerializable
{
public:
    // The file's own name, without folder.
    explicit CConfigurableFromFile(LPCTSTR fileName) : m_fileName(fileName) {}

    CString GetKeyName() const override { return g_strKeyDirectories; }
    // A copy found unreadable in this run is first set aside under a new
    // name; when that cannot be done nothing is stored.
    void SaveTo(LPCTSTR key) override;
    // A missing file (or no folder): the defaults, stored at once. A file
    // that exists but cannot be read: the defaults for this run, the file
    // left as it is and named in one message.
    void LoadFrom(LPCTSTR key) override;

    // The file in the per-user folder that the value names under the key
    // (made when missing); empty when there is none.
    QCFileName GetFilePath(LPCTSTR key) const;
    BOOL DeleteFile() const;
    // The per-user folder that valueName names under "Directories" (made
    // when missing); empty when it cannot be had.
    static QCFileName GetFolder(LPCTSTR valueName);
    // Appends the names of the files (not folders) in that folder or its
    // subfolder; FALSE when the folder cannot be had.
    static BOOL ListFiles(CStringList& files, LPCTSTR valueName, LPCTSTR subFolder = nullptr);
    static BOOL ListFolderEntries(CStringList& folders, CStringList& files, LPCTSTR valueName,
                                  LPCTSTR subFolder = nullptr);

protected:
    QCFileName m_fileName;
};
