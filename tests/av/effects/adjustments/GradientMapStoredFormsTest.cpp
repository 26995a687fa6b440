// Gradient maps stored by the two sides that write them: the engine's effect
// set (by reference, as effect files and presets hold it) and a picture's
// adjustment list (as drawings hold it). The bytes below were written by the
// program before both came to share the picture adjustment's mapping, and the
// checksums are of the pictures they gave then: both forms still read, store
// again byte for byte, and map pictures as they did.
#include "effects/adjustments/GradientMapParams.h"
#include "engine/archive/PersistRef.h"

#include "../EffectTestFrames.h"
#include "../RunEffect.h"

#include <Kernel/PtrMapsSession.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/EffectFilter.h>
#include <Raster/GradientMapParams.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace QuarnAV;
using namespace TestSupport;

namespace {

// An engine set mapping through 0xff1040c0 .. 0x8020f0ff at progress 0.375.
constexpr const char* s_engineStored =
    "0080ffffffff2a636c61737320517561726e41563a3a456666656374733a3a434772616469656e744d6170506172616d"
    "73010000000a0000000b0000000c0000000a00000001000000000000000000d83fffff01000e00434772616469656e74"
    "536f6c696401000000c04010fffff02080";
// A picture's adjustments: one gradient map, dark blue at 0, orange at 40 %,
// a hard step to yellow there and white at the end.
constexpr const char* s_pictureStored =
    "ffff0100160043436f6d706f7369746546696c746572506172616d730100000001000000ffff01001200434772616469"
    "656e744d6170506172616d73010000000400000014005a0000000000fa8c0000a00f0000ffff0000a00f0000ffffff00"
    "10270000";
// FNV-1a of the mapped pictures' bytes.
constexpr std::uint64_t s_engineFrame = 0xc2bae17cd15ce82cull, s_picture32 = 0xbb1a3f422e40ae0eull,
                        s_picture8 = 0x8b8c1ca3ccecdb25ull;

// Every luminance, and alpha that must stay.
std::array<BYTE, 4> Source(LONG x, LONG y)
{
    return { BYTE(x), BYTE(x * 7 + y * 13), BYTE(x * 3 + y * 29), BYTE(y * 4 + 1) };
}

std::uint64_t Checksum(const Kernel::CBaseBitmap& bitmap)
{
    std::uint64_t hash = 14695981039346656037ull;
    const LONG bytes = bitmap.Width() * bitmap.GetBitsPerPixel() / 8;
    for (LONG y = 0; y < bitmap.Height(); ++y) {
        const BYTE* p = const_cast<Kernel::CBaseBitmap&>(bitmap).GetBits(CPoint(0, y));
        for (LONG i = 0; i < bytes; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    }
    return hash;
}

Kernel::CPtr<CBitmap> SourceBitmap(Kernel::PixelFormat format)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(256, 64, format, true, true);
    const LONG step = bitmap->GetBytesPerPixel();
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 256; ++x)
            for (LONG c = 0; c < step; ++c)
                bitmap->GetBits(CPoint(x, y))[c] = Source(x, y)[size_t(c)];
    return bitmap;
}

} // namespace

TEST(GradientMapStoredForms, TheEngineSetReadsAndMapsAsBefore)
{
    const Bytes stored = FromHex(s_engineStored);
    Kernel::CPtr<CEffectParams> set;
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> set;
    });
    auto* map = dynamic_cast<Effects::CGradientMapParams*>(set.Get());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetGradient(), nullptr);
    EXPECT_EQ(map->GetGradient()->GetQuadValueDword(0.0), 0xff1040c0u);
    EXPECT_EQ(map->GetGradient()->GetQuadValueDword(1.0), 0x8020f0ffu);
    EXPECT_EQ(map->GetProgress(), 0.375);
    const Bytes again = StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << static_cast<const CEffectParams*>(set.Get());
    });
    EXPECT_EQ(Hex(again), Hex(stored));

    const Kernel::CPtr<CBitmap> source = SourceBitmap(Kernel::PixelFormat_32Alpha);
    const CRect all(0, 0, 256, 64);
    const Kernel::CPtr<CVideoFrame> frame = EffectTest::FrameOf(source, all, all);
    const EffectTest::Run run = EffectTest::RunEffect(*set, frame, all);
    ASSERT_EQ(run.result, CmdResult_Done);
    ASSERT_TRUE(run.output);
    EXPECT_EQ(Checksum(*run.output->GetBitmap()), s_engineFrame) << std::hex << Checksum(*run.output->GetBitmap());
}

TEST(GradientMapStoredForms, ThePictureAdjustmentReadsAndMapsAsBefore)
{
    const Bytes stored = FromHex(s_pictureStored);
    CFilterParams* pLoaded = nullptr;
    LoadArchive(stored, [&](CArchive& ar) { ar >> pLoaded; });
    std::unique_ptr<CFilterParams> loaded(pLoaded);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsComposite());
    auto& list = static_cast<CCompositeFilterParams&>(*loaded);
    ASSERT_EQ(list.GetCount(), 1);
    const auto* map = dynamic_cast<const ::CGradientMapParams*>(list.GetAt(0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetGradient().size(), 4u);
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(loaded.get()); })), Hex(stored));

    const std::uint64_t expected[] = { s_picture32, s_picture8 };
    int i = 0;
    for (Kernel::PixelFormat format : { Kernel::PixelFormat_32Alpha, Kernel::PixelFormat_8 }) {
        SCOPED_TRACE(format);
        const Kernel::CPtr<CBitmap> picture = SourceBitmap(format);
        std::unique_ptr<CEffectFilter> filter(loaded->CreateFilter());
        ASSERT_EQ(filter->Apply(*picture), CEffectFilter::Success);
        EXPECT_EQ(Checksum(*picture), expected[i++]) << std::hex << Checksum(*picture);
    }
}

// The engine's tables come from the pictures' mapping now; every byte of them,
// alpha included, is what sampling the kernel gradient gave.
TEST(GradientMapStoredForms, EngineTablesAreTheKernelGradientsSampled)
{
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<std::pair<DWORD, DWORD>> ends = { { 0xff000000u, 0xffffffffu }, { 0, 0 }, { 0xffffffffu, 0 },
                                                  { 0x00ff00ffu, 0xff00ff00u } };
    for (int i = 0; i < 200; ++i)
        ends.emplace_back(next(), next());
    for (const auto& [start, end] : ends) {
        SCOPED_TRACE(testing::Message() << std::hex << start << " " << end);
        const Kernel::CGradientSolid gradient(start, end);
        Effects::CGradientMapParams set;
        set.SetGradient(&gradient);
        Kernel::CPtr<Effects::CLumTableOp> op(new Effects::CLumTableOp);
        ASSERT_TRUE(set.SetIntoTarget(op));
        DWORD sampled[256];
        Kernel::CGradientTable::OutputDwords(&gradient, sampled, 256, Kernel::CGradientTable::GradMask_All);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(op->GetTable()[v], sampled[v]) << v;
    }
}
