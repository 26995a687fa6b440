// The framework's own texts, used when the program's resources do not
// define them.
#include "afxdialog.h"
#include "afxwin.h"

namespace {

// Pairs a message id with its built-in text.
struct FrameworkString {
    UINT id;
    // Points at a string literal, which lives as long as the program, so nothing has to be freed.
    const wchar_t *text;
};

// The order of entries does not matter to the lookup, but an id must appear once, since the first
// match wins. The texts keep their %1 and %2 placeholders, which the caller fills in;
// SaveModified, for instance, puts the document's name into "Save changes to %1?".
// ReportSaveLoadException computes the file and archive ids from a cause number, so a cause
// without an entry here, and without a program resource, ends in that method's generic message.
constexpr FrameworkString kStrings[] = {
    { AFX_IDS_IDLEMESSAGE, L"Ready" },
    { AFX_IDS_UNTITLED, L"Untitled" },
    { AFX_IDS_SAVEFILE, L"Save As" },
    { AFX_IDS_SAVEFILECOPY, L"Save As" },
    { AFX_IDS_ALLFILTER, L"All Files (*.*)" },
    { AFX_IDS_OPENFILE, L"Open" },
    { AFX_IDP_INVALID_FILENAME, L"Invalid filename." },
    { AFX_IDP_FAILED_TO_OPEN_DOC, L"Failed to open document." },
    { AFX_IDP_FAILED_TO_SAVE_DOC, L"Failed to save document." },
    { AFX_IDP_ASK_TO_SAVE, L"Save changes to %1?" },
    { AFX_IDP_FAILED_TO_CREATE_DOC, L"Failed to create empty document." },
    { AFX_IDP_FILE_TOO_LARGE, L"The file is too large to open." },
    { AFX_IDP_FAILED_TO_LAUNCH_HELP, L"No help is installed for %1." },
    { AFX_IDP_INTERNAL_FAILURE, L"An unsupported operation was attempted." },
    { AFX_IDP_COMMAND_FAILURE, L"Command failed." },
    { AFX_IDP_FAILED_MEMORY_ALLOC, L"Insufficient memory to perform operation." },
    { AFX_IDP_FILE_NONE, L"No error occurred." },
    { AFX_IDP_FILE_GENERIC, L"An unknown error occurred while accessing %1." },
    { AFX_IDP_FILE_NOT_FOUND, L"%1 was not found." },
    { AFX_IDP_FILE_BAD_PATH, L"%1 contains an invalid path." },
    { AFX_IDP_FILE_TOO_MANY_OPEN, L"%1 could not be opened because there are too many open files." },
    { AFX_IDP_FILE_ACCESS_DENIED, L"Access to %1 was denied." },
    { AFX_IDP_FILE_INVALID_FILE, L"An invalid file handle was associated with %1." },
    { AFX_IDP_FILE_REMOVE_CURRENT, L"%1 could not be removed because it is the current directory." },
    { AFX_IDP_FILE_DIR_FULL, L"%1 could not be created because the directory is full." },
    { AFX_IDP_FILE_BAD_SEEK, L"Seek failed on %1" },
    { AFX_IDP_FILE_HARD_IO, L"A hardware I/O error was reported while accessing %1." },
    { AFX_IDP_FILE_SHARING, L"A sharing violation occurred while accessing %1." },
    { AFX_IDP_FILE_LOCKING, L"A locking violation occurred while accessing %1." },
    { AFX_IDP_FILE_DISKFULL, L"Disk full while accessing %1." },
    { AFX_IDP_FILE_EOF, L"An attempt was made to access %1 past its end." },
    { AFX_IDP_ARCH_NONE, L"No error occurred." },
    { AFX_IDP_ARCH_GENERIC, L"An unknown error occurred while accessing %1." },
    { AFX_IDP_ARCH_READONLY, L"An attempt was made to write to the reading %1." },
    { AFX_IDP_ARCH_ENDOFFILE, L"An attempt was made to access %1 past its end." },
    { AFX_IDP_ARCH_WRITEONLY, L"An attempt was made to read from the writing %1." },
    { AFX_IDP_ARCH_BADINDEX, L"%1 has a bad format." },
    { AFX_IDP_ARCH_BADCLASS, L"%1 contained an unexpected object." },
    { AFX_IDP_ARCH_BADSCHEMA, L"%1 contains an incorrect schema." },
    { AFX_IDP_PARSE_INT, L"Please enter an integer." },
    { AFX_IDP_PARSE_REAL, L"Please enter a number." },
    { AFX_IDP_PARSE_INT_RANGE, L"Please enter an integer between %1 and %2." },
    { AFX_IDP_PARSE_REAL_RANGE, L"Please enter a number between %1 and %2." },
    { AFX_IDP_PARSE_STRING_SIZE, L"Please enter no more than %1 characters." },
    { AFX_IDP_PARSE_RADIO_BUTTON, L"Please select a button." },
    { AFX_IDP_PARSE_BYTE, L"Please enter an integer between 0 and 255." },
    { AFX_IDP_PARSE_UINT, L"Please enter a positive integer." },
};

} // namespace

// The second step of a lookup: callers try the program's resources with LoadString first and come
// here when that fails. The result tells whether the id is known, and on FALSE rString keeps
// whatever it held before.
BOOL AFXAPI AfxLoadFrameworkString(UINT nID, CString &rString)
{
    // A linear scan is enough for a short table that is consulted when a prompt or title is
    // needed.
    for (const FrameworkString &entry : kStrings)
        if (entry.id == nID) {
            // The text is copied into the caller's string, so later replacements there leave the
            // table untouched.
            rString = entry.text;
            return TRUE;
        }
    // Callers need their own last resort for this case; AfxMessageBox, for example, shows the bare
    // message number.
    return FALSE;
}
