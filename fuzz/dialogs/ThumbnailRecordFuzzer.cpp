// Reads the bytes as a compressed thumbnail record: it loads or raises the
// archive exception; a record that loads stores bytes that load again into
// the same record.
#include "browser/CompressedThumbnailInfo.h"

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool Load(const std::vector<BYTE>& bytes, CCompressedThumbnailInfo& record)
{
    try {
        CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        record.Serialize(ar);
        return true;
    } catch (CException* pError) {
        pError->Delete();
        return false;
    }
}

std::vector<BYTE> Store(CCompressedThumbnailInfo& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
    }
    const auto length = static_cast<size_t>(file.GetLength());
    BYTE* pBytes = file.Detach();
    std::vector<BYTE> bytes(pBytes, pBytes + length);
    free(pBytes);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<BYTE> bytes(data, data + size);
    CCompressedThumbnailInfo record;
    if (!Load(bytes, record))
        return 0;
    const std::vector<BYTE> stored = Store(record);
    CCompressedThumbnailInfo again;
    if (!Load(stored, again) || Store(again) != stored || again.GetKind() != record.GetKind() ||
        (again.GetPicture() == nullptr) != (record.GetPicture() == nullptr))
        abort();
    return 0;
}
