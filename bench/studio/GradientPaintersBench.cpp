// The fill editors' gradient painter drawing a bar of 1024 x 64 pixels of a
// gradient of 16 keys, each segment shaped by an ease curve, into a 32-bit
// memory context, and in the same run QPainter filling an image of the same
// size with a QLinearGradient of the same stops (the keys the eased
// segments become).
#include "studio/editors/GradientPainters.h"

#include <BenchPairs.h>
#include <benchmark/benchmark.h>

#include <Kernel/Ptr.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/GradientColPos.h>
#include <QuarnGDI/fills/GradientFill.h>

#include <afxgdi.h>
#include <vngdi.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kWidth = 1024, kHeight = 64, kKeys = 16;
constexpr const char* kWork = "gradient bar 1024x64, 16 eased keys";

Kernel::CPtr<QuarnGDI::CGradientFill> EasedGradient()
{
    QuarnGDI::ColourIntPairs keys;
    for (int i = 0; i < kKeys; ++i) {
        QuarnGDI::CColourIntPair key(QuarnGDI::CRGBColour(RGB(i * 17, 255 - i * 13, (i * 71) % 256)),
                                     i * 10000 / (kKeys - 1));
        // Alternately slow-fast-slow and fast-flat-fast.
        if (i % 2 == 0)
            key.SetBezier(Q2DDblPoint(0.4, 0.25), Q2DDblPoint(0.6, 0.75));
        else
            key.SetBezier(Q2DDblPoint(0.25, 0.4), Q2DDblPoint(0.75, 0.6));
        keys.Add(key);
    }
    return Kernel::CPtr<QuarnGDI::CGradientFill>(new QuarnGDI::CGradientFill(keys));
}

void BM_GradientPainterBar(benchmark::State& state)
{
    const Kernel::CPtr<QuarnGDI::CGradientFill> gradient = EasedGradient();
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kWidth;
    bmi.bmiHeader.biHeight = -kHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    HBITMAP bitmap = ::CreateDIBSection(dc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), bitmap);
    const CRect bar(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        PaintGradientHorizontal(dc, { *gradient, bar, bar, 0.0, 1.0 });
        benchmark::DoNotOptimize(bits);
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    vn::bench::Ours(state, kWork);
}
BENCHMARK(BM_GradientPainterBar)->UseRealTime();

void BM_QPainterLinearGradientBar(benchmark::State& state)
{
    const Kernel::CPtr<QuarnGDI::CGradientFill> gradient = EasedGradient();
    QLinearGradient linear(0, 0, kWidth, 0);
    for (int i = 0; i < gradient->GetCount(); ++i) {
        const COLORREF rgb = gradient->GetAt(i).GetColour();
        linear.setColorAt(gradient->GetAt(i).GetPosition(), QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), linear);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["stops"] = gradient->GetCount();
    vn::bench::Anchor(state, kWork, "QPainter");
}
BENCHMARK(BM_QPainterLinearGradientBar)->UseRealTime();

} // namespace
