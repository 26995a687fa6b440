// Cache files are written beside their final name under a temporary one and
// put in place once complete, so a failure or an end part way leaves what was
// there. Temporaries left by a writer that ended early go when a server starts.
#pragma once

#include <afx.h>

namespace QuarnAV {

// Temporaries older than this are stale.
constexpr LONGLONG kStaleTemporarySeconds = 24 * 60 * 60;

// The final name, a dot, the process and a count, ".tmp".
CString MakeTemporaryName(const CString& finalPath);
// Removes the stale temporaries of the files of one extension (".mwf") in a folder.
void RemoveStaleTemporaries(const CString& folder, LPCTSTR extension);

} // namespace QuarnAV
