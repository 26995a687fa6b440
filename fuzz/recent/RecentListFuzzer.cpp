// Reads the bytes as the recent-file list's file; a list that loads is
// written back and must read again with the same items.
#include "app/recent/History.h"

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CHistory history(0, L"Recent File List", L"File%d", 5, 30);
    if (!history.ReadFrom(input))
        return 0;
    CMemFile output;
    history.WriteTo(output);
    output.SeekToBegin();
    CHistory again(0, L"Recent File List", L"File%d", 5, 30);
    if (!again.ReadFrom(output) || again.GetCount() != history.GetCount())
        abort();
    for (int i = 0; i < history.GetCount(); ++i)
        if (again.GetAt(i)->GetPathName() != history.GetAt(i)->GetPathName()
            || again.GetAt(i)->GetTicks() != history.GetAt(i)->GetTicks())
            abort();
    return 0;
}
