// Metafile bits from outside: checked, enumerated and played into a small
// bitmap, in both forms, and converted between them.
#include <vngdi.h>

#include <cstdlib>
#include <vector>

// Fontconfig keeps what it loads for Qt's font database until the process
// ends, which the leak check would otherwise report after any input. Only
// what fontconfig itself allocates is let through: a leak of ours has our
// own code in its stack and is still reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

static HDC Target()
{
    static HDC dc = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 64;
        bmi.bmiHeader.biHeight = 64;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void *bits;
        HDC mem = CreateCompatibleDC(nullptr);
        SelectObject(mem, CreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        return mem;
    }();
    return dc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HDC dc = Target();
    int saved = SaveDC(dc);
    RECT place{0, 0, 64, 64};
    if (HENHMETAFILE emf = SetEnhMetaFileBits((UINT)size, data)) {
        PlayEnhMetaFile(dc, emf, &place);
        EnumEnhMetaFile(nullptr, emf, [](HDC, HANDLETABLE *, const ENHMETARECORD *, int, LPARAM) -> int { return 1; },
                        nullptr, nullptr);
        if (UINT n = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, dc)) {
            std::vector<BYTE> wmf(n);
            GetWinMetaFileBits(emf, n, wmf.data(), MM_ANISOTROPIC, dc);
            if (HMETAFILE h = SetMetaFileBitsEx(n, wmf.data())) DeleteMetaFile(h);
        }
        DeleteEnhMetaFile(emf);
    }
    if (HMETAFILE wmf = SetMetaFileBitsEx((UINT)size, data)) {
        PlayMetaFile(dc, wmf);
        METAFILEPICT pict{MM_ANISOTROPIC, 1000, 1000, nullptr};
        if (HENHMETAFILE emf = SetWinMetaFileBits((UINT)size, data, nullptr, &pict)) {
            PlayEnhMetaFile(dc, emf, &place);
            DeleteEnhMetaFile(emf);
        }
        DeleteMetaFile(wmf);
    }
    RestoreDC(dc, saved);
    return 0;
}
