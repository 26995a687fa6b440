// The bridge's lock, and the engine's binding to the bridge: every function
// the engine binds at its first call is found in the bridge by that name.
#include <QuarnQuickTime.h>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>
#include <windows.h>

// The binding's source is read as plain text and every quoted mangled name in it is looked up in
// the loaded bridge. A mangled name carries the parameter types, so a wrapper whose arguments
// change fails here even if its name stays.
TEST(QuickTimeBridge, EngineBindingFindsEveryWrapper)
{
    std::ifstream in(VN_ENGINE_BINDING);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    HMODULE bridge = LoadLibraryW(L"QuarnQuickTime.dll");
    ASSERT_NE(bridge, nullptr);
    std::regex linkName("\"(_Z[0-9]+QQT_[A-Za-z0-9_]+)\"");
    int names = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), linkName); it != std::sregex_iterator(); ++it) {
        ++names;
        EXPECT_NE(GetProcAddress(bridge, (*it)[1].str().c_str()), nullptr) << (*it)[1].str();
    }
    // A pattern that matched nothing would let the loop above pass, so the count is checked too;
    // binding another function means raising it.
    EXPECT_EQ(names, 136);
}

TEST(QuickTimeBridge, LockIsReentrantAndExcludesOtherThreads)
{
    std::atomic<bool> entered{false};
    std::thread other;
    {
        CLockQuickTime outer;
        {
            CLockQuickTime inner;   // the same thread goes on
            EXPECT_EQ(QQT_Fix2Long(3 << 16), 3);
        }
        other = std::thread([&] {
            CLockQuickTime lock;
            entered = true;
        });
        // Time for the other thread to reach the lock. The inner lock is already released here, so
        // this also shows that its release does not give up the outer one.
        Sleep(50);
        EXPECT_FALSE(entered);
    }
    // Joined only after the outer lock is gone; inside the block the two threads would wait for
    // each other.
    other.join();
    EXPECT_TRUE(entered);
}

TEST(QuickTimeBridge, IdentitiesAnswerTheirArgument)
{
    int x = 0;
    EXPECT_EQ(QQT_StripAddress(&x), reinterpret_cast<Ptr>(&x));
    auto proc = [](SoundComponentDataPtr *, void *) -> Boolean { return false; };
    SoundConverterFillBufferDataProcPtr p = proc;
    EXPECT_EQ(QQT_NewSoundConverterFillBufferDataUPP(p), p);
    QQT_DisposeSoundConverterFillBufferDataUPP(p);
}
