/*
 * Exercises a registry API whose keys and values live in text files. A test makes keys through
 * Create, changes them with the Win32 calls or the SetDword and SetString helpers, and reads them
 * back through handles or with GetDword and GetString. Where persistence matters, it closes the
 * key, calls ResetRegistryForTests and reads again, so the second answer must come from disk; some
 * tests also search the file text. The user hive, the installation file and the machine copy are
 * separate files, and several tests check which of them a change reached. The handle must be
 * closed or flushed before the file is expected to hold changes made through it.
 */
#include "RegistryTestSupport.h"
#include <cstring>

namespace {

class Registry : public RegistryTestBase {};

// Copies the bytes out, so the result may outlive the local variable or temporary string it was
// taken from.
std::vector<BYTE> Bytes(const void *data, size_t size)
{
    const auto *p = static_cast<const BYTE *>(data);
    return std::vector<BYTE>(p, p + size);
}

// Counts what size() counts: embedded NULs are included, the implicit terminator is not. A case
// that wants a stored terminator must therefore put it in the string itself.
std::vector<BYTE> WideBytes(const std::wstring &text)
{
    return Bytes(text.data(), text.size() * sizeof(wchar_t));
}

// One value to store and the bytes expected back. The two differ only where the registry completes
// a missing string terminator. The name is a bare pointer, which holds because the table uses
// string literals.
struct ValueCase {
    const wchar_t *name;
    DWORD type;
    std::vector<BYTE> data;     // as set
    std::vector<BYTE> expected; // as read back
};

std::vector<ValueCase> ValueCases()
{
    const DWORD dword = 0x2A;
    const ULONGLONG qword = 0x0123456789ABCDEFull;
    // Kept in exactly this byte order; the value is not converted to the order of the machine.
    const BYTE bigEndian[] = { 0x00, 0x00, 0x01, 0x02 };
    const BYTE binary[] = { 0x00, 0xFF, 0x10, 0x0A, 0x0D, 0x22 };
    // Two bytes stored under REG_DWORD must come back as two bytes, so the type does not force a
    // length of four.
    const BYTE shortDword[] = { 0x01, 0x02 };
    // Gathers characters that a quoted, line-based text format has to escape or carry through:
    // quotes, a backslash, a tab, a line break, non-ASCII text and a character beyond 16 bits. The
    // terminator is added by hand because WideBytes leaves out the implicit one.
    const std::wstring tricky = std::wstring(L"quote \" back \\ tab\t new\nline \u00e9\u4e2d\U0001F600 %s [x] ;") + L'\0';
    // The explicit count of 4 is needed: without it the constructor would stop at the first NUL
    // and the case would lose the "b".
    const std::wstring embedded(L"a\0b\0", 4);
    // The 18 characters are "first" and its NUL, an empty string (a lone NUL), then nine
    // characters of third "q" with a NUL, and the closing NUL. The empty string in the middle must
    // not be taken for the end of the list.
    const std::wstring multi(L"first\0\0third \"q\"\0\0", 18);
    // Strings gain only the terminators they lack: "abc" goes in as 3 characters and comes out as
    // 4, an empty REG_SZ comes out as one NUL, and the list "a\0" gets its second NUL. A list that
    // is a single NUL stays as it is, and empty binary data stays empty. The value with the empty
    // name is the key's default value.
    return {
        { L"Text", REG_SZ, WideBytes(tricky), WideBytes(tricky) },
        { L"Embedded", REG_SZ, WideBytes(embedded), WideBytes(embedded) },
        { L"Unterminated", REG_SZ, WideBytes(L"abc"), WideBytes(std::wstring(L"abc\0", 4)) },
        { L"Empty", REG_SZ, {}, WideBytes(std::wstring(1, L'\0')) },
        { L"Expand", REG_EXPAND_SZ, WideBytes(std::wstring(L"%HOME%\\x\0", 9)), WideBytes(std::wstring(L"%HOME%\\x\0", 9)) },
        { L"Multi", REG_MULTI_SZ, WideBytes(multi), WideBytes(multi) },
        { L"MultiOneTerminator", REG_MULTI_SZ, WideBytes(std::wstring(L"a\0", 2)), WideBytes(std::wstring(L"a\0\0", 3)) },
        { L"MultiEmpty", REG_MULTI_SZ, WideBytes(std::wstring(1, L'\0')), WideBytes(std::wstring(1, L'\0')) },
        { L"Binary", REG_BINARY, Bytes(binary, sizeof binary), Bytes(binary, sizeof binary) },
        { L"BinaryEmpty", REG_BINARY, {}, {} },
        { L"Dword", REG_DWORD, Bytes(&dword, 4), Bytes(&dword, 4) },
        { L"BigEndian", REG_DWORD_BIG_ENDIAN, Bytes(bigEndian, 4), Bytes(bigEndian, 4) },
        { L"Qword", REG_QWORD, Bytes(&qword, 8), Bytes(&qword, 8) },
        { L"None", REG_NONE, Bytes(binary, 3), Bytes(binary, 3) },
        { L"ShortDword", REG_DWORD, Bytes(shortDword, 2), Bytes(shortDword, 2) },
        { L"Private type", 0x1234, Bytes(binary, 2), Bytes(binary, 2) },
        { L"", REG_SZ, WideBytes(std::wstring(L"default\0", 8)), WideBytes(std::wstring(L"default\0", 8)) },
        { L"name \"with\" \\ and \u00fc", REG_DWORD, Bytes(&dword, 4), Bytes(&dword, 4) },
    };
}

// Reads each value twice, first for its type and size, then for the data. A failed ASSERT leaves
// only this function, so the remaining cases go unchecked while the calling test carries on.
void ExpectValues(HKEY key, const std::vector<ValueCase> &cases)
{
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << testing::PrintToString(std::wstring(c.name)));
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        // The four spare bytes keep data() from being null for an empty value, since a null buffer
        // would turn the second call into another size query. The call is still told the exact
        // size, so the spare room is not offered to it.
        std::vector<BYTE> data(size + 4);
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        EXPECT_EQ(data, c.expected);
    }
}

// Checks the same table twice, first against the live key and then after a reset, so a fault in
// memory can be told from one in writing or parsing the file.
TEST_F(Registry, ValueTypesRoundTripInMemoryAndThroughTheFile)
{
    const auto cases = ValueCases();
    // The path itself holds a percent sign, a closing bracket and a non-ASCII letter, which the
    // key's bracketed line in the file must survive.
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Quarn\\Types %and] \u00c4");
    for (const ValueCase &c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.empty() ? nullptr : c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    ExpectValues(key, cases);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The key is closed first, because changes made through a subkey handle are only promised to
    // be on disk after a close or a flush.
    vn::win32::ResetRegistryForTests();
    // Spelled in another case on purpose: Create must find the stored key, as a new, empty one
    // would fail the first value.
    key = Create(HKEY_CURRENT_USER, L"software\\quarn\\types %AND] \u00e4");
    ExpectValues(key, cases);
    RegCloseKey(key);

    // This looks at the main file alone, so by now the values must have arrived there and not just
    // in the journal.
    const std::string text = ReadText(UserFile());
    EXPECT_NE(text.find("\"Dword\"=dword:0000002a"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Binary\"=hex:00,ff,10,0a,0d,22"), std::string::npos) << text;
    // The list is written as separate quoted strings, with the empty one kept and the closing NUL
    // left out.
    EXPECT_NE(text.find("\"Multi\"=multi_sz:\"first\",\"\",\"third \\\"q\\\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("@=sz:\"default\""), std::string::npos) << text;
    // In the file the percent sign is doubled, the inner bracket stands as it is and the letter is
    // UTF-8. The spelling is that of the first Create, not the lower-case one used after the
    // reset.
    EXPECT_NE(text.find("[Software\\Quarn\\Types %%and] \xc3\x84]"), std::string::npos) << text;
}

TEST_F(Registry, SizeQueriesAndShortBuffersGiveTheNeededSize)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Sizes");
    ASSERT_EQ(SetString(key, L"Name", L"twelve chars"), ERROR_SUCCESS);
    // Twelve characters and the terminator; sizes of value data are in bytes and include it.
    const DWORD needed = 13 * sizeof(wchar_t);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    wchar_t small[4] = { L'x', L'x', L'x', L'x' };
    // Room for 4 characters where 13 are needed. The call fails but overwrites size with the full
    // need, so a caller can allocate and try again.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, reinterpret_cast<BYTE *>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);

    wchar_t exact[13];
    // A buffer of exactly the needed size must be enough. Size is set again because the calls use
    // it for both input and output.
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE *>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(exact, L"twelve chars");

    // Enumeration: a name buffer too small, then data too small.
    wchar_t name[4];
    // Name lengths are in characters. On input they must leave room for the terminator, so 4 is
    // too small for "Name" and 5 is enough; on success the length comes back as 4, without it.
    DWORD nameLength = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    wchar_t longName[5];
    nameLength = 5;
    size = sizeof small;
    EXPECT_EQ(RegEnumValueW(key, 0, longName, &nameLength, nullptr, &type, reinterpret_cast<BYTE *>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    nameLength = 5;
    // With a null data pointer the size of 0 is not a short buffer but a query, so the call
    // succeeds and reports the need.
    size = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, longName, &nameLength, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(nameLength, 4u);
    EXPECT_STREQ(longName, L"Name");
    EXPECT_EQ(size, needed);

    RegCloseKey(Create(key, L"Subkey"));
    nameLength = 6;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    wchar_t keyName[7];
    // Subkey names follow the same rule as value names: 7 characters of room for "Subkey", and 6
    // reported back.
    nameLength = 7;
    EXPECT_EQ(RegEnumKeyExW(key, 0, keyName, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(nameLength, 6u);
    EXPECT_STREQ(keyName, L"Subkey");
    RegCloseKey(key);
}

// Pins down the error code for each kind of misuse, since callers branch on the exact number and
// not just on failure.
TEST_F(Registry, ErrorsAreTheWindowsCodes)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A path relative to a key may not begin with a backslash; this is a different error from a
    // key that does not exist.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(nullptr, L"Software", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x4242), L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);

    key = Create(HKEY_CURRENT_USER, L"Software\\Errors");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name means the default value, which has not been set on this key.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, L"Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key, L"Missing"), ERROR_FILE_NOT_FOUND);
    BYTE data[4];
    // A data buffer without a size gives the call no way to know its room. The next line is the
    // reverse, a size without data; null data is accepted only with a size of 0, as the empty
    // cases in ValueCases use it.
    EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The old handle value must stay invalid after the close, both for closing again and for
    // writing.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(key, L"x", 1), ERROR_INVALID_HANDLE);
    // Closing a root succeeds but does not end it: the next call still knows the handle and
    // answers with access denied, not with an invalid handle. The empty name there means the key
    // itself, and a root cannot be deleted.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);

    // Nothing lives under HKEY_USERS here, and nothing can be put there.
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, L".DEFAULT", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, L"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
}

// Rights are fixed when a handle is opened and are checked per handle, so the same key refuses
// through one handle what it allows through another.
TEST_F(Registry, AccessRightsOfTheHandleAreEnforced)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Rights\\Child"));
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Rights");
    ASSERT_EQ(SetDword(key, L"Value", 7), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY reading;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Rights", 0, KEY_READ, &reading), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(reading, L"Value", 8), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reading, L"Value"), ERROR_ACCESS_DENIED);
    HKEY sub;
    EXPECT_EQ(RegCreateKeyExW(reading, L"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(reading, L""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(reading, nullptr), ERROR_ACCESS_DENIED);
    // An existing subkey opens through a read handle.
    ASSERT_EQ(RegCreateKeyExW(reading, L"Child", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    // Still 7, so the refused write of 8 and the refused deletes changed nothing. A null subkey
    // makes the helper read the handle's own key.
    EXPECT_EQ(GetDword(reading, nullptr, L"Value"), 7u);
    RegCloseKey(reading);

    HKEY writing;
    // KEY_WRITE does not include reading, so both the query and the enumeration below are refused
    // while the write succeeds.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Rights", 0, KEY_WRITE, &writing), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writing, L"Value", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    wchar_t name[16];
    DWORD length = 16;
    EXPECT_EQ(RegEnumKeyExW(writing, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(writing, L"Value", 9), ERROR_SUCCESS);
    RegCloseKey(writing);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software\\Rights", L"Value"), 9u);
}

TEST_F(Registry, EnumerationOrderAndItsEnd)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Order");
    for (const wchar_t *name : { L"gamma", L"_under", L"Beta", L"alpha" })
        RegCloseKey(Create(key, name));
    for (const wchar_t *name : { L"zeta", L"Eta", L"theta" })
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);

    // Subkeys come sorted by their upper-case forms; values in the order made.
    std::vector<std::wstring> keys, values;
    // The length has to be set again in each round, because the call replaces it with the length
    // of the name it returned.
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        DWORD length = 32;
        const LONG error = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(error, ERROR_SUCCESS);
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        DWORD length = 32;
        const LONG error = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(error, ERROR_SUCCESS);
        values.push_back(name);
    }
    // Folding to upper case decides the place of the underscore: it comes after "Z" but before
    // "a", so "_under" is last here and would be first if names were folded to lower case.
    EXPECT_EQ(keys, (std::vector<std::wstring> { L"alpha", L"Beta", L"gamma", L"_under" }));
    EXPECT_EQ(values, (std::vector<std::wstring> { L"zeta", L"Eta", L"theta" }));

    wchar_t name[32];
    EXPECT_EQ(RegEnumKeyW(key, 1, name, 32), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"Beta");
    // Indexes run from 0, so with four subkeys index 4 is the first past the end.
    EXPECT_EQ(RegEnumKeyW(key, 4, name, 32), ERROR_NO_MORE_ITEMS);

    // The longest lengths are in characters without a terminator: "_under" has 6 and "theta" has
    // 5. The largest data is in bytes, 4 for a DWORD.
    DWORD subKeys = 0, longestKey = 0, valueCount = 0, longestName = 0, largest = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &valueCount,
                               &longestName, &largest, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    EXPECT_EQ(longestKey, 6u);
    EXPECT_EQ(valueCount, 3u);
    EXPECT_EQ(longestName, 5u);
    EXPECT_EQ(largest, 4u);
    RegCloseKey(key);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Quarn\\\u00c4rger");
    ASSERT_EQ(SetDword(key, L"Window Width", 640), ERROR_SUCCESS);
    RegCloseKey(key);

    DWORD disposition = 0;
    // Differs from the first path in case, including the non-ASCII letter, and ends in a
    // backslash; neither may lead to a second key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\quarn\\\u00e4RGER\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(GetDword(key, nullptr, L"WINDOW WIDTH"), 640u);
    // Writing under another spelling must replace the data of the existing value. The enumeration
    // below shows that there is still one value, under its first name.
    ASSERT_EQ(SetDword(key, L"window width", 800), ERROR_SUCCESS);
    wchar_t name[32];
    DWORD length = 32;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"Window Width");
    EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);

    HKEY parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\QUARN", 0, KEY_READ, &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegEnumKeyW(parent, 0, name, 32), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"\u00c4rger");
    RegCloseKey(parent);
}

// Creates a key under one spelling and looks it up under another. Folding goes character by
// character, so names of different length cannot match, and both forms of the small sigma meet in
// the one capital.
TEST_F(Registry, NamesFoldEveryCaseOfTheBasicPlaneButNotSharpS)
{
    const struct {
        const wchar_t *made;
        const wchar_t *found;
        bool same;
    } cases[] = {
        { L"\u03ac\u03bb\u03c6\u03b1", L"\u0386\u039b\u03a6\u0391", true }, // Greek with tonos
        { L"\u03bb\u03cc\u03b3\u03bf\u03c2", L"\u039b\u038c\u0393\u039f\u03a3", true }, // final sigma
        { L"\u03c3\u03c2", L"\u03a3\u03c3", true },
        { L"\uff41\uff42\uff43", L"\uff21\uff22\uff23", true }, // fullwidth Latin
        { L"\u0561\u0562", L"\u0531\u0532", true },                // Armenian
        { L"\u01c6", L"\u01c4", true },                              // a digraph
        { L"\u2170", L"\u2160", true },                              // Roman numerals
        { L"stra\u00dfe", L"STRASSE", false },                        // sharp s is no double S
        { L"\u00df", L"\u1e9e", false },
        { L"\U00010428", L"\U00010400", false },                      // beyond 16 bits: left alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.found)));
        const std::wstring made = std::wstring(L"Software\\Fold\\") + c.made;
        const std::wstring found = std::wstring(L"software\\FOLD\\") + c.found;
        RegCloseKey(Create(HKEY_CURRENT_USER, made.c_str()));
        HKEY key;
        const LONG error = RegOpenKeyExW(HKEY_CURRENT_USER, found.c_str(), 0, KEY_READ, &key);
        EXPECT_EQ(error, c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        // Only a successful open has filled in the handle; on failure it is still uninitialised
        // and must not be closed.
        if (error == ERROR_SUCCESS)
            RegCloseKey(key);
        // Removes the whole branch after each case, so that a key left by an earlier case cannot
        // answer for a later one.
        ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Fold"), ERROR_SUCCESS);
    }
}

// Create, open and delete must all give the same answer for a path, so a limit cannot be avoided
// by choosing another call.
TEST_F(Registry, NamesOverTheirLimitsAreRefused)
{
    const std::wstring longest(255, L'k'), tooLong(256, L'k');
    std::wstring deep;
    // Adds 6 characters at a time and stops at 100002. Each part is short, so it is the path as a
    // whole that is refused, with a code of its own.
    while (deep.size() < 100000)
        deep += L"level\\";
    const struct {
        std::wstring path;
        LONG error;
    } keys[] = {
        { L"Software\\" + longest, ERROR_SUCCESS },
        { L"Software\\" + tooLong, ERROR_INVALID_PARAMETER },
        { L"Software\\" + tooLong + L"\\x", ERROR_INVALID_PARAMETER },
        { L"Software\\" + deep, ERROR_FILENAME_EXCED_RANGE },
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.path.size());
        // Reset to null before each call, so that afterwards it tells whether there is a handle to
        // close.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, k.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  k.error);
        if (key)
            RegCloseKey(key);
        key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, k.path.c_str(), 0, KEY_READ, &key), k.error);
        if (key)
            RegCloseKey(key);
        // For the path within the limit this also removes the key just made, which the count of
        // subkeys below relies on.
        EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, k.path.c_str()), k.error);
    }
    HKEY software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // Starts at 9 so that a 0 must have been written by the call. Zero subkeys shows that the
    // refused paths were turned down before their leading parts, such as the first "level", were
    // created.
    DWORD subKeys = 9;
    ASSERT_EQ(RegQueryInfoKeyW(software, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    RegCloseKey(software);

    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Values");
    EXPECT_EQ(SetDword(key, std::wstring(16383, L'v').c_str(), 1), ERROR_SUCCESS);
    // One character over the limit of 16383 for value names; the count below shows that the
    // refused value left no trace.
    EXPECT_EQ(SetDword(key, std::wstring(16384, L'v').c_str(), 1), ERROR_INVALID_PARAMETER);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
    RegCloseKey(key);
}

// Follows one branch from refused deletes to a removed tree. The handle to Parent stays open
// throughout, so the end of the test can see what becomes of it.
TEST_F(Registry, DeletingKeysAndTrees)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Delete\\Parent\\Child\\Grandchild");
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, L"Software\\Delete\\Parent");
    ASSERT_EQ(SetDword(key, L"Kept", 1), ERROR_SUCCESS);

    // RegDeleteKey refuses a key with subkeys, as Windows does.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Delete\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(key, L"Child"), ERROR_ACCESS_DENIED);
    // The children have to go from the bottom up: once Grandchild is gone, Child has no subkeys
    // and the next call may delete it. Deletes ignore case as lookups do.
    EXPECT_EQ(RegDeleteKeyW(key, L"child\\GRANDCHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, L"Child"), ERROR_SUCCESS);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExW(key, L"Child", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

    // RegDeleteTree without a subkey empties the key but keeps it.
    RegCloseKey(Create(key, L"A\\B\\C"));
    ASSERT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);

    // With a subkey it takes the whole tree; so does SHDeleteKey.
    RegCloseKey(Create(key, L"A\\B\\C"));
    EXPECT_EQ(RegDeleteTreeW(key, L"A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(key, L"A"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(Create(key, L"S\\T"));
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Delete\\Parent\\S"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(key, L"S", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

    // A handle to a deleted key reports it; closing it still works.
    EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Delete"), ERROR_SUCCESS);
    DWORD size = 0;
    // The value "Kept" went with the earlier RegDeleteTree, yet the answer is not that it is
    // missing: the state of the key is checked before the value is looked up.
    EXPECT_EQ(RegQueryValueExW(key, L"Kept", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, L"Kept", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, ShortFormsAndTheDefaultValue)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Short", &key), ERROR_SUCCESS);
    HKEY same = nullptr;
    // An empty or null subkey gives back the handle that was passed in, not a new one. It
    // therefore needs only the single close at the end.
    EXPECT_EQ(RegCreateKeyW(key, L"", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key);
    EXPECT_EQ(RegOpenKeyW(key, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key);

    // A key with no default value reads as an empty string.
    LONG size = 0;
    // Unlike RegQueryValueExW, which reports a missing default value as not found, this older call
    // succeeds with just a terminator.
    ASSERT_EQ(RegQueryValueW(key, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, static_cast<LONG>(sizeof(wchar_t)));

    // Creates both missing levels on the way. The length of 0 is ignored: the text is stored up to
    // its terminator, 5 characters in all, as the size below confirms.
    ASSERT_EQ(RegSetValueW(key, L"Sub\\Deeper", REG_SZ, L"text", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueW(key, L"Sub", REG_DWORD, L"text", 0), ERROR_INVALID_PARAMETER);
    wchar_t buffer[8];
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueW(key, L"sub\\deeper", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, L"text");
    EXPECT_EQ(size, static_cast<LONG>(5 * sizeof(wchar_t)));
    size = 2 * sizeof(wchar_t);
    EXPECT_EQ(RegQueryValueW(key, L"sub\\deeper", buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, static_cast<LONG>(5 * sizeof(wchar_t)));
    // A null and an empty value name both mean the default value.
    EXPECT_EQ(GetString(key, L"Sub\\Deeper", nullptr), L"text");
    EXPECT_EQ(GetString(key, L"Sub\\Deeper", L""), L"text");

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyW(key, L"Sub", &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(opened, L"Deeper"), ERROR_SUCCESS);
    RegCloseKey(opened);
    RegCloseKey(key);
}

// The key outlives its handle: after the close, the same call reports an existing key where it
// first reported a new one.
TEST_F(Registry, CreateReportsWhetherTheKeyWasNew)
{
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

// Machine keys are a merged view of the installation file and a copy that takes the changes. The
// installation file must stay byte for byte the same, so even a delete has to be recorded in the
// copy.
TEST_F(Registry, MachineKeysReadTheInstallationAndWriteTheUserCopy)
{
    // The stored format: a header line, then each key's full path in brackets, followed by its
    // values as a quoted name, a type and the data. DWORDs are eight hexadecimal digits.
    const std::string installed = "QuarnRegistry 1\n"
                                  "[Software\\Quarn\\Vectrine\\8.0]\n"
                                  "\"InstallDir\"=sz:\"/opt/vectrine\"\n"
                                  "\"Edition\"=dword:00000003\n"
                                  "\"Obsolete\"=sz:\"old\"\n"
                                  "[Software\\Quarn\\Vectrine\\8.0\\Filters]\n"
                                  "\"PNG\"=dword:00000001\n"
                                  "[Software\\Quarn\\Vectrine\\8.0\\Plugins]\n"
                                  "\"HPGL\"=sz:\"libQuarnHPGLImportExportU.so\"\n";
    WriteText(InstallFile(), installed);
    const wchar_t *product = L"Software\\Quarn\\Vectrine\\8.0";

    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, product, L"InstallDir"), L"/opt/vectrine");
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, product, L"Edition"), 3u);

    HKEY key = Create(HKEY_LOCAL_MACHINE, product);
    ASSERT_EQ(SetDword(key, L"Edition", 4), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, L"Added", 5), ERROR_SUCCESS);
    // This value exists only in the installation file, so the copy must remember that it is gone.
    // The second delete must then fail as for a value that never was.
    ASSERT_EQ(RegDeleteValueW(key, L"Obsolete"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, L"Obsolete"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegDeleteKeyW(key, L"Filters"), ERROR_SUCCESS);
    // Made again after its delete, the key starts empty.
    RegCloseKey(Create(key, L"Filters"));
    RegCloseKey(key);

    vn::win32::ResetRegistryForTests();
    // Checked after the reset, so changes that were written out along the way are covered as well.
    EXPECT_EQ(ReadText(InstallFile()), installed);
    EXPECT_TRUE(std::filesystem::exists(MachineCopyFile()));
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, product, L"InstallDir"), L"/opt/vectrine");
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, product, L"Edition"), 4u);
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, product, L"Added"), 5u);
    // GetString gives "#2" for a missing value, 2 being the number of ERROR_FILE_NOT_FOUND, and
    // GetDword gives 0xDEADBEEF. The PNG value must not show through from the installation after
    // Filters was made again.
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, product, L"Obsolete"), L"#2");
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, L"Software\\Quarn\\Vectrine\\8.0\\Filters", L"PNG"), 0xDEADBEEFu);

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, product, 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::wstring> values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[32];
        DWORD length = 32;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        values.push_back(name);
    }
    // Installed values come first and added ones after them. Edition keeps its installed place
    // although its data now comes from the copy, and the deleted value is skipped.
    EXPECT_EQ(values, (std::vector<std::wstring> { L"InstallDir", L"Edition", L"Added" }));
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Plugins from the installation, and Filters as it was made again.
    EXPECT_EQ(subKeys, 2u);
    RegCloseKey(key);

    // A whole installed tree can be deleted, and stays deleted.
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Quarn"), ERROR_SUCCESS);
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, product, L"InstallDir"), L"#2");
    EXPECT_EQ(ReadText(InstallFile()), installed);
}

// The classes root has no contents of its own: it merges Software\\Classes of the user and of the
// machine, with the user's entry winning where both have one.
TEST_F(Registry, ClassesRootShowsTheUserClassesOverTheMachineClasses)
{
    WriteText(InstallFile(), "QuarnRegistry 1\n"
                             "[Software\\Classes\\.vec]\n"
                             "@=sz:\"Vectrine.Document\"\n"
                             "[Software\\Classes\\Vectrine.Document]\n"
                             "@=sz:\"Vectrine drawing\"\n"
                             "[Software\\Classes\\Vectrine.Document\\DefaultIcon]\n"
                             "@=sz:\"vectrine.png\"\n");
    EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, L".vec", nullptr), L"Vectrine.Document");

    HKEY user = Create(HKEY_CURRENT_USER, L"Software\\Classes\\.vec");
    ASSERT_EQ(SetString(user, nullptr, L"Mine.Document"), ERROR_SUCCESS);
    RegCloseKey(user);
    RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Classes\\Mine.Document"));
    EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, L".VEC", nullptr), L"Mine.Document");

    HKEY root;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
    std::vector<std::wstring> keys;
    wchar_t name[64];
    for (DWORD i = 0; RegEnumKeyW(root, i, name, 64) == ERROR_SUCCESS; ++i)
        keys.push_back(name);
    // The .vec key is in both layers but is listed once, and the merged list is sorted as a whole
    // and not layer by layer.
    EXPECT_EQ(keys, (std::vector<std::wstring> { L".vec", L"Mine.Document", L"Vectrine.Document" }));
    RegCloseKey(root);

    // A key only the machine has is written in the machine's (user) copy; one
    // the user has, in the user's hive.
    HKEY machineClass = Create(HKEY_CLASSES_ROOT, L"Vectrine.Document\\DefaultIcon");
    ASSERT_EQ(SetString(machineClass, nullptr, L"other.png"), ERROR_SUCCESS);
    RegCloseKey(machineClass);
    // The parent Mine.Document exists only for the user, so the new subkey must go to the user's
    // hive; the probe below looks for it there directly.
    HKEY userClass = Create(HKEY_CLASSES_ROOT, L"Mine.Document\\shell");
    RegCloseKey(userClass);
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Vectrine.Document\\DefaultIcon", nullptr),
              L"other.png");
    HKEY probe;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\Mine.Document\\shell", 0, KEY_READ, &probe),
              ERROR_SUCCESS);
    RegCloseKey(probe);

    // Deleting through the classes root removes the key from every layer.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L".vec"), ERROR_SUCCESS);
    // Had only the user's key been removed, the installed one would show again and this would read
    // "Vectrine.Document".
    EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, L".vec", nullptr), L"#2");
}

TEST_F(Registry, ChangesThroughARootAreWrittenAtOnceOthersWhenTheKeyCloses)
{
    // Nobody is expected to close a root, so a change made directly on it cannot wait for a close
    // to be written.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"AtRoot", 1), ERROR_SUCCESS);
    EXPECT_NE(UserText().find("\"AtRoot\"=dword:00000001"), std::string::npos);

    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Later");
    ASSERT_EQ(SetDword(key, L"Pending", 2), ERROR_SUCCESS);
    // The change is held in memory while the subkey handle is open. If it were written at once,
    // this search would find it.
    EXPECT_EQ(UserText().find("Pending"), std::string::npos);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // A flush folds everything into the file itself.
    EXPECT_NE(ReadText(UserFile()).find("\"Pending\"=dword:00000002"), std::string::npos);
    // The journal must be gone after the flush, as its changes are now in the main file.
    EXPECT_FALSE(std::filesystem::exists(UserJournal()));
    ASSERT_EQ(SetDword(key, L"OnClose", 3), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(UserText().find("\"OnClose\"=dword:00000003"), std::string::npos);
}

// Four threads write 50 values each into one key, every thread through its own handle, and they
// also race to create the key. Names do not overlap, so all 200 values must survive.
TEST_F(Registry, ThreadsWritingAtOnceKeepEveryValue)
{
    constexpr int kThreads = 4, kValues = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, since the loop goes on changing it while the thread runs. Results of
        // the calls are not checked here; a failure shows up as a missing value in the final loop.
        threads.emplace_back([t] {
            HKEY key = nullptr;
            RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr);
            for (int i = 0; i < kValues; ++i) {
                const std::wstring name = L"T" + std::to_wstring(t) + L"V" + std::to_wstring(i);
                // Tells thread and index apart, as i stays below 1000: T2V7 holds 2007. A value
                // stored under the wrong name would be noticed.
                const DWORD value = static_cast<DWORD>(t * 1000 + i);
                RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), 4);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Must wait until the threads have been joined and their handles closed; the values are then
    // read back from disk and not from the state they shared.
    vn::win32::ResetRegistryForTests();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i) {
            const std::wstring name = L"T" + std::to_wstring(t) + L"V" + std::to_wstring(i);
            EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software\\Threads", name.c_str()), static_cast<DWORD>(t * 1000 + i));
        }
}

} // namespace
