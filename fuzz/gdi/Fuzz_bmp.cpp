// .bmp files and packed DIBs from outside: read, drawn and measured.
#include <vngdi.h>
#include <vngdi_backend.h>

#include <cstdlib>

// Gives the same bytes to both bitmap readers; the first result is also selected into a memory DC
// kept between runs, and selected out again before it is deleted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HDC dc = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return CreateCompatibleDC(nullptr);
    }();
    if (HBITMAP bm = VnGdi::BitmapFromBmpBytes(data, size)) {
        HGDIOBJ old = SelectObject(dc, bm);
        GetPixel(dc, 0, 0);
        SelectObject(dc, old);
        DeleteObject(bm);
    }
    if (HBITMAP bm = VnGdi::BitmapFromPackedDib(data, size)) DeleteObject(bm);
    return 0;
}
