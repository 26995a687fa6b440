// The user's folders on this system: the home folder and the XDG base
// folders, in native form. They are worked out here and nowhere else;
// SHGetFolderPath, the registry's files and the single-instance channel all
// ask this.
#pragma once
#include "windef.h"
#include <string>

enum class VnUserFolder {
    Home,        // $HOME when absolute, else the folder of the user's passwd entry
    DataHome,    // $XDG_DATA_HOME when absolute, else <home>/.local/share
    ConfigHome,  // $XDG_CONFIG_HOME when absolute, else <home>/.config
    CacheHome,   // $XDG_CACHE_HOME when absolute, else <home>/.cache
    Documents,   // $XDG_DOCUMENTS_DIR when absolute, else <home>/Documents when it is a folder, else the home folder
    RuntimeDir,  // $XDG_RUNTIME_DIR when a private folder of the user, else a private folder made under /tmp
};

// The folder's native path, without a trailing slash; it need not exist yet
// (except the runtime folder, which is checked or made). Read afresh on each
// call. Empty, with the last error ERROR_PATH_NOT_FOUND, when there is none:
// without a usable home the folders under it are not made up, and never lie
// in a temporary folder instead.
std::string VnGetUserFolder(VnUserFolder folder);

// A folder for this user alone (no access for others), at a path in the
// program's form: made when missing (its parent must exist), else taken when
// it is the user's own folder and no link, with any access for others
// removed. FALSE, with the last error set, when the path is a file, a link or
// another user's folder, or cannot be made: nothing private may be written
// there then.
BOOL VnCreatePrivateFolder(const wchar_t *path);
