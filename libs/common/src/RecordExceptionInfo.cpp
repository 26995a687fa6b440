/*
 * Writes crash records that hold the program's name, the details of a fault and a text dump of
 * chosen registry keys. QCRecordExceptionInfo makes such a record at once from the key list it is
 * given. QCInstallCrashRecorder instead saves the list and registers DumpInstalledKeys, which
 * builds the dump when it is called. Both ways go through DumpRegistries, which splits the list
 * and runs a CDumper on each accepted key. Values and subkeys whose names suggest a secret are
 * listed, but their contents are left out.
 */
#include "Common/RecordExceptionInfo.h"

#include "Common/AppRegistry.h"
#include "Common/AppUserFile.h"
#include "Common/FileName.h"

#include <afx.h>
#include <vncrash.h>
#include <vntext.h>
#include <windows.h>
#include <winreg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxDepth = 16;
constexpr int kMaxValues = 5000;
constexpr int kMaxText = 512;

// Value and key names that may hold what others must not read.
bool IsSecretName(const std::wstring& name)
{
    // Matched as lower-case parts of a name, so the test is broad: "UserPassword" is withheld, and
    // so is "Author" because it contains "auth". New words must be in lower case or they will not
    // match.
    static const wchar_t* const kWords[] = { L"pass", L"pwd", L"secret", L"token", L"credential", L"serial",
                                             L"licen", L"auth", L"cookie", L"session", L"private", L"apikey" };
    std::wstring lower;
    for (wchar_t c : name)
        lower += VnToLower(c);
    for (const wchar_t* word : kWords)
        if (lower.find(word) != std::wstring::npos)
            return true;
    return false;
}

// Cuts long text to 512 characters plus "..." and turns control characters into question marks, so
// a line break inside a value cannot start a new line in the dump.
std::string Printable(const std::wstring& text)
{
    std::wstring cut = text.size() > kMaxText ? text.substr(0, kMaxText) + L"..." : text;
    for (wchar_t& c : cut)
        if (c < 0x20)
            c = L'?';
    return VnWideToUtf8(cut);
}

// Appends one key and its subkeys to a string owned by the caller, which must outlive the dumper.
// The value count is shared by the whole recursion, so the limit applies to the tree and not to
// each key.
class CDumper
{
public:
    explicit CDumper(std::string& out) : m_out(out) {}

    void Key(HKEY root, const std::wstring& path, const std::wstring& shown, int depth)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            m_out += "[" + Printable(shown) + "] (missing)\n";
            return;
        }
        m_out += "[" + Printable(shown) + "]\n";
        // Buffers live on the heap: a crash is dumped on the small signal stack.
        std::vector<BYTE> data;
        std::vector<wchar_t> name(16384);
        // Each value is read twice: first for its name, type and size, then for its data. The
        // first failure, normally the end of the list, stops the loop.
        for (DWORD index = 0; m_values < kMaxValues; ++index) {
            DWORD nameLength = 16384, type = 0, size = 0;
            if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                break;
            ++m_values;
            const std::wstring valueName(name.data(), nameLength);
            m_out += valueName.empty() ? std::string("@") : "\"" + Printable(valueName) + "\"";
            m_out += "=";
            // Tested before the data is fetched, so a withheld value's contents are not read here.
            if (IsSecretName(valueName)) {
                m_out += "(withheld)\n";
                continue;
            }
            // The extra zeroed character keeps the buffer from being empty for a value of size 0;
            // the size handed on is still the real one.
            data.assign(size + sizeof(wchar_t), 0);
            // The first call replaced this with the length of the name, so the full capacity has
            // to be given again.
            nameLength = 16384;
            if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
                ERROR_SUCCESS) {
                m_out += "(unreadable)\n";
                continue;
            }
            Value(type, data.data(), size);
        }
        std::vector<std::wstring> subKeys;
        for (DWORD index = 0;; ++index) {
            // Room for the longest key name the registry allows, 255 characters, and its
            // terminator.
            DWORD length = 256;
            if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            subKeys.emplace_back(name.data(), length);
        }
        // Closed before going deeper, which is why the subkey names were gathered first: only one
        // key is open at a time, however deep the tree.
        RegCloseKey(key);
        for (const std::wstring& sub : subKeys) {
            // Withholding a subkey also leaves out everything below it.
            if (IsSecretName(sub)) {
                m_out += "[" + Printable(shown + L"\\" + sub) + "] (withheld)\n";
                continue;
            }
            // The first key has depth 0, so keys down to depth 16 are shown and those below are
            // dropped without a note.
            if (depth < kMaxDepth && m_values < kMaxValues)
                Key(root, path + L"\\" + sub, shown + L"\\" + sub, depth + 1);
        }
    }

private:
    void Value(DWORD type, const BYTE* data, DWORD size)
    {
        char number[64];
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
            // Stored text may or may not carry a terminator. Without one, find gives npos and the
            // whole text is kept.
            text = text.substr(0, text.find(L'\0'));
            m_out += "\"" + Printable(text) + "\"\n";
            break;
        }
        case REG_DWORD:
            if (size >= 4) {
                DWORD value;
                std::memcpy(&value, data, 4);
                // A value of 255 is shown as "dword:000000ff (255)".
                std::snprintf(number, sizeof number, "dword:%08x (%u)\n", value, value);
                m_out += number;
                break;
            }
            // A REG_DWORD with fewer than four bytes is reported by type and size only.
            [[fallthrough]];
        default:
            std::snprintf(number, sizeof number, "(type %u, %u bytes)\n", type, size);
            m_out += number;
            break;
        }
    }

    std::string& m_out;
    int m_values { 0 };
};

// "<file>;<root>\<key>;..." into the dump text.
std::string DumpRegistries(const char* keys)
{
    std::string out;
    if (!keys)
        return out;
    const std::string all(keys);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t semi = all.find(';', pos);
        const std::string file = all.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        // A file name with no semicolon after it has no key, so it ends the list without output.
        // In "a;HKCU\Software\Demo;b" only the first pair is dumped.
        if (semi == std::string::npos)
            break;
        pos = semi + 1;
        semi = all.find(';', pos);
        const std::string key = all.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        pos = semi == std::string::npos ? all.size() : semi + 1;

        const std::wstring wide = VnUtf8ToWide(key);
        // Without a backslash the whole text is taken as the root name and the path stays empty,
        // so the entry ends up as "(not dumped)".
        const size_t slash = wide.find(L'\\');
        const std::wstring rootName = wide.substr(0, slash);
        const std::wstring path = slash == std::wstring::npos ? std::wstring() : wide.substr(slash + 1);
        HKEY root = nullptr;
        std::wstring shownRoot;
        if (VnEqualNoCase(rootName, L"HKCU") || VnEqualNoCase(rootName, L"HKEY_CURRENT_USER")) {
            root = HKEY_CURRENT_USER;
            shownRoot = L"HKEY_CURRENT_USER";
        } else if (VnEqualNoCase(rootName, L"HKLM") || VnEqualNoCase(rootName, L"HKEY_LOCAL_MACHINE")) {
            root = HKEY_LOCAL_MACHINE;
            shownRoot = L"HKEY_LOCAL_MACHINE";
        }
        out += "\n== " + Printable(VnUtf8ToWide(file)) + " ==\n";
        // Only the program's own keys: a whole root is not the program's to show.
        if (!root || path.empty()) {
            out += "(not dumped)\n";
            continue;
        }
        // A new dumper for each entry starts the value count at zero, so one large key does not
        // use up the limit of the next.
        CDumper(out).Key(root, path, shownRoot + L"\\" + path, 0);
    }
    return out;
}

// Prefers product and version from the application registry, then the executable's file name, then
// the word "program".
std::string ProgramName()
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    if (app.IsInitialised())
        return VnWideToUtf8((app.GetProduct() + L" " + app.GetVersion()).GetString());
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    // A length equal to the buffer size means that the path was cut short.
    if (length == 0 || length >= 4096)
        return "program";
    const std::wstring file(path, length);
    return VnWideToUtf8(file.substr(file.find_last_of(L"/\\") + 1));
}

// The registry keys a record dumps, kept for the dump after a fault.
std::string& RegistryKeys()
{
    // Allocated once and never deleted, so the list can still be read if a fault comes while
    // static objects are being destroyed.
    static std::string* keys = new std::string;
    return *keys;
}

// Takes no arguments so that it can serve as the recorder's callback; the keys come from the saved
// list.
std::string DumpInstalledKeys()
{
    return DumpRegistries(RegistryKeys().c_str());
}

VnCrashInfo ToCrashInfo(const QCExceptionInfo* info)
{
    VnCrashInfo crash;
    if (info) {
        crash.signal = info->signal;
        crash.code = info->code;
        crash.address = info->address;
        crash.what = info->what;
    }
    return crash;
}

} // namespace

CString QCGetCrashRecordFolder()
{
    CString folder;
    if (QCAppUserFile::Instance().GetUserFolderName(L"Crash Records", folder, TRUE))
        return folder;
    return QCFileName::GetTempPathName();
}

LONG QCRecordExceptionInfo(const QCExceptionInfo* info, const char* registryKeys)
{
    const CString folder = QCGetCrashRecordFolder();
    if (!folder.IsEmpty())
        VnWriteCrashRecord(folder, ProgramName().c_str(), ToCrashInfo(info), DumpRegistries(registryKeys));
    // Returned whether or not a record was written, so that an __except filter calling this goes
    // on to its handler.
    return EXCEPTION_EXECUTE_HANDLER;
}

BOOL QCInstallCrashRecorder(const char* registryKeys)
{
    const CString folder = QCGetCrashRecordFolder();
    if (folder.IsEmpty())
        return FALSE;
    // Saved before the recorder is installed, because the callback may need the list from that
    // moment on.
    RegistryKeys() = registryKeys ? registryKeys : "";
    return VnInstallCrashRecorder(folder, ProgramName().substr(0, 200).c_str(), &DumpInstalledKeys);
}
