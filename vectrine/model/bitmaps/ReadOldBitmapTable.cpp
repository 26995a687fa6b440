/*
 * Carries the pictures of an older table from the archive into the process's bitmap table. The
 * whole older table is read into a local object first; each entry whose name the table does not
 * yet have is then copied into a bitmap of the rendering library, wrapped as a shared bitmap and
 * added.
 */
#include "model/bitmaps/ReadOldBitmapTable.h"

#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/BitmapTableEntry.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/bitmaps/SharedBitmap.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <cstring>

namespace {

// The picture's pixels in a bitmap of the rendering library; null when it
// has none.
QuarnGDI::CLtBitmap* CopyPicture(const LockedLTB& picture)
{
    const LONG width = picture.Width(), height = picture.Height(), bits = picture.GetBitsPerPixel();
    Kernel::CPtr<QuarnGDI::CLtBitmap> copy(new QuarnGDI::CLtBitmap);
    if (width <= 0 || height <= 0 || picture.GetBits() == nullptr ||
        !copy->Create(width, height, bits, picture.GetColourOrder()))
        return nullptr;
    // Only the pixel bytes are copied, row by row, so the two bitmaps may pad their rows
    // differently.
    const size_t rowBytes = size_t(width) * size_t(bits / 8);
    for (LONG y = 0; y < height; ++y)
        std::memcpy(copy->GetBits(CPoint(0, y)), picture.GetBits(CPoint(0, y)), rowBytes);
    // The local pointer gives up its reference on return; this one keeps the bitmap alive and
    // passes to the caller, who takes it over with Attach.
    copy->AddRef();
    return copy.Get();
}

} // namespace

void ReadOldBitmapTable(CArchive& ar)
{
    CBitmapTable older;
    older.Serialize(ar);
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    for (int i = 0; i < older.GetSize(); ++i) {
        const CBitmapTableEntry* pEntry = older.GetEntry(i);
        if (pEntry == nullptr || table.Find(pEntry->GetName()) != nullptr)
            continue;
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
        if (const LockedLTB* pPicture = pEntry->GetBitmap())
            bitmap.Attach(CopyPicture(*pPicture));
        // An entry without a picture still holds its name's place.
        auto* pShared = new CSharedBitmap(pEntry->GetName(), bitmap ? bitmap.Get() : new QuarnGDI::CLtBitmap);
        pShared->AddRef();
        table.Add(pShared);
    }
}
