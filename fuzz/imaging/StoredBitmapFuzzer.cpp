// Reads the bytes as a stored toolkit-backed bitmap, as a document reads one,
// then uses what loaded: pixels, content bounds and a second store.
#include "model/bitmaps/LockedLTB.h"

#include <afx.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    LockedLTB bitmap;
    try {
        CArchive ar(&file, CArchive::load);
        bitmap.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    bitmap.GetContentBounds(0);
    bitmap.GetPixel(bitmap.Width() - 1, bitmap.Height() - 1);
    try {
        CMemFile out;
        CArchive store(&out, CArchive::store);
        bitmap.Serialize(store);
        store.Close();
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
