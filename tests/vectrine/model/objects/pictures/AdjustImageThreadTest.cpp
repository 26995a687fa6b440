// Image-adjustment threads: at most two run, a withdrawn client gets
// nothing, results reach their client on this thread through the message,
// the alpha filter's bitmap is widened first, and lists are searched and
// replaced through nested lists.
#include "PicturesTestSupport.h"

#include "model/objects/pictures/AdjustImageThread.h"
#include "model/objects/pictures/AdjustImageThreadClient.h"
#include "model/objects/pictures/FilterParamsLists.h"

#include <Raster/AlphaLevelParams.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/LevelsParams.h>

#include <gtest/gtest.h>

#include <memory>

using namespace PicturesTest;

namespace {

// Counts the deliveries and notes the thread they arrive on, so a test can tell a result handed
// over on its own thread from one called straight from a worker. The smart pointer keeps the
// bitmap usable after the call returns.
class CClient : public AdjustImageThreadClient
{
public:
    void OnAdjusted(QuarnGDI::CLtBitmap* pBitmap) override
    {
        ++m_deliveries;
        m_thread = GetCurrentThreadId();
        m_result = pBitmap;
    }
    int m_deliveries { 0 };
    DWORD m_thread { 0 };
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_result;
};

}  // namespace

TEST(AdjustImageThreads, TwoRunAtOnceAndAThirdIsRefused)
{
    // Declared before the clients and therefore destroyed after them, so it is there for as long
    // as any of them can be sent a result.
    CReceiver receiver;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = MakeBitmap(8, 8, 0xFF808080);
    CClient a, b, c;
    // Gated filters don't finish until the gate opens, which keeps both threads running while the
    // third is tried. Without the gate a fast thread could end early and free a place.
    ASSERT_TRUE(manager.Start(&a, *bitmap, CGatedParams()));
    ASSERT_TRUE(manager.Start(&b, *bitmap, CGatedParams()));
    EXPECT_FALSE(manager.Start(&c, *bitmap, CGatedParams()));
    EXPECT_EQ(manager.GetThreadCount(), 2);

    // Opening the gate lets both filters finish, but the results only arrive while messages are
    // pumped, so the test has to pump and not just wait.
    Gate() = true;
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return a.m_deliveries == 1 && b.m_deliveries == 1; }));
    EXPECT_EQ(a.m_thread, GetCurrentThreadId());
    // The refused start wasn't queued: even with both places free again, the third client hears
    // nothing.
    EXPECT_EQ(c.m_deliveries, 0);
    EXPECT_EQ(manager.GetThreadCount(), 0);
    // A message for a thread that is gone finds nothing.
    EXPECT_EQ(DeliverAdjustedImage(static_cast<WPARAM>(0x7FFFFFFF), 0), 0);
}

TEST(AdjustImageThreads, AClientThatGoesAwayGetsNothingAndItsThreadIsCollected)
{
    CReceiver receiver;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = MakeBitmap(8, 8, 0xFF808080);
    // Held by pointer so that it can be destroyed in the middle of the test while its thread is
    // still running.
    auto client = std::make_unique<CClient>();
    CClient other;
    ASSERT_TRUE(manager.Start(client.get(), *bitmap, CGatedParams()));
    ASSERT_TRUE(manager.Start(&other, *bitmap, CBrightnessContrastParams(10, 0)));
    client.reset();  // withdraws: its gated thread is aborted
    // The gate isn't opened here, so the count can only reach zero if the abort really ends the
    // gated thread. The other client's thread finishes by itself and still delivers.
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return manager.GetThreadCount() == 0; }));
    EXPECT_EQ(other.m_deliveries, 1);
}

TEST(AdjustImageThreads, StopFirstAbortsTheOldestThreadAndStopAllEveryOne)
{
    CReceiver receiver;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = MakeBitmap(8, 8, 0xFF808080);
    CClient a;
    ASSERT_TRUE(manager.Start(&a, *bitmap, CGatedParams()));
    manager.StopFirst();
    // The count is zero at once, before any message has been pumped. The pump that follows shows
    // that nothing left in the queue reaches the client.
    EXPECT_EQ(manager.GetThreadCount(), 0);
    CReceiver::Pump();
    EXPECT_EQ(a.m_deliveries, 0);
    EXPECT_EQ(manager.GetProgress(), 0);

    // At the program's end both running adjustments stop and deliver nothing.
    CClient b, c;
    ASSERT_TRUE(manager.Start(&b, *bitmap, CGatedParams()));
    ASSERT_TRUE(manager.Start(&c, *bitmap, CGatedParams()));
    manager.StopAll();
    EXPECT_EQ(manager.GetThreadCount(), 0);
    // Opened only after StopAll: a thread that had survived would now finish and deliver during
    // the pump, and the sum below would not be zero.
    Gate() = true;
    CReceiver::Pump();
    EXPECT_EQ(b.m_deliveries + c.m_deliveries, 0);
    // The gate is shared between the tests, so it is closed again for the next one.
    Gate() = false;
}

TEST(AdjustImageThreads, ABitmapWithoutAlphaIsWidenedForTheAlphaFilter)
{
    CReceiver receiver;
    const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = MakeBitmap(6, 4, 0xFF204060, 24);
    // The alpha filter sits in an inner list behind another filter, so the need for an alpha
    // channel must be found by searching nested lists, not just the first or the outer entries.
    CCompositeFilterParams list;
    auto* pInner = new CCompositeFilterParams;
    pInner->Add(new CAlphaLevelParams(128));
    list.Add(new CBrightnessContrastParams(0, 0));
    list.Add(pInner);
    // The working copy is widened when the thread is made, before the filter.
    AdjustImageThread thread(nullptr, *bitmap, list);
    EXPECT_EQ(thread.GetWorkingBitmap()->GetBitsPerPixel(), 32);
    // The last pixel of the 6 by 4 bitmap; its alpha byte is 255, so widening leaves the picture
    // opaque.
    EXPECT_EQ(thread.GetWorkingBitmap()->GetBits(CPoint(5, 3))[3], 255);

    CClient client;
    ASSERT_TRUE(AdjustImageThreadManager::Instance().Start(&client, *bitmap, list));
    ASSERT_TRUE(CReceiver::PumpUntil([&] { return client.m_deliveries == 1; }));
    ASSERT_TRUE(client.m_result);
    EXPECT_EQ(client.m_result->GetBitsPerPixel(), 32);
    // The filter's level of 128 has replaced the opaque 255, which a 24-bit result could not have
    // held.
    EXPECT_EQ(client.m_result->GetBits(CPoint(2, 2))[3], 128);
    EXPECT_EQ(bitmap->GetBitsPerPixel(), 24);  // the client's bitmap stays as it was
}

TEST(AdjustImageLists, FindAndReplaceReachNestedEntries)
{
    CCompositeFilterParams list;
    list.Add(new CLevelsParams(0, 255, 1.0, 0, 255));
    auto* pInner = new CCompositeFilterParams;
    pInner->Add(new CAlphaLevelParams(10));
    pInner->Add(new CBrightnessContrastParams(5, 6));
    list.Add(pInner);
    list.Add(new CAlphaLevelParams(20));

    // The search takes a list itself before its entries, so the composite type gives the outer
    // list and not the inner one. Alpha 10 inside the nested entry 1 is met before alpha 20 in
    // entry 2, and type 77 occurs nowhere.
    struct Case {
        int type;
        const CFilterParams* expected;
    } cases[] = {
        { CFilterParams::TypeComposite, &list },
        { CFilterParams::TypeLevels, list.GetAt(0) },
        { CFilterParams::TypeBrightnessContrast, pInner->GetAt(1) },
        { CFilterParams::TypeAlphaLevel, pInner->GetAt(0) },  // depth first
        { 77, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFilterParams(&list, c.type), c.expected) << c.type;
    EXPECT_EQ(FindFilterParams(nullptr, 4), nullptr);

    auto* pEntry = new CBrightnessContrastParams(-40, 30);
    // The result is a new tree that contains pEntry itself, so the entry now belongs to that tree
    // and isn't deleted separately.
    std::unique_ptr<CFilterParams> replaced(ReplaceFilterParams(pEntry, &list));
    auto* pResult = dynamic_cast<CCompositeFilterParams*>(replaced.get());
    ASSERT_NE(pResult, nullptr);
    ASSERT_EQ(pResult->GetCount(), 3);
    // Entries of other types are clones, equal in value but separate objects, so the old and the
    // new list can be destroyed independently.
    EXPECT_NE(pResult->GetAt(0), list.GetAt(0));  // cloned
    EXPECT_TRUE(pResult->GetAt(0)->IsEqual(*list.GetAt(0)));
    auto* pNested = dynamic_cast<CCompositeFilterParams*>(pResult->GetAt(1));
    ASSERT_NE(pNested, nullptr);
    EXPECT_EQ(pNested->GetAt(1), pEntry);  // the entry itself, in its place
    EXPECT_TRUE(pNested->GetAt(0)->IsEqual(CAlphaLevelParams(10)));
    EXPECT_TRUE(pResult->GetAt(2)->IsEqual(CAlphaLevelParams(20)));

    // A list holding the type twice gets the entry once and a copy after.
    CCompositeFilterParams twice;
    twice.Add(new CBrightnessContrastParams(1, 1));
    twice.Add(new CBrightnessContrastParams(2, 2));
    auto* pSecond = new CBrightnessContrastParams(9, 9);
    // Both (1, 1) and (2, 2) become (9, 9). The second place needs a copy, because one object
    // can't belong to two places at once.
    std::unique_ptr<CFilterParams> both(ReplaceFilterParams(pSecond, &twice));
    auto* pBoth = dynamic_cast<CCompositeFilterParams*>(both.get());
    ASSERT_NE(pBoth, nullptr);
    EXPECT_EQ(pBoth->GetAt(0), pSecond);
    EXPECT_NE(pBoth->GetAt(1), pSecond);
    EXPECT_TRUE(pBoth->GetAt(1)->IsEqual(*pSecond));

    // A list of the entry's own type is replaced by the entry.
    auto* pWhole = new CLevelsParams(1, 254, 1.0, 0, 255);
    // Not a composite but a single filter of the entry's type: there is nothing to rebuild around
    // it, so the result is the entry itself and no list.
    CLevelsParams single;
    std::unique_ptr<CFilterParams> whole(ReplaceFilterParams(pWhole, &single));
    EXPECT_EQ(whole.get(), pWhole);
}
