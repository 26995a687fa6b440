// Outside bytes through the readers of shared bitmaps, bitmap fills and
// transparencies, display lists and their table, the older transparency
// gallery and thumbnail files. What reads is stored again and, for the
// archive forms, read back.
#include "BitmapTables.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

bool Load(CObject& object, const BYTE* data, size_t size)
{
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&input, CArchive::load);
        Persist::CPtrMapsSession session(ar);
        object.Serialize(ar);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

void StoreAndReread(CObject& object, unsigned char reader)
{
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        Persist::CPtrMapsSession session(ar);
        object.Serialize(ar);
        ar.Close();
    }
    const auto length = static_cast<size_t>(output.GetLength());
    BYTE* bytes = output.Detach();
    std::unique_ptr<CObject> again = MakeReaderObject(reader);
    if (again && !Load(*again, bytes, length))
        abort();
    free(bytes);
}

void Thumbnail(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_bitmap_tables_" + std::to_string(::getpid()) + ".thm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const CString name(path.c_str());
    CString absolute, relative;
    CBitmapCategoryTable::ReadThumbnailPaths(name, absolute, relative);
    Kernel::CPtr<QuarnGDI::CLtBitmap> image = CBitmapCategoryTable::ReadThumbnailImage(name);
    std::vector<BYTE> encoded;
    if (image && image->IsValid())
        CBitmapCategoryTable::EncodeThumbnail(*image, encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SetDefaultPicture();
    const unsigned char reader = data[0] % ReaderCount;
    if (reader == ReadThumbnail) {
        Thumbnail(data + 1, size - 1);
        return 0;
    }
    std::unique_ptr<CObject> object = MakeReaderObject(reader);
    if (Load(*object, data + 1, size - 1))
        StoreAndReread(*object, reader);
    // Entries the reads added go, as a closing document's do.
    CBitmapTableVn::Instance().DropUnused();
    return 0;
}
