/*
 * Checks how print settings survive a trip through the user's registry, both whole and damaged.
 * The tests save a settings object, read its raw bytes back, change them to imitate cuts, bad
 * values or other schema numbers, store them again and load them into a fresh object. A load
 * either takes the stored settings or falls back on defaults. The cases share one registry value,
 * so each stores its own bytes before loading.
 */
#include "../../model/CoreTestSupport.h"

#include "model/document/VnDocPrintInfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class PrintSettingsTest : public CoreTest
{
protected:
    // Opens the key under the same root and section path the application's registry object gives,
    // and creates it if it is not there. The caller closes the handle.
    static HKEY PreferencesKey()
    {
        const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        HKEY hKey = nullptr;
        EXPECT_EQ(::RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(L"Preferences"), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        return hKey;
    }
    // Gives an empty vector when the value is missing or longer than 4096 bytes, since both make
    // the query fail.
    static std::vector<BYTE> StoredBytes()
    {
        HKEY hKey = PreferencesKey();
        std::vector<BYTE> data(4096);
        // The size goes in as the room in the buffer and comes back as the number of bytes stored.
        DWORD size = static_cast<DWORD>(data.size()), type = 0;
        if (::RegQueryValueExW(hKey, L"DocPrintInfo", nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            size = 0;
        ::RegCloseKey(hKey);
        data.resize(size);
        return data;
    }
    static void StoreBytes(const std::vector<BYTE>& bytes)
    {
        // An empty vector stores a value of no length and does not remove it, so StoredBytes reads
        // it back as empty too.
        HKEY hKey = PreferencesKey();
        ::RegSetValueExW(hKey, L"DocPrintInfo", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(hKey);
    }
};

TEST_F(PrintSettingsTest, DamagedStoredSettingsGiveTheDefaultsAndStayAsTheyWere)
{
    CVnDocPrintInfo saved;
    // An unusual number, so that its bytes can be found again in the stored form: 4242 is 0x1092,
    // stored low byte first as 92 10 00 00.
    saved.SetCopies(4242);
    saved.SetPrintMarks(true);
    saved.SetSeparations(true);
    saved.Save();
    const std::vector<BYTE> good = StoredBytes();
    ASSERT_GT(good.size(), 8u);

    // The copies (4242) made 0, which no settings hold.
    const BYTE copies[] = { 0x92, 0x10, 0x00, 0x00 };
    std::vector<BYTE> noCopies = good;
    const auto at = std::search(noCopies.begin(), noCopies.end(), std::begin(copies), std::end(copies));
    // Without this check a change in how copies are stored would have the fill below write past
    // the end of the vector.
    ASSERT_NE(at, noCopies.end());
    std::fill(at, at + 4, BYTE(0));
    const std::vector<BYTE> truncated(good.begin(), good.end() - 3);

    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        bool loaded;
    } cases[] = {
        { "as saved", good, true },
        { "cut short", truncated, false },
        { "no copies", noCopies, false },
        { "noise", { 0xFF, 0xFF, 0x7F, 0x00, 0x13 }, false },
        { "empty", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBytes(c.bytes);
        CVnDocPrintInfo loaded;
        // Neither the default 1 nor the saved 4242, so a refused load must actively reset the
        // object and not merely leave it as it was.
        loaded.SetCopies(2);
        loaded.Load();
        EXPECT_EQ(loaded.GetCopies(), c.loaded ? 4242 : 1);
        EXPECT_EQ(loaded.GetPrintMarks(), c.loaded);
        EXPECT_EQ(loaded.GetSeparations(), c.loaded);
        // An unreadable copy is kept for the user until the next save.
        EXPECT_EQ(StoredBytes(), c.bytes);
    }
}

// Settings with trapping and OPI images, all away from their defaults.
CVnDocPrintInfo TrappingSettings()
{
    CVnDocPrintInfo info;
    info.SetCopies(3);
    info.SetSeparations(true);
    info.SetTrapping(true);
    info.SetTextThreshold(9000);
    info.SetTextTrap(700);
    info.SetGraphicTrapMax(1440);
    info.SetGraphicTrapPercent(70);
    info.SetOpiImages(true);
    return info;
}

TEST_F(PrintSettingsTest, TrappingAndOpiSettingsAreStoredAndOlderFormsStillRead)
{
    const CVnDocPrintInfo saved = TrappingSettings();
    EXPECT_FALSE(saved == CVnDocPrintInfo()) << "equality takes the new settings";
    CVnDocPrintInfo copy(saved);
    EXPECT_TRUE(copy == saved);
    // A difference of one in a single new field, 71 against 70, must be enough to break equality.
    copy.SetGraphicTrapPercent(71);
    EXPECT_FALSE(copy == saved);
    CVnDocPrintInfo printing;
    printing.SetTitle(L"Kept");
    // Takes over the print settings from the other object but leaves the title of the job being
    // printed.
    printing.LoadForPrinting(saved);
    EXPECT_EQ(printing.GetGraphicTrapMax(), 1440);
    EXPECT_TRUE(printing.GetOpiImages());
    EXPECT_EQ(printing.GetTitle(), CString(L"Kept"));

    CVnDocPrintInfo(saved).Save();
    const std::vector<BYTE> current = StoredBytes();
    // The stored form: our schema 0, the settings' schema 11, ..., then the
    // six new values (two flags of a byte, four numbers of four).
    ASSERT_GT(current.size(), 8u + 18u);
    EXPECT_EQ(std::vector<BYTE>(current.begin(), current.begin() + 8), (std::vector<BYTE> { 0, 0, 0, 0, 11, 0, 0, 0 }));
    // The same settings as schema 10 wrote them: without the new values.
    std::vector<BYTE> schema10(current.begin(), current.end() - 18);
    // Byte 4 is the low byte of the settings' schema number, after the four bytes of our own
    // schema.
    schema10[4] = 10;
    // A trap percentage over 100 or a negative trap width is damage.
    auto withValue = [&](size_t fromEnd, int value) {
        std::vector<BYTE> bytes = current;
        std::memcpy(bytes.data() + bytes.size() - fromEnd, &value, 4);
        return bytes;
    };
    std::vector<BYTE> schema12 = current;
    // Same bytes under a number higher than the one Save writes: the load must refuse them and not
    // read them as schema 11.
    schema12[4] = 12;

    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        // Loaded says that the older settings arrive, trapping that the six new values do too.
        // Schema 10 gives the first without the second.
        bool loaded, trapping;
    } cases[] = {
        { "schema 11", current, true, true },
        { "schema 10", schema10, true, false },
        { "percent 150", withValue(5, 150), false, false },
        { "negative graphic trap", withValue(9, -1), false, false },
        { "text trap over an inch", withValue(13, 72001), false, false },
        { "schema 11 cut short", std::vector<BYTE>(current.begin(), current.end() - 1), false, false },
        { "schema 12", schema12, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBytes(c.bytes);
        CVnDocPrintInfo loaded;
        loaded.Load();
        // TrappingSettings holds 3 copies, the defaults 1, so the count tells which of the two was
        // loaded.
        EXPECT_EQ(loaded.GetCopies(), c.loaded ? 3 : 1);
        EXPECT_EQ(loaded.GetSeparations(), c.loaded);
        if (c.trapping) {
            EXPECT_TRUE(loaded == saved);
        } else {
            // Older or refused settings keep the defaults of what they lack.
            const CVnDocPrintInfo defaults;
            EXPECT_FALSE(loaded.GetTrapping());
            EXPECT_FALSE(loaded.GetOpiImages());
            EXPECT_EQ(loaded.GetTextThreshold(), defaults.GetTextThreshold());
            EXPECT_EQ(loaded.GetTextTrap(), defaults.GetTextTrap());
            EXPECT_EQ(loaded.GetGraphicTrapMax(), defaults.GetGraphicTrapMax());
            EXPECT_EQ(loaded.GetGraphicTrapPercent(), defaults.GetGraphicTrapPercent());
        }
    }
}

} // namespace
