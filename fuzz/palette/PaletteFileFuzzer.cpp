// Reads the bytes as a palette file; a palette that reads is written back,
// must read again, and must then write the same bytes. (Bytes, not colours,
// are compared: a linked colour without a base equals no colour.)
#include "model/colour/ColourTableVnUser.h"

#include <Kernel/ArchiveMaps.h>

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<BYTE> Written(CColourTableVn& palette)
{
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        Persist::CArchiveMaps::Instance().OpenArchive(ar);
        palette.Serialize(ar);
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        ar.Close();
    }
    const auto size = static_cast<size_t>(output.GetLength());
    BYTE* bytes = output.Detach();
    std::vector<BYTE> copy(bytes, bytes + size);
    free(bytes);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    // No palettes folder: the table is bound to no file.
    CColourTableVnUser palette(L"");
    if (!palette.ReadFrom(input))
        return 0;
    std::vector<BYTE> first = Written(palette);
    CMemFile again(first.data(), static_cast<UINT>(first.size()));
    CColourTableVnUser reread(L"");
    if (!reread.ReadFrom(again) || Written(reread) != first)
        abort();
    return 0;
}
