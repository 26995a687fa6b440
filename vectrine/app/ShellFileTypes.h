// The program's document types, registered for the current user: a
// shared-mime-info package and a desktop entry that opens the files with
// this program, under the user's data folder.
#pragma once

#include <string>

class CDocTemplate;

struct UserFileTypeFolders {
    std::string mimePackages;  // <data>/mime/packages
    std::string applications;  // <data>/applications
};

// The folders of the user's data folder (vnfolders.h); both empty when the
// user has no home.
UserFileTypeFolders GetUserFileTypeFolders();

// Writes the package (drawings, animations and templates by their
// extensions) and the desktop entry, each only when it differs from what is
// there; then asks the desktop's databases to refresh when their tools are
// installed. False when the user has no data folder or a file could not be
// written.
bool RegisterUserFileTypes(const CDocTemplate& docTemplate);

// The texts written, for the program at exePath.
std::string MakeMimePackage();
std::string MakeDesktopEntry(const std::string& exePath, const std::string& name);
