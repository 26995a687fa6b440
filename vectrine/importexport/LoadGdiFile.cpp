/*
 * Turns a path into a picture by trying the loaders in a fixed order: the three picture classes,
 * then the thumbnail in the file's summary information, then the filter registry. The first
 * success ends the search.
 */
#include "importexport/LoadGdiFile.h"

#include "importexport/FilterRegistry.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"

#include <memory>

namespace {

// The unique_ptr deletes the object when loading fails, and release hands it over when loading
// succeeds, so a failed try leaves nothing behind for the next one.
template <typename Kind> CGdiFile* TryKind(LPCTSTR name)
{
    auto picture = std::make_unique<Kind>();
    return picture->LoadFile(name) ? picture.release() : nullptr;
}

CGdiFile* StorageThumbnail(LPCTSTR name)
{
    CKStorage storage(name, CKStorage::modeOpen);
    if (!storage.IsOpen())
        return nullptr;
    CSummaryInfo info(L"");
    if (!info.ReadFromStorage(storage))
        return nullptr;
    return info.TakeThumbnail();
}

} // namespace

CGdiFile* LoadGdiFile(LPCTSTR name)
{
    if (!name || !*name || ::GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (CGdiFile* picture = TryKind<CMetafile>(name))
        return picture;
    if (CGdiFile* picture = TryKind<CEnhMetafile>(name))
        return picture;
    if (CGdiFile* picture = TryKind<CDIBitmap>(name))
        return picture;
    if (CGdiFile* picture = StorageThumbnail(name))
        return picture;
    // Last, the import filters' picture of the file.
    CGdiFile* imported = nullptr;
    return GetFilterRegistry().ImportFile(name, imported, -1, -1, nullptr) ? imported : nullptr;
}
