// The per-user file area: the user's application data folder (SHGetFolderPath;
// $XDG_DATA_HOME, else ~/.local/share) joined with the program's user folder (maker, product and version), and the named
// folders and files in it. Paths are in the program's Windows form. A name
// taken from the registry or the caller never leads out of the area.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

class QCAppUserFile
{
public:
    static QCAppUserFile& Instance();

    // installFolder: the installation's folder; userSubFolder: the user
    // folder below the data folder, "Quarn\Vectrine\8.0". FALSE when the sub
    // folder is not a plain relative name.
    BOOL InitInstance(LPCTSTR installFolder, LPCTSTR userSubFolder);
    bool IsInitialised() const { return !m_userSubFolder.IsEmpty(); }
    const CString& GetInstallFolder() const { return m_installFolder; }

    // The area itself (created when create is set); FALSE and the output
    // untouched when it cannot be had.
    BOOL GetUserFolder(CString& folder, BOOL create = TRUE) const;
    // The area's folder of that name ("Recent", "Brushes").
    BOOL GetUserFolderName(LPCTSTR name, CString& folder, BOOL create = TRUE) const;
    // The area's file of that name; its folder is made when create is set.
    BOOL GetUserFileName(LPCTSTR name, QCFileName& file, BOOL create = FALSE) const;

    // The per-user folder that the user's registry names under section and
    // value: a name relative to the area, or a path inside it. Without a
    // usable value the folder is the value name less a final "Dir"
    // ("PalettesDir": "Palettes"); a folder made that way is written back as
    // the value's path. FALSE and the output untouched when the folder does
    // not exist and create is not set, or cannot be made.
    BOOL GetUserRegFolder(LPCTSTR section, LPCTSTR value, CString& folder, BOOL create) const;
    // The per-user file the user's registry names under section and value
    // (as for folders), else the file the machine's registry names inside the
    // installation folder, else defaultName in the area; FALSE when none.
    BOOL GetUserRegFile(LPCTSTR section, LPCTSTR value, QCFileName& file, LPCTSTR defaultName, BOOL create) const;

private:
    QCAppUserFile() = default;

    // A registry text as a path below base: relative names join it, absolute
    // ones must lie inside it. Empty when neither.
    static CString Resolve(const CString& base, const CString& text);

    CString m_installFolder;
    CString m_userSubFolder;
};
