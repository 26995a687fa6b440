#include "../../core/CoreTestSupport.h"

#include "view/VnDocPrintInfo.h"

#include <algorithm>
#include <vector>

namespace {

class PrintSettingsTest : public CoreTest
{
protected:
    static HKEY PreferencesKey()
    {
        const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        HKEY hKey = nullptr;
        EXPECT_EQ(::RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(L"Preferences"), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        return hKey;
    }
    static std::vector<BYTE> StoredBytes()
    {
        HKEY hKey = PreferencesKey();
        std::vector<BYTE> data(4096);
        DWORD size = static_cast<DWORD>(data.size()), type = 0;
        if (::RegQueryValueExW(hKey, L"DocPrintInfo", nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            size = 0;
        ::RegCloseKey(hKey);
        data.resize(size);
        return data;
    }
    static void StoreBytes(const std::vector<BYTE>& bytes)
    {
        HKEY hKey = PreferencesKey();
        ::RegSetValueExW(hKey, L"DocPrintInfo", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(hKey);
    }
};

TEST_F(PrintSettingsTest, DamagedStoredSettingsGiveTheDefaultsWrittenBack)
{
    CVnDocPrintInfo saved;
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
        loaded.SetCopies(2);
        loaded.Load();
        EXPECT_EQ(loaded.GetCopies(), c.loaded ? 4242 : 1);
        EXPECT_EQ(loaded.GetPrintMarks(), c.loaded);
        EXPECT_EQ(loaded.GetSeparations(), c.loaded);
        if (!c.loaded)
            EXPECT_EQ(StoredBytes().size() > 8, true) << "the defaults are written back";
    }
}

} // namespace
