// The application registry: values and object forms round-trip, the keys they
// land in, listing and deleting, and the reset of the user's settings.
#include "CommonTestSupport.h"

#include <Common/ResetUserRegistry.h>

#include <afx.h>
#include <winreg.h>

#include <vector>

namespace {

// A count followed by a name, the order in which the archive form holds them. The truncated value
// in the object test is built by hand to match this layout, so a change here has to be made there
// as well.
class CSettings : public CObject
{
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_count << m_name;
        else
            ar >> m_count >> m_name;
    }
    int m_count { 0 };
    CString m_name;
};

// Sorted, because the order in which a registry lists its names is not something to rely on. The
// copies are std::wstring so that whole lists can be compared at once.
std::vector<std::wstring> Names(const std::vector<CString>& names)
{
    std::vector<std::wstring> out;
    for (const CString& name : names)
        out.emplace_back(name.GetString());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

using RegistryTest = CommonTest;

TEST_F(RegistryTest, ValuesRoundTrip)
{
    QCRegistry& reg = QCAppRegistry::Instance().GetRegistry(0);
    ASSERT_TRUE(reg.Set(L"Preferences", L"Text", L"caf\u00E9"));
    ASSERT_TRUE(reg.Set(L"Preferences", L"Count", 42));
    ASSERT_TRUE(reg.Set(L"Preferences", L"Negative", -7));
    // The cast selects the unsigned overload, where a plain literal would be an int.
    ASSERT_TRUE(reg.Set(L"Preferences", L"Colour", static_cast<DWORD>(0xFF00FF)));
    ASSERT_TRUE(reg.SetBool(L"Preferences", L"Flag", true));
    // Text that holds a number can be read as one: the blanks are ignored and the 0x prefix makes
    // it hexadecimal, so GetInt answers 16.
    ASSERT_TRUE(reg.Set(L"Preferences", L"Number as text", L" 0x10 "));

    CString text;
    EXPECT_TRUE(reg.Get(L"Preferences", L"Text", text));
    EXPECT_STREQ(text, L"caf\u00E9");
    DWORD colour = 0;
    EXPECT_TRUE(reg.Get(L"Preferences", L"Colour", colour));
    EXPECT_EQ(colour, 0xFF00FFu);
    EXPECT_EQ(reg.GetInt(L"Preferences", L"Count", 0), 42);
    EXPECT_EQ(reg.GetInt(L"Preferences", L"Negative", 0), -7);
    EXPECT_EQ(reg.GetInt(L"Preferences", L"Number as text", 0), 16);
    // The conversion works the other way too: a stored number comes back as decimal text.
    EXPECT_STREQ(reg.GetString(L"Preferences", L"Count"), L"42");
    EXPECT_TRUE(reg.GetBool(L"Preferences", L"Flag", false));

    // Missing values: the default, or 0 from Get with the output untouched.
    EXPECT_EQ(reg.GetInt(L"Preferences", L"Missing", 5), 5);
    EXPECT_FALSE(reg.GetBool(L"Nowhere", L"Missing", false));
    EXPECT_STREQ(reg.GetString(L"Preferences", L"Missing", L"dflt"), L"dflt");
    CString kept(L"kept");
    EXPECT_FALSE(reg.Get(L"Preferences", L"Missing", kept));
    EXPECT_STREQ(kept, L"kept");
    // No conversion is possible here, so Get fails instead of answering 0 as if it had been
    // stored.
    EXPECT_FALSE(reg.Get(L"Preferences", L"Text", colour)) << "text that is no number";
}

TEST_F(RegistryTest, TypesNameTheUserAndMachineKeys)
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    // The fixture has already set the registry up, so this second call is refused. The key name
    // checked at the end shows that the first names still hold.
    EXPECT_FALSE(app.InitInstance(L"Software\\Other", L"", L"X", L"1")) << "set up once only";
    // A null section means the default one, which the fixture named Misc.
    app.GetRegistry(0).Set(nullptr, L"Where", L"user, default section");
    app.GetRegistry(2).Set(L"Install", L"Target", L"C:\\opt\\vectrine");
    app.GetRegistry(1).Set(L"Shared", L"Where", L"common");

    // Registry 0 is the user's key for the program, 2 the machine's key for it, and 1 the user's
    // key shared under Common.
    const struct {
        HKEY root;
        const wchar_t* key;
        const wchar_t* name;
    } stored[] = {
        { HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\Misc", L"Where" },
        { HKEY_LOCAL_MACHINE, L"Software\\Quarn\\Vectrine\\8.0\\Install", L"Target" },
        { HKEY_CURRENT_USER, L"Software\\Quarn\\Common\\Shared", L"Where" },
    };
    // Read back through the Windows calls, not QCRegistry, since a wrong key used for both writing
    // and reading would otherwise go unnoticed.
    for (const auto& s : stored) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(s.root, s.key, 0, KEY_READ, &key), ERROR_SUCCESS) << s.key;
        // The open is only an EXPECT, so one missing key does not keep the remaining rows from
        // being checked.
        if (key) {
            DWORD type = 0;
            // Without a data buffer the query just confirms that the value exists.
            EXPECT_EQ(RegQueryValueExW(key, s.name, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
            RegCloseKey(key);
        }
    }
    EXPECT_STREQ(app.GetRegistry(0).GetKeyName(), L"Software\\Quarn\\Vectrine\\8.0");
    EXPECT_FALSE(app.GetRegistry(0).KeyExists(L"Install")) << "the machine's section is not the user's";
}

TEST_F(RegistryTest, ObjectsAreKeptInTheirArchiveForm)
{
    QCRegistry& reg = QCAppRegistry::Instance().GetRegistry(0);
    CSettings saved;
    saved.m_count = 3;
    saved.m_name = L"three";
    ASSERT_TRUE(reg.Set(L"LineStyles", L"LineStyleTable", saved));

    CSettings loaded;
    // Get takes the object by pointer here and by reference below.
    ASSERT_TRUE(reg.Get(L"LineStyles", L"LineStyleTable", &loaded));
    EXPECT_EQ(loaded.m_count, 3);
    EXPECT_STREQ(loaded.m_name, L"three");

    // Missing, of another type, or cut short: 0, never a crash.
    EXPECT_FALSE(reg.Get(L"LineStyles", L"Missing", loaded));
    reg.Set(L"LineStyles", L"Text", L"not an archive");
    EXPECT_FALSE(reg.Get(L"LineStyles", L"Text", loaded));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\LineStyles", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // A count of 3, the Unicode marker and a length of 50, with no characters after it. The count
    // can still be read, but the name runs out of data.
    const BYTE cut[] = { 3, 0, 0, 0, 0xFF, 0xFE, 0xFF, 50 };
    // Written with the Windows call because Set would store a complete form.
    RegSetValueExW(key, L"Cut", 0, REG_BINARY, cut, sizeof cut);
    RegCloseKey(key);
    EXPECT_FALSE(reg.Get(L"LineStyles", L"Cut", loaded));
}

TEST_F(RegistryTest, ListsAndDeletesSections)
{
    QCRegistry& reg = QCAppRegistry::Instance().GetRegistry(0);
    reg.Set(L"HPGL\\Pens\\Default", L"1", L"Black,35,32");
    reg.Set(L"HPGL\\Pens\\Default", L"3", L"Red,35,32");
    reg.Set(L"HPGL\\Pens\\Fine", L"1", L"Black,13,32");
    reg.Set(L"HPGL\\Colours", L"Teal", static_cast<DWORD>(0x808000));

    std::vector<CString> names;
    ASSERT_TRUE(reg.GetKeyList(L"HPGL\\Pens", names));
    // Only the direct subkeys are listed, by name and not by path.
    EXPECT_EQ(Names(names), (std::vector<std::wstring> { L"Default", L"Fine" }));
    // The same vector is passed again: its earlier names must be replaced, not added to.
    ASSERT_TRUE(reg.GetValueNameList(L"HPGL\\Pens\\Default", names));
    EXPECT_EQ(Names(names), (std::vector<std::wstring> { L"1", L"3" }));
    EXPECT_FALSE(reg.GetKeyList(L"HPGL\\Missing", names));

    EXPECT_TRUE(reg.DeleteValue(L"HPGL\\Pens\\Default", L"3"));
    // Without the recursive flag a key that has subkeys is refused, and the checks below rely on
    // its contents still being there.
    EXPECT_FALSE(reg.DeleteKey(L"HPGL", FALSE)) << "it has subkeys";
    EXPECT_TRUE(reg.DeleteKey(L"HPGL\\Pens", TRUE));
    EXPECT_FALSE(reg.KeyExists(L"HPGL\\Pens"));
    // Deleting Pens with everything under it must not touch the key beside it.
    EXPECT_TRUE(reg.KeyExists(L"HPGL\\Colours"));
}

TEST_F(RegistryTest, ResetUserRegistryFollowsTheMachineStamp)
{
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(0);
    QCRegistry& machine = QCAppRegistry::Instance().GetRegistry(2);
    user.Set(L"Preferences", L"Custom", 1);
    EXPECT_FALSE(QCResetUserRegistry()) << "no stamp, no reset";
    EXPECT_EQ(user.GetInt(L"Preferences", L"Custom", 0), 1);

    // The stamp is a number in the machine's Install section. A reset is due here because the
    // user's registry holds no such stamp yet.
    machine.Set(L"Install", L"Reset User Registry", 5);
    // Sections under User Defaults are copied to the user's section of the same name, so Grid
    // turns up in Preferences.
    machine.Set(L"User Defaults\\Preferences", L"Grid", 10);
    ASSERT_TRUE(QCResetUserRegistry());
    // The user's own value is gone: a reset clears the old settings and does not just lay the
    // defaults over them.
    EXPECT_EQ(user.GetInt(L"Preferences", L"Custom", 0), 0);
    EXPECT_EQ(user.GetInt(L"Preferences", L"Grid", 0), 10);
    // The machine's stamp is copied to the user, and this is what makes the next call find nothing
    // to do.
    EXPECT_EQ(user.GetInt(L"Install", L"Reset User Registry", 0), 5);

    user.Set(L"Preferences", L"Custom", 2);
    // Both stamps are now 5, so the value set after the reset stays.
    EXPECT_FALSE(QCResetUserRegistry()) << "already reset for this stamp";
    EXPECT_EQ(user.GetInt(L"Preferences", L"Custom", 0), 2);
}
