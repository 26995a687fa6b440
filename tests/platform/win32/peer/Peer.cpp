// The other process of the cross-process tests. It opens the objects the
// test created by name, acts on them and reports through its exit code.
//
//   win32_peer event <name-to-set> <name-to-wait-for>
//   win32_peer mapping <name> <text>
//   win32_peer leave <name> -      (creates a set event and exits holding it)
//   win32_peer mutex <name> try    (0 when the mutex is owned elsewhere)
//   win32_peer mutex <name> leave  (takes the mutex and exits owning it)
//   win32_peer mutex <name> hold:<event> (takes it, sets the event, lets go soon after)
//   win32_peer mutex <name> die:<event>  (takes it, sets the event, soon exits owning it)
//   win32_peer args <file> <argument>...  (writes its arguments as it got them)
//   win32_peer nohome <uid> -      (as a user without a passwd entry or HOME)
//   win32_peer otheruser <uid> <name> (as that user: the test's <name>.event,
//                                  .semaphore, .mapping and .mutex are not there;
//                                  makes its own of those names and signals them)
//   win32_peer squat <uid> <path>  (as that user: leaves a file at the path)
//   win32_peer open <path> <access>:<share> (CreateFile with those hex values:
//                                  0 opened, 1 refused for sharing)
#include <shlobj.h>
#include <vnfolders.h>
#include <vnprocess.h>
#include <vntext.h>
#include <windows.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int Mutex(const std::wstring &name, const std::string &mode)
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!mutex)
        return 3;
    if (mode == "try")
        return WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT ? 0 : 4;
    if (WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0)
        return 5;
    if (mode == "leave")
        return 0;
    const bool dies = mode.rfind("die:", 0) == 0;
    if (!dies && mode.rfind("hold:", 0) != 0)
        return 2;
    HANDLE told = OpenEventW(EVENT_MODIFY_STATE, FALSE, VnUtf8ToWide(mode.substr(mode.find(':') + 1)).c_str());
    if (!told || !SetEvent(told))
        return 6;
    Sleep(200);
    return dies || ReleaseMutex(mutex) ? 0 : 7;
}

// The arguments after the file, each ended by a null, as this process reads
// its own.
int Arguments(const std::string &file)
{
    const std::vector<std::wstring> arguments = VnGetProcessArguments();
    std::ofstream out(file, std::ios::binary);
    for (size_t i = 3; i < arguments.size(); ++i)
        out << VnWideToFileName(arguments[i]) << '\0';
    return out.flush() ? 9 : 3;
}

// Every lookup of the home must fail rather than make one up.
int NoHome(const std::string &uid)
{
    unsetenv("HOME");
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VN_REGISTRY_DIR", "USERPROFILE" })
        unsetenv(name);
    const uid_t id = static_cast<uid_t>(std::stoul(uid));
    if (setgid(id) != 0 || setuid(id) != 0)
        return 3;
    if (!VnGetUserFolder(VnUserFolder::Home).empty() || GetLastError() != ERROR_PATH_NOT_FOUND)
        return 4;
    if (!VnGetUserFolder(VnUserFolder::DataHome).empty() || !VnGetUserFolder(VnUserFolder::ConfigHome).empty())
        return 5;
    wchar_t path[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != E_FAIL)
        return 6;
    if (GetEnvironmentVariableW(L"USERPROFILE", path, MAX_PATH) != 0)
        return 7;
    // The user's settings hold for the run but are written nowhere.
    HKEY key = nullptr;
    DWORD value = 5;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VnPeer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS
        || RegSetValueExW(key, L"Kept", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), 4) != ERROR_SUCCESS)
        return 8;
    DWORD read = 0, size = 4;
    if (RegQueryValueExW(key, L"Kept", nullptr, nullptr, reinterpret_cast<BYTE *>(&read), &size) != ERROR_SUCCESS
        || read != 5)
        return 9;
    if (RegFlushKey(key) == ERROR_SUCCESS)
        return 10;
    RegCloseKey(key);
    return 0;
}

int OpenShared(const std::string &path, const std::string &modes)
{
    const size_t colon = modes.find(':');
    const auto access = static_cast<DWORD>(std::stoul(modes.substr(0, colon), nullptr, 16));
    const auto share = static_cast<DWORD>(std::stoul(modes.substr(colon + 1), nullptr, 16));
    HANDLE file = CreateFileW(VnUtf8ToWide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 2;
}

bool BecomeUser(const std::string &uid)
{
    const uid_t id = static_cast<uid_t>(std::stoul(uid));
    return setgid(id) == 0 && setuid(id) == 0;
}

// Another user's objects of the same names are out of reach, and making one
// gives this user a new object, not the test's.
int OtherUser(const std::string &uid, const std::wstring &name)
{
    if (!BecomeUser(uid))
        return 3;
    if (OpenEventW(EVENT_ALL_ACCESS, FALSE, (name + L".event").c_str()) ||
        OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, (name + L".semaphore").c_str()) ||
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, (name + L".mapping").c_str()) ||
        OpenMutexW(SYNCHRONIZE, FALSE, (name + L".mutex").c_str()))
        return 4;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, (name + L".event").c_str());
    if (!event || GetLastError() == ERROR_ALREADY_EXISTS || !SetEvent(event))
        return 5;
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 5, (name + L".semaphore").c_str());
    if (!semaphore || GetLastError() == ERROR_ALREADY_EXISTS || !ReleaseSemaphore(semaphore, 3, nullptr))
        return 6;
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, (name + L".mapping").c_str());
    if (!mapping || GetLastError() == ERROR_ALREADY_EXISTS)
        return 7;
    char *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (!view || view[0] != 0)
        return 8;
    std::strcpy(view, "from another user");
    UnmapViewOfFile(view);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, (name + L".mutex").c_str());
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
        return 9;
    for (HANDLE h : { event, semaphore, mapping, mutex })
        CloseHandle(h);
    return 0;
}

int Squat(const std::string &uid, const std::string &path)
{
    if (!BecomeUser(uid))
        return 3;
    int fd = open(path.c_str(), O_CREAT | O_RDWR, 0666);
    if (fd < 0)
        return 4;
    fchmod(fd, 0666);
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    std::wstring first = VnUtf8ToWide(argv[2]);
    std::wstring second = VnUtf8ToWide(argv[3]);
    if (std::strcmp(argv[1], "event") == 0) {
        // The test made the event: creating it again must find it.
        HANDLE set = CreateEventW(nullptr, FALSE, FALSE, first.c_str());
        if (!set || GetLastError() != ERROR_ALREADY_EXISTS)
            return 3;
        HANDLE wait = OpenEventW(SYNCHRONIZE, FALSE, second.c_str());
        if (!wait)
            return 4;
        if (!SetEvent(set))
            return 5;
        DWORD r = WaitForSingleObject(wait, 10000);
        CloseHandle(set);
        CloseHandle(wait);
        return r == WAIT_OBJECT_0 ? 0 : 6;
    }
    if (std::strcmp(argv[1], "mutex") == 0)
        return Mutex(first, argv[3]);
    if (std::strcmp(argv[1], "args") == 0)
        return Arguments(argv[2]);
    if (std::strcmp(argv[1], "otheruser") == 0)
        return OtherUser(argv[2], second);
    if (std::strcmp(argv[1], "open") == 0)
        return OpenShared(argv[2], argv[3]);
    if (std::strcmp(argv[1], "squat") == 0)
        return Squat(argv[2], argv[3]);
    if (std::strcmp(argv[1], "nohome") == 0)
        return NoHome(argv[2]);
    if (std::strcmp(argv[1], "leave") == 0)
        return CreateEventW(nullptr, TRUE, TRUE, first.c_str()) ? 0 : 3;
    if (std::strcmp(argv[1], "mapping") == 0) {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, first.c_str());
        if (!mapping)
            return 3;
        char *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
        if (!view)
            return 4;
        std::string text = argv[3];
        bool sawTest = std::strcmp(view, "from the test") == 0;
        std::memcpy(view, text.c_str(), text.size() + 1);
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return sawTest ? 0 : 5;
    }
    return 2;
}
