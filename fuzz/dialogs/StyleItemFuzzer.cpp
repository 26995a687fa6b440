// Reads the bytes as an archive of style items, up to four, each made by its
// class name where a style item is expected: it reads or raises the archive
// exception, and nothing it reads outlives the archive but the items.
#include "model/tables/gallery/StyleItem.h"

#include <Kernel/Ptr.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    std::vector<Kernel::CPtr<CStyleItem>> items;
    try {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        for (int i = 0; i < 4 && ar.GetAvailableBound() > 0; ++i)
            items.emplace_back(static_cast<CStyleItem*>(ar.ReadObject(RUNTIME_CLASS(CStyleItem))));
    } catch (CException* pError) {
        pError->Delete();
    }
    return 0;
}
