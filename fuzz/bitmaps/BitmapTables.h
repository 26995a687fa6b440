// The readers the bitmap-tables fuzz target drives, chosen by the input's
// first byte; the rest of the input is what the reader reads.
#pragma once

#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmapHq.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"
#include "model/tables/gallery/FillTable.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <memory>

enum BitmapReader : unsigned char {
    ReadSharedBitmap,
    ReadHqFill,
    ReadBitmapTransparency,
    ReadDisplayList,
    ReadDisplayListTable,
    ReadTransTable,
    ReadThumbnail,
    ReaderCount
};

// The object a reader reads into; null for the thumbnail.
inline std::unique_ptr<CObject> MakeReaderObject(unsigned char reader)
{
    switch (reader % ReaderCount) {
    case ReadSharedBitmap: return std::make_unique<CSharedBitmap>();
    case ReadHqFill: return std::make_unique<CFillSharedBitmapHq>();
    case ReadBitmapTransparency: return std::make_unique<CTransparencySharedBitmap>();
    case ReadDisplayList: return std::make_unique<CDisplayList>();
    case ReadDisplayListTable: return std::make_unique<CDisplayListTable>();
    case ReadTransTable: return std::make_unique<CTransTable>();
    default: return nullptr;
    }
}

// A default picture, as start-up makes one, so that references resolve.
inline void SetDefaultPicture()
{
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    if (table.GetDefault() != nullptr)
        return;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap(4, 3, 24);
    table.SetDefault(new CSharedBitmap(L"", bitmap.Get()));
}
