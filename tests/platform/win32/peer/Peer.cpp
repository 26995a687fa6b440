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
#include <shlobj.h>
#include <vnfolders.h>
#include <vnprocess.h>
#include <vntext.h>
#include <windows.h>

#include <cstdlib>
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
