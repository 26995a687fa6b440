// The user's folders: one home, the XDG variables honoured when absolute, and
// a clear failure, never a temporary folder, when the user has no home.
#include <shlobj.h>
#include <vnfolders.h>
#include <vnpath.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Feeds chosen environment values to VnGetUserFolder and SHGetFolderPathW and checks the paths
// that come back. The fixture records a set of variables and gives each test a fresh directory
// under the system's temporary folder, then puts those variables back and deletes the directory.
// The table-driven tests set or unset one variable per row, so a row does not depend on what the
// row before it left there. The last test hands its checks to the peer program, because they need
// a process that has given up its identity for good.
extern char **environ;

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recorded before the directory is made: googletest runs TearDown even when an assertion
        // in SetUp fails, so the list must be complete by then.
        for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR" }) {
            const char *value = std::getenv(name);
            // The value is copied because a later setenv may invalidate getenv's pointer. The
            // optional keeps an unset variable apart from an empty one.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds
        // the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vnfolders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }

    void TearDown() override
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        // The error_code overload reports a failed delete instead of throwing out of TearDown.
        std::filesystem::remove_all(m_root, ignored);
    }

    static void Set(const char *name, const std::string &value) { setenv(name, value.c_str(), 1); }

    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

namespace {

std::string PasswdHome()
{
    // The entry lives in storage that getpwuid reuses, so the directory is returned as a copy. An
    // empty string means no entry or no directory.
    const passwd *entry = getpwuid(geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : std::string();
}

} // namespace

TEST_F(UserFolders, HomeComesFromHomeElseThePasswdEntry)
{
    const std::string passwd = PasswdHome();
    ASSERT_FALSE(passwd.empty());
    struct Case {
        const char *home;  // null: unset
        std::string expected;
    };
    // Trailing slashes are dropped, and an unset, empty or relative HOME falls back to the passwd
    // directory.
    const Case cases[] = {
        { "/home/someone", "/home/someone" },
        { "/home/someone//", "/home/someone" },
        { nullptr, passwd },
        { "", passwd },
        { "relative/home", passwd },
    };
    for (const Case &c : cases) {
        if (c.home)
            Set("HOME", c.home);
        else
            unsetenv("HOME");
        EXPECT_EQ(VnGetUserFolder(VnUserFolder::Home), c.expected) << (c.home ? c.home : "(unset)");
    }
}

TEST_F(UserFolders, XdgVariablesAreHonouredWhenAbsolute)
{
    // Pins the base of the defaults, so an unset XDG_DATA_HOME must give
    // /home/someone/.local/share.
    Set("HOME", "/home/someone");
    struct Case {
        const char *variable;
        VnUserFolder folder;
        const char *value;  // null: unset
        const char *expected;
    };
    // A relative or empty value counts as unset: "not/absolute" gives the default under HOME, not
    // a path below the working directory.
    const Case cases[] = {
        { "XDG_DATA_HOME", VnUserFolder::DataHome, "/data/here/", "/data/here" },
        { "XDG_DATA_HOME", VnUserFolder::DataHome, nullptr, "/home/someone/.local/share" },
        { "XDG_DATA_HOME", VnUserFolder::DataHome, "not/absolute", "/home/someone/.local/share" },
        { "XDG_CONFIG_HOME", VnUserFolder::ConfigHome, "/config/here", "/config/here" },
        { "XDG_CONFIG_HOME", VnUserFolder::ConfigHome, "", "/home/someone/.config" },
        { "XDG_CACHE_HOME", VnUserFolder::CacheHome, "/cache/here", "/cache/here" },
        { "XDG_CACHE_HOME", VnUserFolder::CacheHome, "/cache/here/", "/cache/here" },
        { "XDG_CACHE_HOME", VnUserFolder::CacheHome, nullptr, "/home/someone/.cache" },
    };
    for (const Case &c : cases) {
        if (c.value)
            Set(c.variable, c.value);
        else
            unsetenv(c.variable);
        EXPECT_EQ(VnGetUserFolder(c.folder), c.expected) << c.variable << "=" << (c.value ? c.value : "(unset)");
    }
}

TEST_F(UserFolders, RuntimeFolderMustBePrivate)
{
    const std::filesystem::path runtime = m_root / "runtime";
    std::filesystem::create_directory(runtime);
    // Set explicitly, since the mode create_directory gives depends on the umask.
    chmod(runtime.c_str(), 0700);
    Set("XDG_RUNTIME_DIR", runtime.string());
    EXPECT_EQ(VnGetUserFolder(VnUserFolder::RuntimeDir), runtime.string());

    // One that others may enter is not used; the replacement is ours alone.
    chmod(runtime.c_str(), 0755);
    const std::string replacement = VnGetUserFolder(VnUserFolder::RuntimeDir);
    ASSERT_FALSE(replacement.empty());
    EXPECT_NE(replacement, runtime.string());
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory would fail the next check.
    ASSERT_EQ(lstat(replacement.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    // 077 covers the group and other bits: 0700 leaves 0, while 0755 would leave 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(UserFolders, SpecialFoldersAreTheUsersFoldersInTheProgramsForm)
{
    // Neither path exists yet, so the first answers must come from the variables alone.
    Set("HOME", (m_root / "home").string());
    Set("XDG_DATA_HOME", (m_root / "data" / "deeper").string());
    wchar_t path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::wstring(path), VnFromNativePath((m_root / "home").string()));
    // Both identifiers resolve to the one data folder.
    for (int csidl : { CSIDL_APPDATA, CSIDL_LOCAL_APPDATA }) {
        ASSERT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::wstring(path), VnFromNativePath((m_root / "data" / "deeper").string()));
    }
    EXPECT_FALSE(std::filesystem::exists(m_root / "data")) << "asked, not made";

    // Two levels are missing here, "data" and "deeper", so the create flag has to make the parent
    // as well.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    struct stat st;
    ASSERT_EQ(stat((m_root / "data" / "deeper").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "made for the user alone";

    // The documents folder: XDG_DOCUMENTS_DIR, else the home's Documents
    // when it exists, else the home; other folders are refused.
    Set("XDG_DOCUMENTS_DIR", "");
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::wstring(path), VnFromNativePath((m_root / "home").string()));
    std::filesystem::create_directories(m_root / "home" / "Documents");
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::wstring(path), VnFromNativePath((m_root / "home" / "Documents").string()));
    // "papers" is not on disk, yet it wins over the Documents folder that now is.
    Set("XDG_DOCUMENTS_DIR", (m_root / "papers").string());
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::wstring(path), VnFromNativePath((m_root / "papers").string()));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0026 /* program files */, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

TEST_F(UserFolders, WithoutAnyHomeEveryLookupFails)
{
    // A user with neither HOME nor a passwd entry needs another identity.
    constexpr uid_t kStranger = 54321;
    // Root is needed for the peer to change its user id, and a passwd entry for that id would
    // supply a home.
    if (geteuid() != 0 || getpwuid(kStranger))
        GTEST_SKIP() << "needs root and a free user id";
    std::string program = VN_WIN32_PEER;
    // argv takes writable char pointers, so the strings are kept in locals. The "-" only fills the
    // fourth argument, without which the peer exits with 2.
    std::string mode = "nohome", uid = std::to_string(kStranger), rest = "-";
    char *argv[] = { program.data(), mode.data(), uid.data(), rest.data(), nullptr };
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 is success.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has meaning only after a normal exit, not after a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the peer's nohome checks";
}
