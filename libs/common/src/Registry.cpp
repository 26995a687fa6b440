/*
 * Reads and writes typed values in sections below one registry key. Each call builds the section's
 * path, opens the key, does its work and closes it again, so no handle is kept between calls.
 * Reads go through Query, which fetches the raw bytes, and are then converted by TextOf and
 * NumberOf; numbers can thus be read from text and text from numbers. The Set methods turn their
 * value into bytes and pass them to Write, which creates a missing key. Objects are stored as the
 * binary output of their own Serialize.
 */
#include "Common/Registry.h"

#include <afx.h>
#include <winreg.h>

#include <cwchar>
#include <cwctype>
#include <memory>

namespace {

// Values larger than this are not ours to read into memory.
constexpr DWORD kMaxValueSize = 64u << 20;

// Owns an open key and closes it at the end of the scope. Copying is disabled because two owners
// would close the same handle twice.
class CKey
{
public:
    explicit CKey(HKEY key = nullptr) : m_key(key) {}
    ~CKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    operator HKEY() const { return m_key; }

private:
    HKEY m_key;
};

// Decimal or 0x hexadecimal, optionally signed, with nothing after it.
bool ParseNumber(const wchar_t* text, DWORD& value)
{
    while (std::iswspace(*text))
        ++text;
    if (!*text)
        return false;
    wchar_t* end = nullptr;
    // The conversion sets errno on overflow but does not clear it on success, so an old error
    // would be mistaken for a new one.
    errno = 0;
    // Base 0 lets the prefix decide: "0x1F" and "31" both give 31, while a leading zero means
    // octal, so "010" gives 8.
    const long long parsed = std::wcstoll(text, &end, 0);
    while (end && std::iswspace(*end))
        ++end;
    // Accepts the signed and the unsigned 32-bit range, so "-1" and "4294967295" give the same
    // DWORD. Text with no digits fails here too, since end still points at its first character.
    if (errno != 0 || !end || *end || parsed < -2147483648LL || parsed > 4294967295LL)
        return false;
    value = static_cast<DWORD>(parsed);
    return true;
}

bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// Registry text need not end with a null, so the scan is bounded by the data size. It stops at the
// first null, and an odd last byte is ignored.
CString TextOf(const std::vector<BYTE>& data)
{
    const size_t count = data.size() / sizeof(wchar_t);
    const auto* chars = reinterpret_cast<const wchar_t*>(data.data());
    size_t length = 0;
    while (length < count && chars[length])
        ++length;
    return CString(chars, static_cast<int>(length));
}

bool NumberOf(DWORD type, const std::vector<BYTE>& data, DWORD& value)
{
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        // Put together byte by byte, lowest first, which needs no alignment: 01 02 00 00 gives
        // 513.
        value = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
                static_cast<DWORD>(data[3]) << 24;
        return true;
    }
    if (IsText(type))
        return ParseNumber(TextOf(data).GetString(), value);
    return false;
}

} // namespace

QCRegistry::QCRegistry(HKEY root, const CString& key, const CString& defaultSection)
    : m_root(root), m_key(key), m_defaultSection(defaultSection)
{
}

// A null or empty section stands for the default one. Leading backslashes are dropped, so key
// "Software\Demo" with section "\View" gives "Software\Demo\View"; a section of backslashes alone
// gives the key itself.
CString QCRegistry::GetSectionPath(LPCTSTR section) const
{
    CString path = m_key;
    LPCTSTR sub = section && *section ? section : m_defaultSection.GetString();
    while (*sub == L'\\')
        ++sub;
    if (*sub) {
        if (!path.IsEmpty())
            path += L'\\';
        path += sub;
    }
    return path;
}

// Opening for writing creates a missing key, opening for reading does not. The caller has to close
// the handle. An empty key name is refused, so that sections are not opened directly under the
// root.
HKEY QCRegistry::Open(LPCTSTR section, bool write) const
{
    if (!m_root || m_key.IsEmpty())
        return nullptr;
    const CString path = GetSectionPath(section);
    HKEY key = nullptr;
    const LONG result = write ? RegCreateKeyExW(m_root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                              : RegOpenKeyExW(m_root, path, 0, KEY_READ, &key);
    return result == ERROR_SUCCESS ? key : nullptr;
}

bool QCRegistry::Query(LPCTSTR section, LPCTSTR name, DWORD& type, std::vector<BYTE>& data) const
{
    CKey key(Open(section, false));
    if (!key)
        return false;
    // The value may change between the two calls; a second try covers that.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size > kMaxValueSize)
            return false;
        data.resize(size);
        const LONG result = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (result == ERROR_SUCCESS) {
            // The value may have shrunk since its size was asked for, so the buffer is cut to what
            // was really read.
            data.resize(size);
            return true;
        }
        // ERROR_MORE_DATA means that the value grew between the calls; other errors would not be
        // helped by a second try.
        if (result != ERROR_MORE_DATA)
            return false;
    }
    return false;
}

BOOL QCRegistry::Write(LPCTSTR section, LPCTSTR name, DWORD type, const BYTE* data, DWORD size)
{
    CKey key(Open(section, true));
    return key && RegSetValueExW(key, name, 0, type, data, size) == ERROR_SUCCESS;
}

int QCRegistry::GetInt(LPCTSTR section, LPCTSTR name, int defaultValue) const
{
    DWORD value = 0;
    // The DWORD is reinterpreted as signed, so a stored 0xFFFFFFFF comes back as -1.
    return Get(section, name, value) ? static_cast<int>(value) : defaultValue;
}

bool QCRegistry::GetBool(LPCTSTR section, LPCTSTR name, bool defaultValue) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(section, name, type, data))
        return defaultValue;
    DWORD value = 0;
    // Numbers are tried first, so the text "0" is false and "2" is true; only then are the words
    // compared. Other text gives the default.
    if (NumberOf(type, data, value))
        return value != 0;
    if (IsText(type)) {
        const CString text = TextOf(data);
        if (text.CompareNoCase(L"true") == 0 || text.CompareNoCase(L"yes") == 0)
            return true;
        if (text.CompareNoCase(L"false") == 0 || text.CompareNoCase(L"no") == 0)
            return false;
    }
    return defaultValue;
}

CString QCRegistry::GetString(LPCTSTR section, LPCTSTR name, LPCTSTR defaultValue) const
{
    CString value;
    return Get(section, name, value) ? value : CString(defaultValue ? defaultValue : L"");
}

BOOL QCRegistry::Get(LPCTSTR section, LPCTSTR name, CString& value) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(section, name, type, data))
        return FALSE;
    if (IsText(type)) {
        // REG_EXPAND_SZ text is returned as stored, with its environment variables not expanded.
        value = TextOf(data);
        return TRUE;
    }
    DWORD number = 0;
    if (NumberOf(type, data, number)) {
        // Formatted as unsigned: a number stored as -1 reads "4294967295".
        value.Format(L"%u", number);
        return TRUE;
    }
    return FALSE;
}

BOOL QCRegistry::Get(LPCTSTR section, LPCTSTR name, DWORD& value) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    DWORD number = 0;
    // The caller's variable is written only on success, so it can hold a default beforehand.
    if (!Query(section, name, type, data) || !NumberOf(type, data, number))
        return FALSE;
    value = number;
    return TRUE;
}

BOOL QCRegistry::Get(LPCTSTR section, LPCTSTR name, int& value) const
{
    DWORD number = 0;
    if (!Get(section, name, number))
        return FALSE;
    value = static_cast<int>(number);
    return TRUE;
}

BOOL QCRegistry::Get(LPCTSTR section, LPCTSTR name, CObject& object) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Query(section, name, type, data) || type != REG_BINARY || data.empty())
        return FALSE;
    try {
        // The file reads straight from the vector without owning it, so data must outlive both the
        // file and the archive.
        CMemFile file(data.data(), static_cast<UINT>(data.size()));
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        ar.Close();
        return TRUE;
    } catch (CException* e) {
        // MFC exceptions caught by pointer have to be released with Delete. The object may already
        // be partly loaded when FALSE is returned.
        e->Delete();
        return FALSE;
    }
}

BOOL QCRegistry::Get(LPCTSTR section, LPCTSTR name, CObject* object) const
{
    return object && Get(section, name, *object);
}

BOOL QCRegistry::Set(LPCTSTR section, LPCTSTR name, LPCTSTR value)
{
    const wchar_t* text = value ? value : L"";
    // The size is in bytes and includes the terminator: "abc" takes 8 bytes with a two-byte
    // wchar_t. A null value is stored as empty text.
    const auto size = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return Write(section, name, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

BOOL QCRegistry::Set(LPCTSTR section, LPCTSTR name, DWORD value)
{
    return Write(section, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

BOOL QCRegistry::Set(LPCTSTR section, LPCTSTR name, CObject& object)
{
    if (!m_root || m_key.IsEmpty())
        return FALSE;
    std::unique_ptr<BYTE, void (*)(void*)> bytes(nullptr, &std::free);
    UINT size = 0;
    try {
        CMemFile file;
        {
            // The archive buffers its output, so it must be closed before the file's length is
            // taken.
            CArchive ar(&file, CArchive::store);
            object.Serialize(ar);
            ar.Close();
        }
        // The length comes first because Detach takes the buffer away from the file. CMemFile
        // allocates with malloc, hence std::free as the deleter.
        size = static_cast<UINT>(file.GetLength());
        bytes.reset(file.Detach());
    } catch (CException* e) {
        // Nothing is written unless the whole form was made.
        e->Delete();
        return FALSE;
    }
    return Write(section, name, REG_BINARY, bytes.get(), size);
}

BOOL QCRegistry::Set(LPCTSTR section, LPCTSTR name, CObject* object)
{
    return object && Set(section, name, *object);
}

BOOL QCRegistry::GetKeyList(LPCTSTR section, std::vector<CString>& names) const
{
    CKey key(Open(section, false));
    if (!key)
        return FALSE;
    // The list is cleared only once the key is open, so a missing key leaves it as it was. An
    // error during the listing returns FALSE with the names read so far.
    names.clear();
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        const LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return FALSE;
        names.emplace_back(name, static_cast<int>(length));
    }
    return TRUE;
}

BOOL QCRegistry::GetValueNameList(LPCTSTR section, std::vector<CString>& names) const
{
    CKey key(Open(section, false));
    if (!key)
        return FALSE;
    names.clear();
    // Value names can be up to 16383 characters long, far more than key names, so this buffer is
    // on the heap. The key's unnamed default value appears as an empty name.
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD length = 16384;
        const LONG result = RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return FALSE;
        names.emplace_back(name.data(), static_cast<int>(length));
    }
    return TRUE;
}

BOOL QCRegistry::KeyExists(LPCTSTR section) const
{
    CKey key(Open(section, false));
    // A key that exists but cannot be opened for reading also counts as missing.
    return key != nullptr;
}

BOOL QCRegistry::DeleteKey(LPCTSTR section, BOOL withSubKeys)
{
    if (!m_root || m_key.IsEmpty())
        return FALSE;
    const CString path = GetSectionPath(section);
    // The program's own key is never taken by a section name that is empty.
    if (path.CompareNoCase(m_key) == 0)
        return FALSE;
    // Without withSubKeys the call fails for a key that still has subkeys.
    const LONG result = withSubKeys ? RegDeleteTreeW(m_root, path) : RegDeleteKeyW(m_root, path);
    return result == ERROR_SUCCESS;
}

BOOL QCRegistry::DeleteValue(LPCTSTR section, LPCTSTR name)
{
    if (!m_root || m_key.IsEmpty())
        return FALSE;
    HKEY key = nullptr;
    // Opened directly and not through Open, which would create a missing key just to delete a
    // value from it.
    if (RegOpenKeyExW(m_root, GetSectionPath(section), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    CKey hold(key);
    return RegDeleteValueW(key, name) == ERROR_SUCCESS;
}
