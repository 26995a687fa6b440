// Expands files packed by the data compression library's implode, and
// copies files, both with a progress display.
#pragma once

#include <afx.h>

#include <climits>

class CProgress;

class CFileCompressor : public CObject
{
    DECLARE_DYNAMIC(CFileCompressor)
public:
    // Without a progress display the shared default, which shows nothing.
    explicit CFileCompressor(CProgress* pProgress = nullptr);
    ~CFileCompressor() override = default;

    // The bytes written, or -1 when the source is not a whole imploded
    // stream or would expand past maxBytes: then no destination file is
    // left. Files that cannot be opened raise the file exception.
    int Expand(LPCTSTR lpszDestination, LPCTSTR lpszSource, int maxBytes = INT_MAX);
    // The bytes copied, or -1 (and no destination file) when it failed.
    int Copy(LPCTSTR lpszDestination, LPCTSTR lpszSource);

private:
    CProgress* m_pProgress;
};
