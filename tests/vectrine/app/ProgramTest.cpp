// The program itself, started as a process in a private world: its main
// window's picture, a second start handing its command line to the first,
// and an orderly end through WM_CLOSE when the session asks it to stop.
#include <windows.h>
#include <vnregistry.h>
#include <vnpath.h>

#include <TestSupport/SandboxTest.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class Program {
public:
    explicit Program(std::vector<std::string> arguments = {})
    {
        std::vector<std::string> texts { VN_VECTRINE_EXE };
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, VN_VECTRINE_EXE, nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Program()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit status once it ended within the time, else -1.
    int Wait(int timeoutMs = 30000)
    {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs);
        if (!ended)
            return -1;
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid { -1 };
    bool m_ended { false };
};

} // namespace

class VectrineProgram : public TestSupport::SandboxTest {
protected:
    void SetUp() override
    {
        // The installation's own machine registry, beside the program.
        m_machineRegistry = TestSupport::Sandbox::MachineRegistry::Installed;
        SandboxTest::SetUp();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Each test's own picture: tests run side by side, and one must not
        // take another's picture for its program's.
        m_picture = m_root / "main-window.png";
        setenv("VECTRINE_SCREENSHOT", m_picture.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("VECTRINE_SCREENSHOT");
        SandboxTest::TearDown();
    }

    // The user's settings before the program starts: this user switched the
    // start-up wizard off, so the program starts on a drawing.
    void WriteUserRegistry(const std::string& sections) const
    {
        WriteText(GetSandbox().UserRegistryFile(),
                  "QuarnRegistry 1\n[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n\"Startup Wizard\"=dword:00000000\n"
                      + sections);
    }

    std::string UserRegistry() const { return ReadText(GetSandbox().UserRegistryFile()); }

    fs::path m_picture;
};


TEST_F(VectrineProgram, StartsShowsItsWindowTakesOverASecondStartAndClosesOnRequest)
{
    WriteUserRegistry("[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n\"Save On Exit\"=dword:00000001\n");
    Program first;
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(m_picture); })) << "no picture of the main window";
    const QImage shown(QString::fromStdString(m_picture.string()));
    ASSERT_FALSE(shown.isNull());
    fs::copy_file(m_picture, fs::path(VN_TEST_OUTPUT) / "vectrine-main-window.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_GE(shown.width(), 200);
    EXPECT_GE(shown.height(), 150);
    fs::copy_file(m_picture, fs::path(VN_TEST_OUTPUT) / "vectrine-started.png", fs::copy_options::overwrite_existing);

    // A second start hands its command line over and ends; the first makes
    // the new drawing and shows itself again.
    fs::remove(m_picture);
    Program second;
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(m_picture); })) << "the first start did not take the hand-over";
    const QImage handedOver(QString::fromStdString(m_picture.string()));
    ASSERT_FALSE(handedOver.isNull());
    EXPECT_NE(handedOver, shown);
    fs::copy_file(m_picture, fs::path(VN_TEST_OUTPUT) / "vectrine-handed-over.png",
                  fs::copy_options::overwrite_existing);

    // The session's end request closes the main window through WM_CLOSE,
    // which keeps the window's placement.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    const std::string user = UserRegistry();
    // The placement: 44 bytes at the application's key, its length first.
    EXPECT_NE(user.find("[Software\\Quarn\\Vectrine\\8.0]"), std::string::npos) << user;
    EXPECT_NE(user.find("\"MainWindow\"=hex:2c,00,00,00,"), std::string::npos) << user;
    // "Save On Exit" was on: the preferences were saved.
    EXPECT_NE(user.find("\"Undo Ordering Level\"="), std::string::npos) << user;
    // The server's entries fill the class key the start makes for the user.
    EXPECT_NE(user.find("[Software\\Classes\\Vectrine.Drawing]\n@=sz:\"Vectrine Drawing\"\n"), std::string::npos)
        << user;
    // The document types were registered for the user.
    EXPECT_TRUE(fs::exists(m_root / "data" / "mime" / "packages" / "quarn-vectrine.xml"));
    EXPECT_TRUE(fs::exists(m_root / "data" / "applications" / "quarn-vectrine.desktop"));

    // With the first gone, a new start runs on its own.
    fs::remove(m_picture);
    Program again;
    ASSERT_TRUE(WaitFor([&] { return fs::exists(m_picture); }));
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
}

TEST_F(VectrineProgram, PreferencesStayUnsavedWhenSaveOnExitIsOff)
{
    WriteUserRegistry("[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n\"Save On Exit\"=dword:00000000\n");
    Program program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(m_picture); }));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    const std::string user = UserRegistry();
    EXPECT_NE(user.find("\"MainWindow\"=hex:2c,00,00,00,"), std::string::npos) << user;
    EXPECT_EQ(user.find("\"Undo Ordering Level\"="), std::string::npos) << user;
}

TEST_F(VectrineProgram, InstallationRegistryNamesTheBuildTreesDataFolder)
{
    // The registry the program reads beside itself, as this test (beside it
    // too) reads it.
    vn::win32::ResetRegistryForTests();
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quarn\\Vectrine\\8.0\\Install", 0, KEY_READ, &hKey),
              ERROR_SUCCESS);
    wchar_t target[1024] = {};
    DWORD size = sizeof target - sizeof(wchar_t);
    DWORD type = 0;
    EXPECT_EQ(::RegQueryValueExW(hKey, L"Target", nullptr, &type, reinterpret_cast<BYTE*>(target), &size), ERROR_SUCCESS);
    ::RegCloseKey(hKey);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::wstring(target), VnFromNativePath(VN_DATA_DIR));
    EXPECT_TRUE(fs::is_directory(VN_DATA_DIR));
    vn::win32::ResetRegistryForTests();
}
