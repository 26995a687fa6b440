// Writes one seed of each reader's current form: its selector byte, then
// the bytes it reads.
#include "BitmapTables.h"

#include "model/objects/PolyCurveDo.h"

#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <Q2DCurve.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns the bytes an object writes to an archive. The pointer maps session is opened before
// Serialize, just as the fuzz target's Load opens one, so both sides treat references to shared
// objects alike.
std::vector<BYTE> Stored(CObject& object)
{
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        Persist::CPtrMapsSession session(ar);
        object.Serialize(ar);
        ar.Close();
    }
    // The length is taken before Detach, which hands the buffer over and leaves the memory file
    // empty. From then on the buffer belongs to this function, hence the free once it is copied.
    const auto length = static_cast<size_t>(memory.GetLength());
    BYTE* bytes = memory.Detach();
    std::vector<BYTE> copy(bytes, bytes + length);
    free(bytes);
    return copy;
}

bool Write(const std::string& folder, const char* name, unsigned char reader, const std::vector<BYTE>& bytes)
{
    std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!f)
        return false;
    // The selector goes in front as one raw byte. The target takes it modulo ReaderCount, so
    // ReadDisplayList, 3, comes back as 3 and picks the same reader.
    std::fputc(reader, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    SetDefaultPicture();
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = new QuarnGDI::CLtBitmap(6, 4, 24);
    Kernel::CPtr<CSharedBitmap> shared = new CSharedBitmap(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", picture.Get());
    CFillSharedBitmapHq fill(shared.Get(), CRect(0, 0, 600, 400));
    CTransparencySharedBitmap transparency(shared.Get(), true);
    Q2DCurve curve;
    curve.AddRect(CRect(0, 0, 3000, 2000));
    CDisplayList list;
    list.SetSeed(3);
    list.Add(new CPolyCurveDo(curve));
    // The table gets its own heap copy, separate from the list on the stack that is stored as a
    // seed by itself.
    auto* tableList = new CDisplayList(list);
    CDisplayListTable table(L"");
    table.Add(tableList);
    CTransTable transparencies(L"Seeds");
    transparencies.SetDefaults();

    // The chain stops at the first seed that cannot be written; the thumbnail is then skipped as
    // well and the program returns 1.
    bool ok = Write(folder, "shared-bitmap", ReadSharedBitmap, Stored(*shared)) &&
        Write(folder, "hq-fill", ReadHqFill, Stored(fill)) &&
        Write(folder, "bitmap-transparency", ReadBitmapTransparency, Stored(transparency)) &&
        Write(folder, "display-list", ReadDisplayList, Stored(list)) &&
        Write(folder, "display-list-table", ReadDisplayListTable, Stored(table)) &&
        Write(folder, "transparency-gallery", ReadTransTable, Stored(transparencies));
    std::vector<BYTE> image;
    if (ok && CBitmapCategoryTable::EncodeThumbnail(*picture, image)) {
        std::vector<BYTE> thumbnail;
        const std::string path = "C:\\pictures\\wood.jpg";
        auto put = [&thumbnail](const void* data, size_t size) {
            const BYTE* bytes = static_cast<const BYTE*>(data);
            thumbnail.insert(thumbnail.end(), bytes, bytes + size);
        };
        // A thumbnail file has no object to store it, so its layout is put together by hand: path
        // length, path, a zero DWORD, image length, image. The path here has 20 characters, so the
        // image begins 4 + 20 + 4 + 4 = 32 bytes after the selector. The path is written without a
        // terminating zero; its length alone marks the end.
        const DWORD pathLength = DWORD(path.size()), none = 0, imageLength = DWORD(image.size());
        put(&pathLength, 4);
        put(path.data(), path.size());
        put(&none, 4);
        put(&imageLength, 4);
        put(image.data(), image.size());
        ok = Write(folder, "thumbnail", ReadThumbnail, thumbnail);
    }
    return ok ? 0 : 1;
}
