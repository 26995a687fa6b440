// The single-instance guard: a second start hands its command line to the
// first; what is no hand-over is not taken. (The channel under it is tested
// with the platform.)
#include "CommonTestSupport.h"

#include <Common/SingleInstance.h>

#include <afx.h>
#include <vninstance.h>
#include <vnpath.h>

#include <mutex>
#include <unistd.h>

namespace {

struct Received {
    std::mutex mutex;
    int count { 0 };
    std::vector<std::wstring> arguments;
    std::wstring folder;

    QCSingleInstance::Handler Handler()
    {
        return [this](const std::vector<CString>& args, const CString& from) {
            std::lock_guard lock(mutex);
            ++count;
            arguments.clear();
            for (const CString& arg : args)
                arguments.emplace_back(arg.GetString());
            folder = from.GetString();
        };
    }
};

} // namespace

using SingleInstanceTest = CommonTest;

TEST_F(SingleInstanceTest, SecondStartHandsItsCommandLineToTheFirst)
{
    Received received;
    QCSingleInstance first;
    first.SetName(L"GuardTest");
    first.SetHandler(received.Handler());
    ASSERT_TRUE(first.Create(128));
    EXPECT_TRUE(first.IsGuarding());

    QCSingleInstance second;
    second.SetName(L"GuardTest");
    second.SetCommandLine({ CString(L"/dde"), CString(L"Dr\u00E4wing \U0001F600.vnd") });
    EXPECT_FALSE(second.Create(128));
    EXPECT_FALSE(second.IsGuarding());

    std::lock_guard lock(received.mutex);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.arguments, (std::vector<std::wstring> { L"/dde", L"Dr\u00E4wing \U0001F600.vnd" }));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(received.folder, VnFromNativePath(cwd));

    // Other ids and names are other guards; one allowed to run beside us does.
    QCSingleInstance other;
    other.SetName(L"GuardTest");
    EXPECT_TRUE(other.Create(129));
    QCSingleInstance beside;
    beside.SetName(L"GuardTest");
    EXPECT_TRUE(beside.Create(128, TRUE, TRUE));
    EXPECT_FALSE(beside.IsGuarding());

    // The guard lives in the private runtime folder, for its owner only.
    struct stat st;
    ASSERT_EQ(stat(VnToNativePath(QCSingleInstance::GetSocketPath(L"GuardTest", 128)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, WhatIsNoHandOverIsNotTaken)
{
    Received received;
    QCSingleInstance first;
    first.SetName(L"NoiseTest");
    first.SetHandler(received.Handler());
    ASSERT_TRUE(first.Create(1));

    // Well delivered by the channel, but no hand-over of strings.
    const std::string bodies[] = {
        std::string(),
        std::string("\x00\x00\x00\x00", 4),                  // no strings at all, not even the folder
        std::string("\x01\x00\x00\x00\xFF\xFF\x00\x00", 8),  // a string longer than the body
        std::string("\x01\x00\x00\x00\x00\x00\x00\x00!", 9), // bytes after the last string
    };
    for (const std::string& body : bodies)
        EXPECT_FALSE(vn::win32::InstanceChannel::Send(L"NoiseTest-1", body)) << "no acknowledgement";
    {
        std::lock_guard lock(received.mutex);
        EXPECT_EQ(received.count, 0);
    }

    QCSingleInstance second;
    second.SetName(L"NoiseTest");
    second.SetCommandLine({ CString(L"after the noise") });
    EXPECT_FALSE(second.Create(1));
    std::lock_guard lock(received.mutex);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.arguments, (std::vector<std::wstring> { L"after the noise" }));
}
