// Engine bitmaps from outside archive bytes: read in place and by reference,
// then every pixel row the bitmap claims is touched and the bitmap cloned, so a
// short pixel block shows as an overrun.
#include "engine/archive/PersistRef.h"
#include "engine/bitmaps/Bitmap.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdint>
#include <vector>

namespace {

void Touch(const QuarnAV::CBitmap& bitmap)
{
    if (!bitmap.GetBits() || bitmap.GetPixelFormat() == Kernel::PixelFormat_DVFrame)
        return;
    volatile BYTE sum = 0;
    // A bitmap without columns has no bytes in any row, however many rows it claims.
    const LONG bytes = bitmap.GetBytesPerScanline();
    for (LONG y = 0; bytes > 0 && y < bitmap.Height(); ++y) {
        const BYTE* row = bitmap.GetBits(CPoint(0, y));
        sum = sum + row[0] + row[bytes - 1];
    }
    CRect clip = bitmap.GetClipRect();
    if (!clip.IsRectEmpty())
        sum = sum + *bitmap.GetBits(CPoint(clip.right - 1, clip.bottom - 1));
    Kernel::CPtr<Kernel::CBaseBitmap> copy(bitmap.Clone());
}

void Read(const uint8_t* data, size_t size, bool byReference)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        if (byReference) {
            Persist::CPtrMapsSession session(ar);
            Kernel::CPtr<QuarnAV::CBitmap> first, second;
            ar >> first >> second;
            if (first)
                Touch(*first);
            if (second)
                Touch(*second);
        } else {
            QuarnAV::CBitmap bitmap;
            ar >> static_cast<CPersist&>(bitmap);
            Touch(bitmap);
        }
    } catch (CException* e) {
        e->Delete();
    }
    ar.Abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Read(data, size, false);
    Read(data, size, true);
    return 0;
}
