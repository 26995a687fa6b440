// The other process of the cross-process tests. It opens the objects the
// test created by name, acts on them and reports through its exit code.
//
//   win32_peer event <name-to-set> <name-to-wait-for>
//   win32_peer mapping <name> <text>
//   win32_peer leave <name> -      (creates a set event and exits holding it)
#include <vntext.h>
#include <windows.h>

#include <cstring>
#include <string>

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
