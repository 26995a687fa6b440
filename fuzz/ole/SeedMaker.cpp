// Writes a few small compound files as the fuzzer's starting corpus.
#include <objbase.h>
#include <cstdio>
#include <string>

// Creates four compound files on disk, from a single stream to nested storages. main takes sector
// size and contents from a table, and Write fills a stream with bytes computed from position and
// length. Streams and inner storages are released before the storage that holds them.
static void Write(IStorage *pStg, const wchar_t *name, size_t n)
{
    IStream *pStream = nullptr;
    if (FAILED(pStg->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream))) return;
    std::string bytes(n, 'x');
    // The cast keeps the low eight bits: with n = 100 the bytes begin 100, 131, 162, and i = 6
    // gives 286, stored as 30.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 31 + n);
    pStream->Write(bytes.data(), static_cast<ULONG>(n), nullptr);
    pStream->Release();
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    struct Seed {
        const char *name;
        ULONG sectorSize;
        int variant;
    } seeds[] = { { "small-v3", 512, 0 }, { "nested-v3", 512, 1 }, { "small-v4", 4096, 0 }, { "mixed-v3", 512, 2 } };
    for (const Seed &seed : seeds) {
        std::string path = folder + "/" + seed.name + ".cfb";
        std::wstring wide(path.begin(), path.end());
        IStorage *pRoot = nullptr;
        // Sectors of 512 bytes make a version 3 file, those of 4096 a version 4 file.
        STGOPTIONS options = { STGOPTIONS_VERSION, 0, seed.sectorSize, nullptr };
        if (FAILED(StgCreateStorageEx(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0, &options, nullptr,
                IID_IStorage, reinterpret_cast<void **>(&pRoot))))
            return 1;
        pRoot->SetClass(IID_IStorage);
        Write(pRoot, L"Contents", 100);
        // Variant 0 has Contents alone, 1 adds Item with its inner storage, and 2 adds the streams
        // below as well.
        if (seed.variant >= 1) {
            IStorage *pSub = nullptr;
            pRoot->CreateStorage(L"Item", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pSub);
            // The literal is split because C is a hex digit and would otherwise be read as part of
            // the escape.
            Write(pSub, L"\x01" L"CompObj", 40);
            IStorage *pDeep = nullptr;
            pSub->CreateStorage(L"Deep", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pDeep);
            Write(pDeep, L"Data", 5);
            pDeep->Release();
            pSub->Release();
        }
        if (seed.variant == 2) {
            // 5000 bytes exceed the format's 4096-byte limit for the mini stream, so Big takes
            // regular sectors. S0 to S5 hold 0, 70, 140 up to 350 bytes.
            Write(pRoot, L"Big", 5000);
            for (int i = 0; i < 6; ++i) Write(pRoot, (L"S" + std::to_wstring(i)).c_str(), static_cast<size_t>(i) * 70);
        }
        pRoot->Release();
    }
    return 0;
}
