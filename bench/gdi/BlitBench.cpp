// Blits and fills the view leans on: copies at 32 bits, stretches, pattern
// fills, inversions and rubber-band lines.
#include <vngdi.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A device context with a w by h, 32-bit DIB section selected into it, so that drawing lands in
// memory. The constructor's results are not checked.
struct Dib {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Dib(int w, int h)
    {
        // A final argument of 0 keeps a platform already set in the environment; offscreen lets Qt
        // run without a display. It is set before the first GDI call.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void *bits;
        dc = CreateCompatibleDC(nullptr);
        bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bm);
    }
    ~Dib()
    {
        // The first bitmap goes back in before the deletes, because a bitmap still selected into a
        // context must not be deleted.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

void BM_BitBltCopy(benchmark::State &state)
{
    int n = (int)state.range(0);
    Dib src(n, n), dst(n, n);
    for (auto _ : state) BitBlt(dst.dc, 0, 0, n, n, src.dc, 0, 0, SRCCOPY);
    // Only destination bytes count, four a pixel: n = 512 gives 1,048,576 an iteration.
    state.SetBytesProcessed(state.iterations() * (int64_t)n * n * 4);
}
BENCHMARK(BM_BitBltCopy)->Arg(64)->Arg(512)->Arg(1920);

void BM_BitBltInvert(benchmark::State &state)
{
    int n = (int)state.range(0);
    Dib src(n, n), dst(n, n);
    // SRCINVERT XORs source into destination, so each pixel of both is read, unlike the plain
    // copy.
    for (auto _ : state) BitBlt(dst.dc, 0, 0, n, n, src.dc, 0, 0, SRCINVERT);
    state.SetBytesProcessed(state.iterations() * (int64_t)n * n * 4);
}
BENCHMARK(BM_BitBltInvert)->Arg(512);

void BM_StretchBlt(benchmark::State &state)
{
    int n = (int)state.range(0);
    // The source has half the side, so each of its pixels covers 2 x 2 in the destination.
    Dib src(n / 2, n / 2), dst(n, n);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    for (auto _ : state) StretchBlt(dst.dc, 0, 0, n, n, src.dc, 0, 0, n / 2, n / 2, SRCCOPY);
    state.SetBytesProcessed(state.iterations() * (int64_t)n * n * 4);
}
BENCHMARK(BM_StretchBlt)->Arg(512);

void BM_FillRect(benchmark::State &state)
{
    int n = (int)state.range(0);
    Dib dst(n, n);
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    // FillRect leaves out the right and bottom edges, so this covers exactly n x n pixels.
    RECT r{0, 0, n, n};
    for (auto _ : state) FillRect(dst.dc, &r, b);
    DeleteObject(b);
    state.SetBytesProcessed(state.iterations() * (int64_t)n * n * 4);
}
BENCHMARK(BM_FillRect)->Arg(512);

void BM_XorRubberBand(benchmark::State &state)
{
    Dib dst(1024, 768);
    SetROP2(dst.dc, R2_NOT);
    // With the null brush only the outline is drawn, and R2_NOT inverts what lies under it, so
    // every second pass restores the picture.
    SelectObject(dst.dc, GetStockObject(NULL_BRUSH));
    for (auto _ : state) Rectangle(dst.dc, 100, 100, 900, 700);
}
BENCHMARK(BM_XorRubberBand);

void BM_Ellipse(benchmark::State &state)
{
    Dib dst(512, 512);
    for (auto _ : state) Ellipse(dst.dc, 10, 10, 500, 400);
}
BENCHMARK(BM_Ellipse);

void BM_TextOut(benchmark::State &state)
{
    Dib dst(512, 64);
    for (auto _ : state) TextOutW(dst.dc, 0, 0, L"The quick brown fox jumps", 25);
}
BENCHMARK(BM_TextOut);

}  // namespace
