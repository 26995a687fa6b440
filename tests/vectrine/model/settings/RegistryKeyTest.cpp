/*
 * Checks the table of registry records and the reading and writing done through them. Each record
 * joins a root and a base path, and the two user records also point to a machine record to fall
 * back on. Plain reads look in one record only, while the functions with a fallback go on to the
 * next when the first has no answer. The fixture reaches the two product records through
 * GetRegistryKey, and the last test covers a text conversion that needs no registry at all.
 */
#include "../CoreTestSupport.h"

#include "model/settings/RegistryKey.h"

namespace {

class RegistryKeyTest : public CoreTest
{
protected:
    // GetRegistryKey returns a pointer that is null for an unknown index, so using a reference
    // here relies on the records having been made before a test body runs.
    RegistryKey& User() { return *GetRegistryKey(REGKEY_USER_PRODUCT); }
    RegistryKey& Machine() { return *GetRegistryKey(REGKEY_MACHINE_PRODUCT); }
};

TEST_F(RegistryKeyTest, TableHoldsTheFourRecordsWithTheirFallBacks)
{
    const struct {
        int index;
        HKEY root;
        const wchar_t* path;
        // -1 marks a record without a fallback, for which the pointer has to be null. This is what
        // ends a search at the machine records.
        int fallBack;
    } cases[] = {
        { REGKEY_USER_PRODUCT, HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0", REGKEY_MACHINE_PRODUCT },
        { REGKEY_USER_COMMON, HKEY_CURRENT_USER, L"Software\\Quarn\\Common", REGKEY_MACHINE_COMMON },
        { REGKEY_MACHINE_PRODUCT, HKEY_LOCAL_MACHINE, L"Software\\Quarn\\Vectrine\\8.0", -1 },
        { REGKEY_MACHINE_COMMON, HKEY_LOCAL_MACHINE, L"Software\\Quarn\\Common", -1 },
    };
    for (const auto& c : cases) {
        const RegistryKey* key = GetRegistryKey(c.index);
        ASSERT_NE(key, nullptr) << c.index;
        EXPECT_EQ(key->m_hRoot, c.root) << c.index;
        EXPECT_EQ(key->m_strBasePath, CString(c.path)) << c.index;
        EXPECT_EQ(key->m_strDefaultSubKey, CString(L"Misc")) << c.index;
        EXPECT_EQ(key->m_pFallBack, c.fallBack < 0 ? nullptr : GetRegistryKey(c.fallBack)) << c.index;
    }
    // Indexes just outside the four records give null, not a neighbouring record.
    EXPECT_EQ(GetRegistryKey(4), nullptr);
    EXPECT_EQ(GetRegistryKey(-1), nullptr);

    // A second call keeps the records already made.
    RegistryKey* before = GetRegistryKey(REGKEY_USER_PRODUCT);
    // Other names are passed on purpose. The address and path must both stay the same, because
    // callers may still hold a pointer from an earlier call.
    InitRegistryKeys(L"Other", L"9.0");
    EXPECT_EQ(GetRegistryKey(REGKEY_USER_PRODUCT), before);
    EXPECT_EQ(before->m_strBasePath, CString(L"Software\\Quarn\\Vectrine\\8.0"));
}

TEST_F(RegistryKeyTest, MachineValueIsFoundOnlyThroughTheFallBack)
{
    ASSERT_TRUE(Machine().SetDword(L"Settings", L"Width", 640));
    ASSERT_TRUE(Machine().SetString(L"Settings", L"Title", L"machine"));

    // Starting from 7 shows that a failed read leaves the caller's variable alone, so a default
    // can be put there beforehand.
    DWORD width = 7;
    EXPECT_FALSE(User().GetDword(L"Settings", L"Width", width));
    EXPECT_EQ(width, 7u);
    EXPECT_TRUE(GetDwordWithFallback(&User(), L"Settings", L"Width", width));
    EXPECT_EQ(width, 640u);

    CString title;
    EXPECT_FALSE(User().GetString(L"Settings", L"Title", title));
    EXPECT_TRUE(GetStringWithFallback(&User(), L"Settings", L"Title", title));
    EXPECT_EQ(title, CString(L"machine"));

    // The user's own value wins once it exists.
    ASSERT_TRUE(User().SetString(L"Settings", L"Title", L"user"));
    EXPECT_TRUE(GetStringWithFallback(&User(), L"Settings", L"Title", title));
    EXPECT_EQ(title, CString(L"user"));

    CStringArray names;
    // The lists are not merged. The user key exists by now, so its single name is the whole
    // answer, and the machine's Width does not appear although it can still be read by the
    // fallback.
    EXPECT_TRUE(GetValueNamesWithFallback(&User(), L"Settings", names));
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], CString(L"Title"));

    DWORD missing = 3;
    EXPECT_FALSE(GetDwordWithFallback(&User(), L"Settings", L"Height", missing));
    EXPECT_EQ(missing, 3u);
}

TEST_F(RegistryKeyTest, ValuesOfTheOtherTypeAreNotRead)
{
    // A null subkey stands for the record's default one, Misc. Nothing is converted between the
    // types: the text "12" is not read as a number, nor the number 12 as text.
    ASSERT_TRUE(User().SetString(nullptr, L"Text", L"12"));
    ASSERT_TRUE(User().SetDword(nullptr, L"Number", 12));
    DWORD number = 0;
    CString text;
    EXPECT_FALSE(User().GetDword(nullptr, L"Text", number));
    EXPECT_FALSE(User().GetString(nullptr, L"Number", text));
    EXPECT_TRUE(User().GetDword(nullptr, L"Number", number));
    EXPECT_EQ(number, 12u);
    EXPECT_TRUE(User().GetString(nullptr, L"Text", text));
    EXPECT_EQ(text, CString(L"12"));
}

TEST_F(RegistryKeyTest, SubKeysJoinTheBasePath)
{
    ASSERT_TRUE(User().SetDword(nullptr, L"InMisc", 1));
    // An empty subkey is not the same as a null one: it means the base path itself. That is why
    // AtBase is not found further down when null is passed.
    ASSERT_TRUE(User().SetDword(L"", L"AtBase", 2));
    // Subkeys may be several levels deep, and those not there yet are made by the write.
    ASSERT_TRUE(User().SetDword(L"Deeper\\Still", L"Deep", 3));

    HKEY misc = nullptr;
    // Opened through the Windows API and by its full path, so the check does not depend on the
    // class that wrote the value.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\Misc", 0, KEY_READ, &misc), ERROR_SUCCESS);
    RegCloseKey(misc);
    DWORD value = 0;
    EXPECT_TRUE(GetRegistryKey(REGKEY_USER_PRODUCT)->GetDword(L"misc", L"inmisc", value));  // keys ignore case
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(User().GetDword(L"", L"AtBase", value));
    EXPECT_EQ(value, 2u);
    EXPECT_FALSE(User().GetDword(nullptr, L"AtBase", value));
    EXPECT_TRUE(User().GetDword(L"Deeper\\Still", L"Deep", value));
    EXPECT_EQ(value, 3u);
}

TEST_F(RegistryKeyTest, ValueNamesOfAnEmptyKeyAndOfAMissingKey)
{
    // OpenForWrite creates the key if needed and hands the handle to the caller, who has to close
    // it.
    HKEY created = User().OpenForWrite(L"Empty");
    ASSERT_NE(created, nullptr);
    RegCloseKey(created);

    CStringArray names;
    // The entry put in beforehand shows that the list is emptied first, both for a key without
    // values and for a missing one. Only the return value tells the two apart.
    names.Add(L"left over");
    EXPECT_TRUE(User().GetValueNames(L"Empty", names));
    EXPECT_EQ(names.GetSize(), 0);

    names.Add(L"left over");
    EXPECT_FALSE(User().GetValueNames(L"Nowhere", names));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_EQ(User().OpenForRead(L"Nowhere"), nullptr);
}

TEST_F(RegistryKeyTest, StringsKeepEveryCharacter)
{
    // The samples cover an empty text, several scripts, a character that takes two wchar_t, and
    // 3000 characters, which a short fixed buffer would cut off.
    const CString texts[] = { L"", L"a", L"Grüße \u4e2d\u6587 \U0001F600", CString(L'x', 3000) };
    for (const CString& text : texts) {
        ASSERT_TRUE(User().SetString(L"Texts", L"Value", text));
        // Starting with other text makes the empty sample meaningful: the read has to replace it.
        CString back = L"untouched";
        ASSERT_TRUE(User().GetString(L"Texts", L"Value", back));
        EXPECT_EQ(back, text);
    }
}

TEST(AnsiToWideTest, ConvertsTheWholeTextOrAnswersNull)
{
    wchar_t buffer[16];
    EXPECT_EQ(AnsiToWide(buffer, "abc", 16, CP_ACP), buffer);
    EXPECT_STREQ(buffer, L"abc");
    // In code page 1252 the byte E9 is an accented e, so the page passed in has to be the one
    // used. The size counts characters, not bytes.
    EXPECT_EQ(AnsiToWide(buffer, "\xe9t\xe9", 16, 1252), buffer);
    EXPECT_STREQ(buffer, L"\u00e9t\u00e9");
    EXPECT_EQ(AnsiToWide(nullptr, "abc", 16, CP_ACP), nullptr);
    EXPECT_EQ(AnsiToWide(buffer, nullptr, 16, CP_ACP), nullptr);
    // Too small for the text and its terminator.
    EXPECT_EQ(AnsiToWide(buffer, "abcdef", 3, CP_ACP), nullptr);
}

} // namespace
