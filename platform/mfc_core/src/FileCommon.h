// What the file classes share: opening a native file, full paths and file
// state. Internal to the library; paths and errno values convert with vnpath.h.
#pragma once
#include "afxfile.h"
#include <string>
#include <sys/stat.h>

namespace mfcimpl {

// open(2) with the share mode of the original (the CFile flags in
// nShareFlags), claimed in the platform's share table, so that an opening of
// any layer that it conflicts with refuses it or is refused. A folder cannot
// be opened as a file. Returns -1 and the Windows error.
int OpenNativeFile(const std::string &nativePath, int nOpenFlags, UINT nShareFlags, LONG &lOsError);
// Gives up the descriptor's claim and closes it.
int CloseNativeFile(int fd);

// A failed opening as both classes report it: the last error, and pError
// (when given) filled for the name as the program wrote it.
void ReportOpenFailure(LONG lOsError, LPCTSTR lpszFileName, CFileException *pError);

// The absolute form of a path as the program wrote it: kept when it is
// absolute, else joined to the current folder.
CString FullPath(LPCTSTR lpszPath);

// The name after the last separator, and that name without its extension.
CString FileNameOf(const CString &strPath);
CString FileTitleOf(const CString &strName);

// Windows attribute bits (CFile::Attribute) of a file's state and name.
BYTE AttributesOf(const struct stat &st, const CString &strName);

} // namespace mfcimpl
