// The stored copies of settings and tables that exist but could not be read
// in this run. Such a copy is never overwritten: the object runs on its
// defaults, the user hears of the copy once, and the copy is set aside under
// a new name before anything is stored in its place.
#pragma once

#include <afxstr.h>

#include <cstddef>

class CUnreadableCopies
{
public:
    // Records the copy at location (a file path or a registry value path)
    // whose bytes hash to contentHash; true when the user has not yet been
    // told of this copy in its present form.
    static bool Note(const CString& location, std::size_t contentHash);
    // Whether a copy at location was noted and has not been set aside yet.
    static bool IsNoted(const CString& location);
    // The copy was set aside, or read well after all.
    static void Forget(const CString& location);
    // The one message naming the copy.
    static void Report(const CString& location);

    // A file that exists but could not be read: noted, and reported unless
    // it was already in this form.
    static void NoteFile(const CString& path);
    // Before a file is written: a file noted as unreadable is renamed to
    // GetSetAsideName. False when it had to be and could not be.
    static bool SetAsideFile(const CString& path);
    // path with ".unreadable" added, numbered when taken: a new extension,
    // so that no listing of the folder takes it for a table.
    static CString GetSetAsideName(const CString& path);
};
