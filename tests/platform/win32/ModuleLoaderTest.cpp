/*
 * Exercises the Win32 module calls on a system whose libraries are ELF .so files: how a Windows
 * name is turned into a file, how references are counted, and which error code each failure
 * leaves. The tests load small helper libraries, compare handles and paths, and give every handle
 * back. Loaded modules and the current directory belong to the whole process, so a reference
 * leaked by one test would break the later ones that expect GetModuleHandleW to return null. The
 * two RAII helpers put files and the current directory back even when an ASSERT leaves a test
 * early.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VnModuleLoaderTest {

namespace fs = std::filesystem;


using AddFn = int (*)(int, int);
using AddressFn = const void *(*)();

// The step through void * avoids the compiler's warning about casting between unlike function
// types. Nothing checks F against the real function, so it has to match the exported signature.
template <typename F>
F ProcAs(FARPROC p)
{
    return reinterpret_cast<F>(reinterpret_cast<void *>(p));
}

// A null handle asks for the executable's own path. The string is built from the returned length,
// so a failed call, which returns 0, gives an empty string.
std::wstring ModulePath(HMODULE h)
{
    wchar_t buf[4096];
    DWORD n = GetModuleFileNameW(h, buf, 4096);
    return std::wstring(buf, n);
}

// Each wide character is cut down to one char, so this suits ASCII paths only; Wide() has the same
// limit the other way.
fs::path NarrowPath(const std::wstring &w)
{
    return fs::path(std::string(w.begin(), w.end()));
}

std::wstring Wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}

// A copy of the test library under another name, removed again at the end.
class LibraryCopy {
public:
    // The loader itself is asked where the test library lies, so no build path is needed here. The
    // path must be read before FreeLibrary, while the handle is still valid. Overwriting lets a
    // file left by an interrupted run be replaced instead of throwing.
    LibraryCopy(const fs::path &dir, const std::string &fileName)
    {
        HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
        fs::path source = NarrowPath(ModulePath(lib));
        FreeLibrary(lib);
        fs::create_directories(dir);
        m_path = dir / fileName;
        fs::copy_file(source, m_path, fs::copy_options::overwrite_existing);
    }
    // The error_code overloads keep a failed removal from throwing out of a destructor. The file
    // goes first, since a directory can only be removed once it is empty.
    ~LibraryCopy()
    {
        std::error_code ec;
        fs::remove(m_path, ec);
        fs::remove(m_path.parent_path(), ec); // only if the test left it empty
    }
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

// Runs the test body in a scratch current directory.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        m_old = fs::current_path();
        // The process id keeps test runs at the same time out of each other's directory.
        m_dir = fs::temp_directory_path() / ("vn-module-test-" + std::to_string(getpid()));
        // Creates the scratch directory and, inside it, the folder that one test walks through
        // with "sub\..\".
        fs::create_directories(m_dir / "sub");
        fs::current_path(m_dir);
    }
    ~ScratchDirectory()
    {
        // Leaves the directory before deleting it, so that later tests do not run in a current
        // directory that no longer exists.
        fs::current_path(m_old);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const fs::path &dir() const { return m_dir; }

private:
    fs::path m_old, m_dir;
};


TEST(ModuleLoader, LoadsLibraryByWindowsNameBesideTheExecutable)
{
    HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(lib, nullptr);
    auto add = ProcAs<AddFn>(GetProcAddress(lib, "VnTestLibAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);

    fs::path file = NarrowPath(ModulePath(lib));
    // The Windows name gains a "lib" prefix and trades ".dll" for ".so"; the next check ties the
    // file to the executable's own folder.
    EXPECT_EQ(file.filename(), "libVnTestLib.so");
    EXPECT_EQ(file.parent_path(), NarrowPath(ModulePath(nullptr)).parent_path());
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(ModuleLoader, NameFormsFindTheSameModule)
{
    HMODULE byDll = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(byDll, nullptr);
    // Without an extension, with another case, with the 8-bit call and by
    // the file's own name: all the same module, each a counted reference.
    for (HMODULE h : { LoadLibraryW(L"VnTestLib"), LoadLibraryW(L"vntestlib.DLL"), LoadLibraryA("VnTestLib.dll"),
                       LoadLibraryW(L"libVnTestLib.so") }) {
        // The braced list is built in full before the first pass, so five references are held
        // here. The four calls to FreeLibrary in the loop bring that down to the one of byDll.
        EXPECT_EQ(h, byDll);
        EXPECT_TRUE(FreeLibrary(h));
    }
    // GetModuleHandle adds no reference, so these two results must not be freed.
    EXPECT_EQ(GetModuleHandleW(L"VnTestLib.dll"), byDll);
    EXPECT_EQ(GetModuleHandleA("VNTESTLIB"), byDll);
    EXPECT_TRUE(FreeLibrary(byDll));
}

TEST(ModuleLoader, MissingLibraryGivesModNotFound)
{
    for (const wchar_t *name : { L"NoSuchLibrary.dll", L"plugins\\NoSuchLibrary.dll", L"C:\\Program Files\\X\\Y.dll",
                                 L"", L"." }) {
        // Cleared on every pass, or the code left by the previous name would satisfy the check.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr) << std::string(name, name + wcslen(name));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(L"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleLoader, FreeLibraryCountsReferencesAndUnloads)
{
    HMODULE first = LoadLibraryW(L"VnTestLib.dll");
    HMODULE second = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second);
    // Two loads made a count of 2; this leaves 1, and the next FreeLibrary brings it to 0.
    ASSERT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(L"VnTestLib.dll"), first) << "one reference is still held";
    ASSERT_TRUE(FreeLibrary(second));
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(L"VnTestLib.dll"), nullptr) << "the last FreeLibrary unloads it";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // Loading again gives the same handle value, and it works again.
    HMODULE again = LoadLibraryW(L"VnTestLib.dll");
    EXPECT_EQ(again, first);
    EXPECT_NE(GetProcAddress(again, "VnTestLibAdd"), nullptr);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(ModuleLoader, GetProcAddressAnswersOnlyWithTheModulesOwnNames)
{
    HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(lib, nullptr);
    struct Case {
        LPCSTR name;
        // Printed on failure in place of the name, because the ordinal case is a small integer in
        // a pointer's clothing and must not be read as a string. For malloc, a plain dlsym on the
        // handle would succeed, since it also searches the library's dependencies.
        const char *why;
    } cases[] = {
        { "NoSuchFunction", "absent" },
        { "malloc", "from a library it depends on" },
        { MAKEINTRESOURCEA(1), "an ordinal" },
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, c.name), nullptr) << c.why;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.why;
    }
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(ModuleLoader, ExecutableModuleIsStable)
{
    HMODULE exe = GetModuleHandleW(nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), exe);
    HMODULE viaEx = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(0, nullptr, &viaEx));
    EXPECT_EQ(viaEx, exe);
    EXPECT_TRUE(FreeLibrary(exe)) << "freeing the executable changes nothing";
    EXPECT_EQ(GetModuleHandleW(nullptr), exe);

    // The program file has no extension of its own here, so a program called "tests" is looked up
    // as "tests.exe".
    std::wstring exeName = NarrowPath(ModulePath(nullptr)).filename().wstring() + L".exe";
    EXPECT_EQ(GetModuleHandleW(exeName.c_str()), exe);
}

TEST(ModuleLoader, ModuleFileNameOfTheExecutableAndTruncation)
{
    std::wstring path = ModulePath(nullptr);
    // The kernel's own link to the running program serves as an independent answer.
    EXPECT_EQ(NarrowPath(path), fs::read_symlink("/proc/self/exe"));

    wchar_t small[5];
    SetLastError(0);
    // Five places hold four characters and the terminator. On truncation the call returns the
    // buffer size, not the length copied, and only the error code tells this apart from success.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(small), path.substr(0, 4));

    char narrow[4096];
    DWORD n = GetModuleFileNameA(nullptr, narrow, sizeof narrow);
    EXPECT_EQ(fs::path(std::string(narrow, n)), fs::read_symlink("/proc/self/exe"));
}

TEST(ModuleLoader, ModuleHandleFromAnAddress)
{
    HMODULE lib = LoadLibraryW(L"VnTestLib.dll");
    ASSERT_NE(lib, nullptr);
    auto address = ProcAs<AddressFn>(GetProcAddress(lib, "VnTestLibAddress"));
    ASSERT_NE(address, nullptr);

    // With the FROM_ADDRESS flag the string argument is not a name but any address inside the
    // module, hence the casts.
    HMODULE found = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(address()), &found));
    EXPECT_EQ(found, lib);

    // Without UNCHANGED_REFCOUNT the caller holds a reference of its own.
    HMODULE counted = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(address()), &counted));
    // The count is 2 after the call above; this drops it to 1, so the module must still be found
    // until counted is freed.
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(GetModuleHandleW(L"VnTestLib.dll"), lib);
    EXPECT_TRUE(FreeLibrary(counted));

    HMODULE exe = nullptr;
    // Static storage places it in the executable's image; an ordinary local would lie on the
    // stack, which belongs to no module.
    static int localVariable;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(&localVariable), &exe));
    EXPECT_EQ(exe, GetModuleHandleW(nullptr));
}

TEST(ModuleLoader, BareNamesNeverComeFromTheCurrentDirectory)
{
    ScratchDirectory scratch;
    std::string file = "libVnCwdOnly" + std::to_string(getpid()) + ".so";
    // Declared after scratch, so it is destroyed first and removes its file while the directory
    // still exists. With process id 4711 the file is libVnCwdOnly4711.so and the name to load is
    // VnCwdOnly4711.dll.
    LibraryCopy copy(scratch.dir(), file);
    std::string base = "VnCwdOnly" + std::to_string(getpid());

    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(Wide(base + ".dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(Wide(file).c_str()), nullptr) << "a bare .so name is not searched in the current directory";

    // Spelled as a path of the current directory, it is the caller's explicit choice.
    for (const std::string &explicitName : { ".\\" + base + ".dll", "sub\\..\\" + base + ".dll",
                                             copy.path().string() }) {
        HMODULE h = LoadLibraryW(Wide(explicitName).c_str());
        EXPECT_NE(h, nullptr) << explicitName;
        if (h) {
            // The loader reports a resolved path, so the expected one is resolved too, in case the
            // temporary directory is reached through a symbolic link.
            EXPECT_EQ(NarrowPath(ModulePath(h)), fs::canonical(copy.path()));
            EXPECT_NE(GetProcAddress(h, "VnTestLibAdd"), nullptr);
            EXPECT_TRUE(FreeLibrary(h));
        }
    }
}

TEST(ModuleLoader, SearchesTheInstallationLibraryFolderSecond)
{
    fs::path exeDir = NarrowPath(ModulePath(nullptr)).parent_path();
    std::string base = "VnInstalled" + std::to_string(getpid());
    // The folder is created if missing. The process id in the name means that no other library can
    // answer for this one.
    LibraryCopy copy(exeDir / ".." / "lib" / "vectrine", "lib" + base + ".so");

    HMODULE h = LoadLibraryW(Wide(base + ".dll").c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(NarrowPath(ModulePath(h)), fs::canonical(copy.path()));
    EXPECT_EQ(GetModuleHandleW(Wide(base + ".dll").c_str()), h);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(ModuleLoader, DataFileLoadGivesResourcesButNoCode)
{
    HMODULE data = LoadLibraryExW(L"VnTestLoc.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    // The menu must be found although the module was loaded as data only, while asking for a
    // function below must fail.
    EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(128), RT_MENU), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(data, "VnRegisterModuleResources"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(data));
}

TEST(ModuleLoader, NonLibraryFileIsBadFormat)
{
    ScratchDirectory scratch;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load. The file is found by its mapped name, which is why the error is about its format
    // and not about a missing module.
    std::ofstream(scratch.dir() / "libNotElf.so") << "not a shared object";
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L".\\NotElf.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST(ModuleLoader, InvalidHandlesAreRejected)
{
    int notAModule = 0;
    // A readable, non-null address that the loader never gave out as a handle.
    auto bogus = reinterpret_cast<HMODULE>(&notAModule);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(bogus));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddress(bogus, "VnTestLibAdd"), nullptr);
    wchar_t buf[16];
    EXPECT_EQ(GetModuleFileNameW(bogus, buf, 16), 0u);
    EXPECT_TRUE(DisableThreadLibraryCalls(GetModuleHandleW(nullptr)));
}

TEST(ModuleLoader, ConcurrentLoadsLookupsAndFrees)
{
    // Loading, looking up and freeing from several threads at once must
    // neither crash nor leave the count wrong.
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized. Each thread writes only its own element,
    // so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 100; ++i) {
                // Odd threads use one library and even threads the other, so four threads compete
                // for each, and its count can reach 0 and rise again many times.
                HMODULE h = LoadLibraryW(t % 2 ? L"VnTestLib.dll" : L"VnTestLoc.dll");
                if (!h) {
                    ++failures[t];
                    continue;
                }
                wchar_t buf[32];
                if (LoadStringW(h, 100, buf, 32) == 0) ++failures[t];
                if (t % 2 && !GetProcAddress(h, "VnTestLibAdd")) ++failures[t];
                if (!FreeLibrary(h)) ++failures[t];
            }
        });
    }
    // The counters may be read, and the final count judged, only after all threads have ended.
    for (auto &th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
    EXPECT_EQ(GetModuleHandleW(L"VnTestLib.dll"), nullptr) << "every reference was given back";
}

} // namespace VnModuleLoaderTest
