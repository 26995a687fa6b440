// The entry probe sees a second thread entering while one is inside (here a
// fill callback that waits for another thread's call).
#include <MacMemory.h>
#include <Sound.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vnquicktime.h>

TEST(QuickTimeProbe, SeesASecondThreadInside)
{
    SoundComponentData in{0, k16BitBigEndianFormat, 1, 16, UnsignedFixed(8000) << 16, 0, nullptr, 0};
    SoundConverter sc = nullptr;
    ASSERT_EQ(SoundConverterOpen(&in, &in, &sc), noErr);
    ASSERT_EQ(SoundConverterBeginConversion(sc), noErr);
    VnResetQuickTimeProbe();
    struct Ref {
        bool done = false;
    } ref;
    auto fill = [](SoundComponentDataPtr *, void *r) -> Boolean {
        auto *ref = static_cast<Ref *>(r);
        if (!ref->done) {
            // Another thread calls in while this one is inside the converter.
            std::thread other([] { DisposeHandle(NewHandle(1)); });
            other.join();
            Handle h = NewHandle(1);   // nested on this thread: not an overlap
            DisposeHandle(h);
            ref->done = true;
        }
        return false;
    };
    unsigned char out[64];
    UInt32 bytes = 0, frames = 0, flags = 0;
    EXPECT_EQ(SoundConverterFillBuffer(sc, fill, &ref, out, sizeof(out), &bytes, &frames, &flags), noErr);
    VnQuickTimeProbe probe = VnGetQuickTimeProbe();
    EXPECT_EQ(probe.overlaps, 2);   // NewHandle and DisposeHandle of the other thread
    SoundConverterClose(sc);
}
