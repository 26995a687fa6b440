// A 2048 x 2048 picture (32-bit pixels) through the colour-management
// transform that the screen uses, and through a LittleCMS transform made
// directly from the same two profiles.
#include "BenchPairs.h"

#include "model/colour/ColourManagement.h"
#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <lcms2.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the conversion of one generated picture between two RGB profiles, first through the
// transform that CColourManagement makes from its settings, then through LittleCMS called
// directly. Settings must be in place before the first transform is requested, while the second
// benchmark opens the profile files itself. Both convert their buffer in place, so each pass takes
// the previous pass's output as its input. Both report under the same kWork text.
constexpr size_t kPixels = size_t(2048) * 2048;
const char* const kWork = "4-megapixel picture, sRGB to Adobe RGB (1998) compatible";
// These paths must lead to the same profiles as the bare file names in Settings, or the two
// figures no longer compare equal work.
const char* const kBitmapProfile = "/usr/share/color/icc/sRGB.icc";
const char* const kScreenProfile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

std::vector<DWORD> Picture()
{
    std::vector<DWORD> pixels(kPixels);
    // The fixed seed gives both benchmarks, and every run, the same pixels.
    std::mt19937 random(11);
    for (DWORD& pixel : pixels)
        pixel = random() | 0xFF000000u;
    return pixels;
}

struct Settings {
    Settings()
    {
        char home[] = "/tmp/vn-colourbench-XXXXXX";
        const std::string folder = mkdtemp(home);
        // The environment changes before the registry and user files are initialised, so that
        // folders they derive from it fall in the new temporary one and not in the user's home.
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0",
                                               L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");
        CColourManagement::SetProfile(CColourManagement::BitmapRgb, L"sRGB.icc");
        CColourManagement::SetProfile(CColourManagement::Screen, L"compatibleWithAdobeRGB1998.icc");
        CColourManagement::SetEnabled(CColourManagement::BitmapRgb, true);
        CColourManagement::SetEnabled(CColourManagement::Screen, true);
    }
};

void BM_ScreenTransform(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; a
    // static object is set up only once.
    static Settings settings;
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform = CColourManagement::MakeScreenTransform(false);
    if (!transform) {
        state.SkipWithError("the free ICC profiles are not installed");
        return;
    }
    std::vector<DWORD> pixels = Picture();
    // The LittleCMS transform is made on first use.
    transform->TransformBitmapPixels(pixels.data(), 1);
    for (auto _ : state) {
        transform->TransformBitmapPixels(pixels.data(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    vn::bench::Ours(state, kWork);
}
// Wall time also covers work done on threads other than the calling one.
BENCHMARK(BM_ScreenTransform)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LittleCms(benchmark::State& state)
{
    cmsHPROFILE in = cmsOpenProfileFromFile(kBitmapProfile, "r");
    cmsHPROFILE out = cmsOpenProfileFromFile(kScreenProfile, "r");
    if (!in || !out) {
        state.SkipWithError("the free ICC profiles are not installed");
        return;
    }
    // On a little-endian machine BGRA puts blue in a DWORD's lowest byte: 0xFF112233 is red 0x11,
    // green 0x22, blue 0x33. The flag carries the alpha byte across, as LittleCMS does not convert
    // it.
    cmsHTRANSFORM transform =
        cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    std::vector<DWORD> pixels = Picture();
    for (auto _ : state) {
        // Source and destination can be one buffer because both formats take four bytes a pixel.
        cmsDoTransform(transform, pixels.data(), pixels.data(), cmsUInt32Number(pixels.size()));
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    vn::bench::Anchor(state, kWork, "LittleCMS cmsDoTransform");
    cmsDeleteTransform(transform);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
}
BENCHMARK(BM_LittleCms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
