// Names that become files and folders: hostile names refused by the naming
// dialogs before anything is written, and labels made file titles that stay
// inside their folder.
#include "../../commands/RunningProgram.h"

#include "Vectrine/StudioCollectionsRes.h"
#include "studio/frame/CollectionNames.h"
#include "studio/panes/PortfolioCategoryDlg.h"
#include "studio/panes/PortfolioDesignDlg.h"

#include <TestSupport/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

const CString kLong(L'n', 300);

// The hostile names every naming of a file or folder refuses.
const CString kHostile[] = { L"", L"..", L"a/b", L"a\\b", L"../../x", kLong, L"name.vnd", L"tab\there" };

std::vector<std::filesystem::path> Listing(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        entries.push_back(entry.path());
    return entries;
}

} // namespace

TEST(CollectionNames, HostileNamesAreRefusedAndLabelsBecomeTitlesInsideTheirFolder)
{
    for (const CString& name : kHostile) {
        EXPECT_NE(CheckCollectionName(name, L".vnd"), CollectionNameProblem::None) << static_cast<LPCWSTR>(name);
        EXPECT_NE(CheckCollectionName(name, L""), CollectionNameProblem::None) << static_cast<LPCWSTR>(name);
    }
    EXPECT_EQ(CheckCollectionName(L"Flowers and Leaves", L".vnd"), CollectionNameProblem::None);
    EXPECT_EQ(CheckCollectionName(CString(L'n', 251), L".vnd"), CollectionNameProblem::None);
    EXPECT_EQ(CheckCollectionName(CString(L'n', 252), L".vnd"), CollectionNameProblem::TooLong);
    // Characters beyond ASCII count by their stored bytes.
    EXPECT_EQ(CheckCollectionName(CString(L'\u00e9', 126), L".vnd"), CollectionNameProblem::TooLong);

    const std::pair<CString, CString> titles[] = {
        { L"Charcoal", L"Charcoal" }, { L"a/b", L"a_b" }, { L"a\\b", L"a_b" }, { L"..", L"_" },
        { L"../../x", L"_.._x" },     { L"", L"_" },       { L" .hidden. ", L"hidden" },
    };
    for (const auto& [label, title] : titles)
        EXPECT_EQ(FileTitleOf(label, L".qbg"), title) << static_cast<LPCWSTR>(label);
    EXPECT_EQ(FileTitleOf(kLong, L".qbg").GetLength(), 251);
}

class NamingDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PORTFOLIO_NAME }; }
};

TEST_F(NamingDialogs, TheCategoryDialogRefusesHostileAndTakenNamesAndStaysOpen)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path root = folder.Root();
    std::ofstream(root / "Existing.vnd") << "x";
    const CString prefix = CString((root.wstring() + L"/").c_str());
    const auto before = Listing(root);

    // Each name is tried, then the dialog is cancelled.
    for (const CString& name : kHostile) {
        s_boxes.clear();
        bool okEnabled = true;
        CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, name);
            okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
            dialog.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        PortfolioCategoryDlg dialog(L"", prefix, false, false);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(okEnabled, !name.IsEmpty()) << static_cast<LPCWSTR>(name);
        EXPECT_EQ(s_boxes.size(), 1u) << static_cast<LPCWSTR>(name);
    }
    // A category the folder has: refused, also when a folder is named so.
    for (const bool folderMode : { false, true }) {
        s_boxes.clear();
        CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, L"Existing");
            dialog.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        PortfolioCategoryDlg dialog(L"", prefix, false, folderMode);
        dialog.DoModal();
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_NE(s_boxes[0].find(L"already exists"), std::wstring::npos);
    }
    // Renamed to its own name: accepted without the test.
    CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [](CDialog&) { return IDOK; });
    PortfolioCategoryDlg same(L"Existing", prefix, true, false);
    EXPECT_EQ(same.DoModal(), IDOK);
    EXPECT_EQ(same.GetName(), L"Existing");
    CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, L"Leaves");
        return IDOK;
    });
    PortfolioCategoryDlg fresh(L"", prefix, false, false);
    EXPECT_EQ(fresh.DoModal(), IDOK);
    EXPECT_EQ(fresh.GetName(), L"Leaves");
    EXPECT_EQ(Listing(root), before) << "naming writes nothing";
}

TEST_F(NamingDialogs, TheDesignDialogTakesAnyTextAndSaysWhetherItAddsOrRenames)
{
    CString caption;
    bool okEnabled = false;
    CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
        dialog.GetWindowTextW(caption);
        dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, L"");
        okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
        return IDOK;
    });
    PortfolioDesignDlg design(L"Untitled", true);
    EXPECT_EQ(design.DoModal(), IDOK);
    EXPECT_EQ(caption, L"Rename Design");
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(design.GetName().IsEmpty());
}
