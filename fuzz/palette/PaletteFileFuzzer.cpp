// Reads the bytes as a palette file; a palette that reads is written back
// and must read again as the same colours.
#include "model/colour/ColourTableVnUser.h"

#include <Kernel/ArchiveMaps.h>

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    // No palettes folder: the table is bound to no file.
    CColourTableVnUser palette(L"");
    if (!palette.ReadFrom(input))
        return 0;
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        Persist::CArchiveMaps::Instance().OpenArchive(ar);
        palette.Serialize(ar);
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        ar.Close();
    }
    output.SeekToBegin();
    CColourTableVnUser again(L"");
    if (!again.ReadFrom(output) || !(again == palette))
        abort();
    return 0;
}
