// Whole-file reads and writes for the file forms of bitmaps and metafiles,
// through the framework's file class, which maps Windows paths.
#include "GdiInternal.h"

#include <afx.h>
#include <errhandlingapi.h>
#include <winerror.h>

namespace VnGdi {

// Loads a whole file into a byte vector or replaces a file with one, turning MFC failures into
// false plus a last-error code. The two functions share no state.
bool ReadWholeFile(const std::wstring &path, std::vector<BYTE> &out, size_t limit)
{
    CFile f;
    CFileException ex;
    if (!f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary, &ex)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    try {
        ULONGLONG n = f.GetLength();
        if (n > limit) {
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        out.resize((size_t)n);
        size_t got = 0;
        while (got < out.size()) {
            // Each request is capped at 1 GiB so the count fits a UINT; 2.5 GiB takes at least
            // three reads.
            UINT k = f.Read(out.data() + got, (UINT)std::min<size_t>(out.size() - got, 1u << 30));
            if (!k) break;
            got += k;
        }
        // Trims the zero-filled tail if the file ended before its reported length.
        out.resize(got);
        f.Close();
    } catch (CException *e) {
        e->Delete();
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::wstring &path, const std::vector<BYTE> &bytes)
{
    CFile f;
    CFileException ex;
    // modeCreate truncates an existing file, so a later write failure has already lost the old
    // contents.
    if (!f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &ex)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    try {
        f.Write(bytes.data(), (UINT)bytes.size());
        // Closing inside the try reports a failed close as a write fault.
        f.Close();
    } catch (CException *e) {
        e->Delete();
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

}  // namespace VnGdi
