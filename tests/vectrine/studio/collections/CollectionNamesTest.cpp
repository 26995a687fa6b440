// Names that become files and folders: hostile names refused by the naming
// dialogs before anything is written, and labels made file titles that stay
// inside their folder.
#include "../../commands/RunningProgram.h"

#include "Vectrine/StudioCollectionsRes.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "dialogs/fills/GradientDlgBase.h"
#include "model/colour/AppPalettes.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "Vectrine/FillsRes.h"
#include "model/settings/Configurable.h"
#include "model/settings/Preferences.h"
#include "studio/colour/FillPane.h"
#include "studio/colour/OpacityPane.h"
#include "studio/frame/StudioManager.h"
#include "studio/frame/CollectionNames.h"
#include <vnpath.h>
#include "studio/panes/PortfolioCategoryDlg.h"
#include "studio/panes/PortfolioDesignDlg.h"

#include <TestSupport/TempFolder.h>

#include <Common/AppUserFile.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <map>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A global, so the application object exists before the first test starts. The fixtures hand it to
// PumpMessages to work off posted messages.
CVectrineApp theApp;

namespace {

// 300 characters, well over the 251 that still fit beside a four-character extension.
const CString kLong(L'n', 300);

// The hostile names every naming of a file or folder refuses.
const CString kHostile[] = { L"", L"..", L"a/b", L"a\\b", L"../../x", kLong, L"name.vnd", L"tab\there" };

// Lists files and folders at any depth, so comparing two listings shows whatever was created or
// removed in between. It compares paths only; a changed file content goes unnoticed.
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
        // Checked with an extension, as for a file, and without one, as for a folder. Neither case
        // may let a hostile name through.
        EXPECT_NE(CheckCollectionName(name, L".vnd"), CollectionNameProblem::None) << static_cast<LPCWSTR>(name);
        EXPECT_NE(CheckCollectionName(name, L""), CollectionNameProblem::None) << static_cast<LPCWSTR>(name);
    }
    EXPECT_EQ(CheckCollectionName(L"Flowers and Leaves", L".vnd"), CollectionNameProblem::None);
    // The limit is 255 for name and extension together: 251 + 4 for ".vnd" just fits, 252 + 4 =
    // 256 doesn't.
    EXPECT_EQ(CheckCollectionName(CString(L'n', 251), L".vnd"), CollectionNameProblem::None);
    EXPECT_EQ(CheckCollectionName(CString(L'n', 252), L".vnd"), CollectionNameProblem::TooLong);
    // Characters beyond ASCII count by their stored bytes.
    EXPECT_EQ(CheckCollectionName(CString(L'\u00e9', 126), L".vnd"), CollectionNameProblem::TooLong);

    // Separators become underscores, and dots and spaces at both ends go. So "../../x" turns into
    // ".._.._x" and then "_.._x", while ".." has nothing left and becomes a single underscore.
    // Unlike the check above, a label is never refused here, only changed.
    const std::pair<CString, CString> titles[] = {
        { L"Charcoal", L"Charcoal" }, { L"a/b", L"a_b" }, { L"a\\b", L"a_b" }, { L"..", L"_" },
        { L"../../x", L"_.._x" },     { L"", L"_" },       { L" .hidden. ", L"hidden" },
    };
    for (const auto& [label, title] : titles)
        EXPECT_EQ(FileTitleOf(label, L".qbg"), title) << static_cast<LPCWSTR>(label);
    // An overlong label is cut, not refused: 251 characters plus the four of ".qbg" give 255.
    EXPECT_EQ(FileTitleOf(kLong, L".qbg").GetLength(), 251);
}

// The category and the design dialog share one dialog resource, so a single answered id serves
// both tests.
class NamingDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PORTFOLIO_NAME }; }
};

TEST_F(NamingDialogs, TheCategoryDialogRefusesHostileAndTakenNamesAndStaysOpen)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path root = folder.Root();
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // listing is taken and before a dialog looks for it.
    std::ofstream(root / "Existing.vnd") << "x";
    const CString prefix = CString((root.wstring() + L"/").c_str());
    const auto before = Listing(root);

    // Each name is tried, then the dialog is cancelled.
    for (const CString& name : kHostile) {
        // Holds the texts of the message boxes shown so far. Cleared for each name, so that a
        // count of one belongs to this name alone.
        s_boxes.clear();
        bool okEnabled = true;
        // Installed before DoModal, which runs it. The captured locals outlive the dialog because
        // both live in the same pass of the loop.
        CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, name);
            okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
            // Sent to the dialog directly, past the button. The empty name, whose OK button is
            // disabled, therefore still reaches the check and gets its message.
            dialog.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        PortfolioCategoryDlg dialog(L"", prefix, false, false);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Only the empty name disables OK as it is typed; the others are refused when OK is
        // pressed.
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
    // The third argument marks a renaming. Keeping the old name would otherwise fail, since
    // "Existing.vnd" is there already.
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
    // Covers the accepted name as well: "Leaves" came back from the dialog but no file was made,
    // so creating it is up to the caller.
    EXPECT_EQ(Listing(root), before) << "naming writes nothing";
}

TEST_F(NamingDialogs, TheDesignDialogTakesAnyTextAndSaysWhetherItAddsOrRenames)
{
    CString caption;
    bool okEnabled = false;
    // The caption and the button state are copied out while the dialog exists, then checked after
    // it has closed.
    CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
        dialog.GetWindowTextW(caption);
        dialog.SetDlgItemTextW(IDC_PORTFOLIO_NAME, L"");
        // Emptying the text leaves OK enabled, the opposite of the category dialog: a design's
        // name may be empty.
        okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
        return IDOK;
    });
    PortfolioDesignDlg design(L"Untitled", true);
    EXPECT_EQ(design.DoModal(), IDOK);
    EXPECT_EQ(caption, L"Rename Design");
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(design.GetName().IsEmpty());
}

// --- the Swatches pane's palette files ----------------------------------------------------------------

class PaletteFiles : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PALETTE_NAME }; }

    // The order matters. The folder has to be known before it can be emptied, and the palettes are
    // rescanned after that, since the list in memory would still name the deleted files. Only then
    // is the pane switched to the palettes.
    void SetUp() override
    {
        RunningProgram::SetUp();
        CStudioManager* pManager = GetStudioManager();
        ASSERT_NE(pManager, nullptr);
        m_pPane = dynamic_cast<FillPane*>(pManager->GetPane(StudioSwatches));
        ASSERT_NE(m_pPane, nullptr);
        m_pPane->SetActiveView(doc, view);
        ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", m_folder, TRUE));
        // Each test starts from the palette files it makes.
        for (const auto& entry : std::filesystem::directory_iterator(Native(m_folder)))
            std::filesystem::remove_all(entry.path());
        GetAppPalettes().RescanPaletteFiles();
        m_pPane->SendMessage(WM_COMMAND, FillPane::IdPalettes);
    }

    // The program's path text is converted before std::filesystem uses it, as the two may write
    // paths differently.
    static std::filesystem::path Native(const CString& path) { return VnToNativePath(path.GetString()); }
    // Sorted, because a directory is read in no particular order and the tests compare against
    // fixed lists.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(m_folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void AddPalette(const CString& name)
    {
        // The name is captured by value: the answer stays installed after this method returns,
        // when the parameter may be gone. OK is pressed whatever the name, so a refusal shows up
        // as a message box.
        CAnsweredDialog::SetAnswer(IDD_PALETTE_NAME, [name](CDialog& dialog) {
            dialog.SetDlgItemTextW(IDC_PALETTE_NAME, name);
            return IDOK;
        });
        m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD_PALETTE);
    }
    // Questions are answered Yes while the test runs.
    static int AnswerYes(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        // The low four bits of the type hold the button set and icons lie above them. A question
        // box of type 0x24 masks to 4, which is MB_YESNO, so it is still recognised.
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
    // The hook is shared by the whole process. Without putting the usual one back, a later test
    // would have its questions answered Yes.
    void TearDown() override
    {
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }

    // Left Ctrl as the program's input notes it.
    void HoldLeftControl(bool down)
    {
        // Posted rather than sent, so that the key travels through the message loop, where the
        // program takes note of it; the pump then has to run. A call with true needs a later one
        // with false, or the key stays held for the commands that follow.
        Frame()->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL, 0);
        PumpMessages(theApp);
    }

    FillPane* m_pPane { nullptr };
    // The user's palette folder as the program reports it, in its own path form; use Native before
    // handing it to std::filesystem.
    CString m_folder;
};

TEST_F(PaletteFiles, ANewPaletteIsAFileThatIsShownSavedAndReadAgain)
{
    AddPalette(L"Autumn");
    ASSERT_EQ(Files(), (std::vector<std::string> { "Autumn.plt" }));
    EXPECT_EQ(m_pPane->GetPaletteIndex(), 0);
    // A colour added to it is kept in the file and read back.
    CColourTableVnUser* pPalette = GetAppPalettes().GetCurrentPalette();
    pPalette->Add(QuarnGDI::CRGBColour(RGB(200, 120, 40)));
    ASSERT_TRUE(pPalette->SaveToFile());
    // A second table reads the file by name, so the colour found in it came from disk and not from
    // the palette still in memory.
    CColourTableVnUser again(L"Autumn.plt");
    ASSERT_TRUE(again.LoadFromFile());
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAt(0)->GetRGB(), RGB(200, 120, 40));

    s_boxes.clear();
    AddPalette(L"Autumn");
    ASSERT_EQ(s_boxes.size(), 1u);
    // The two refusals have different texts, one for a taken name and one for an empty name, and
    // neither touches the file made first.
    EXPECT_EQ(s_boxes[0], L"Palette with that name already exists");
    s_boxes.clear();
    AddPalette(L"");
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Palette name cannot be empty");
    EXPECT_EQ(Files(), (std::vector<std::string> { "Autumn.plt" }));
}

TEST_F(PaletteFiles, HostileNamesMakeNoFileAnywhere)
{
    // Listed from the parent folder, so a file that landed beside the palettes folder would show
    // up too, not just one inside it.
    const std::filesystem::path home = Native(m_folder).parent_path();
    const auto before = Listing(home);
    for (const CString& name : kHostile) {
        s_boxes.clear();
        AddPalette(name);
        EXPECT_EQ(s_boxes.size(), 1u) << static_cast<LPCWSTR>(name);
    }
    EXPECT_EQ(Listing(home), before);
}

TEST_F(PaletteFiles, DeletingAsksKeepsTheLastFileAndShowsTheFirstPalette)
{
    AddPalette(L"Only");
    s_boxes.clear();
    // With a single file left the command ends before any question, so no box appears and the file
    // stays.
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE_PALETTE);
    EXPECT_TRUE(s_boxes.empty()) << "the last palette file is not offered for deletion";
    EXPECT_EQ(Files(), (std::vector<std::string> { "Only.plt" }));

    VnSetMessageBoxHook(&AnswerYes);
    AddPalette(L"Second");
    AddPalette(L"Third");
    // Adding a palette also shows it, so the delete command below acts on this one.
    ASSERT_EQ(m_pPane->GetPaletteIndex(), 2) << "the new palette, listed after Only and Second";
    s_boxes.clear();
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE_PALETTE);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Delete palette 'Third'. Are you sure?");
    EXPECT_EQ(Files(), (std::vector<std::string> { "Only.plt", "Second.plt" }));
    EXPECT_EQ(m_pPane->GetPaletteIndex(), 0);
    // Left Ctrl deletes without asking.
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdPaletteFirst + 1);
    s_boxes.clear();
    // Held only around the one command, and released before the checks, so that nothing later
    // skips its question.
    HoldLeftControl(true);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE_PALETTE);
    HoldLeftControl(false);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(Files(), (std::vector<std::string> { "Only.plt" }));
}

TEST_F(PaletteFiles, TheContextMenuOffersThePressedCategorysFileCommands)
{
    // Gathers just the four file commands and ignores the rest of the menu, so other entries can
    // change without upsetting the test. The menu is built anew per call and destroyed here by the
    // caller.
    const auto items = [&] {
        std::vector<std::pair<UINT, bool>> found;  // id, enabled
        HMENU hMenu = m_pPane->GetContextMenu();
        for (int i = 0; hMenu != nullptr && i < ::GetMenuItemCount(hMenu); ++i) {
            const UINT id = ::GetMenuItemID(hMenu, i);
            if (id == ID_SWATCH_ADD_PALETTE || id == ID_SWATCH_DELETE_PALETTE || id == ID_SWATCH_ADD_CATEGORY ||
                id == ID_SWATCH_DELETE_CATEGORY)
                found.emplace_back(id, (::GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_GRAYED) == 0);
        }
        if (hMenu != nullptr)
            ::DestroyMenu(hMenu);
        return found;
    };
    // SetUp left the pane on the palettes, hence the palette commands without choosing a category
    // first.
    EXPECT_EQ(items(), (std::vector<std::pair<UINT, bool>> { { ID_SWATCH_ADD_PALETTE, true }, { ID_SWATCH_DELETE_PALETTE, true } }));
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdDocument);
    // The document's colours have no file of their own, so none of the four commands is offered.
    EXPECT_TRUE(items().empty());
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdBitmap);
    const auto bitmap = items();
    ASSERT_EQ(bitmap.size(), 2u);
    // The expected state is asked from the table instead of being fixed, so the check holds
    // whether category 0 is a preset or the user's.
    EXPECT_EQ(bitmap[1].second, CBitmapCategoryTable::Instance().IsUserCategory(0)) << "a preset category is not deleted";
}

// --- the Swatches pane's options menu --------------------------------------------------------------------

class SwatchOptions : public PaletteFiles
{
protected:
    // Replaces the list of the base fixture, so the palette dialog has to be named again along
    // with the gradient editor.
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PALETTE_NAME, IDD_GRADIENT_FILL }; }

    // The options menu of a grid item: each command, whether enabled.
    std::map<UINT, bool> Options(int item)
    {
        std::map<UINT, bool> options;
        // Building the menu also makes the item the pane's context, which the later add, edit and
        // delete commands act on. That is why tests call this method even when they ignore its
        // result.
        HMENU hMenu = m_pPane->BuildOptionsMenu(item);
        for (int i = 0; hMenu != nullptr && i < ::GetMenuItemCount(hMenu); ++i)
            if (const UINT id = ::GetMenuItemID(hMenu, i); id != 0)
                options[id] = (::GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_GRAYED) == 0;
        if (hMenu != nullptr)
            ::DestroyMenu(hMenu);
        return options;
    }
    // The linear gallery shown, holding just these entries.
    CFillTableBase& Linears(std::initializer_list<const wchar_t*> names)
    {
        CFillTableBase& table = *GetLinearFillTable();
        // The gallery is shared by the program, so it is emptied first. The same table is returned
        // on each call, and an older reference sees the new entries.
        table.Clear();
        for (const wchar_t* name : names)
            table.Add(new QuarnGDI::CFillLinear(), name);
        // The gradient category has to be shown before one of its kinds is picked; 1883 selects
        // the linear one.
        m_pPane->SendMessage(WM_COMMAND, FillPane::IdGradient);
        m_pPane->ShowGradientKind(1883);
        return table;
    }
};

TEST_F(SwatchOptions, TheMenuOffersWhatTheSwatchAndItsCategoryAllow)
{
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdDocument);
    const std::map<UINT, bool> none = Options(0);
    // Item 0 here is the none swatch, which stands for no colour: the context index is -1 and
    // there is nothing to edit or delete.
    EXPECT_EQ(m_pPane->GetContextIndex(), -1);
    EXPECT_FALSE(none.at(ID_SWATCH_EDIT));
    EXPECT_FALSE(none.at(ID_SWATCH_DELETE));
    EXPECT_TRUE(none.at(ID_SWATCH_ADD_LINKED));
    EXPECT_TRUE(none.count(ID_SWATCH_PALETTE_MANAGER));

    Linears({ L"Fade" });
    // Item 0 is the none swatch again, so item 1 is entry 0, "Fade". Linked colours stay in the
    // menu but greyed, while the palette manager is left out for gradients.
    const std::map<UINT, bool> gradient = Options(1);
    EXPECT_TRUE(gradient.at(ID_SWATCH_EDIT));
    EXPECT_TRUE(gradient.at(ID_SWATCH_DELETE));
    EXPECT_FALSE(gradient.at(ID_SWATCH_ADD_LINKED));
    EXPECT_FALSE(gradient.count(ID_SWATCH_PALETTE_MANAGER));
    m_pPane->ShowGradientKind(1889);
    EXPECT_FALSE(Options(0).at(ID_SWATCH_ADD)) << "nothing is added to the mesh gallery";

    m_pPane->SendMessage(WM_COMMAND, FillPane::IdBitmap);
    const std::map<UINT, bool> bitmap = Options(0);
    EXPECT_FALSE(bitmap.count(ID_SWATCH_PALETTE_MANAGER));
    EXPECT_EQ(bitmap.at(ID_SWATCH_ADD), CBitmapCategoryTable::Instance().IsUserCategory(0));
    // Leaves the shared gallery empty for the next test.
    GetLinearFillTable()->Clear();
}

TEST_F(SwatchOptions, ANewGradientEntryTakesTheFirstFreeNumberedNameFromTheEditor)
{
    Linears({ L"A", L"B", L"C", L"D" });
    // Numbering starts at one more than the count, not at 1: four entries give "Linear 5" even
    // though no lower number is in use.
    EXPECT_EQ(m_pPane->UniqueEntryName(), L"Linear 5");
    CFillTableBase& table = Linears({ L"Linear 5", L"B", L"C", L"D" });
    // Four entries again propose 5, but that name is taken, so the search moves on to 6.
    EXPECT_EQ(m_pPane->UniqueEntryName(), L"Linear 6");

    // Add...: the gradient editor opens on a new linear fill; OK adds it.
    int keys = 0;
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
        // The reference cast throws if another kind of dialog answers to this id. The key count is
        // taken here because the model goes with the dialog.
        keys = dynamic_cast<CGradientDlgBase&>(dialog).GetModel().GetKeyCount();
        return IDOK;
    });
    Options(1);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    EXPECT_GE(keys, 2);
    ASSERT_EQ(table.GetCount(), 5);
    // New entries go to the end: index 4 is the fifth, and it carries the name found free above.
    EXPECT_EQ(table.GetEntryName(4), L"Linear 6");
    // Cancelled, nothing is added.
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [](CDialog&) { return IDCANCEL; });
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    EXPECT_EQ(table.GetCount(), 5);
    table.Clear();
}

TEST_F(SwatchOptions, DeletingAGalleryEntryAsksUnlessLeftCtrlIsHeld)
{
    VnSetMessageBoxHook(&AnswerYes);
    CFillTableBase& table = Linears({ L"Dawn", L"Dusk" });
    // Called for its effect on the context: item 1 is the first entry, "Dawn", after the none
    // swatch.
    Options(1);
    s_boxes.clear();
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Delete Fill 'Dawn'.  Are you sure?");
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetEntryName(0), L"Dusk");
    // "Dusk" has moved up to entry 0, so item 1 now means this one.
    Options(1);
    s_boxes.clear();
    HoldLeftControl(true);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE);
    HoldLeftControl(false);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(table.GetCount(), 0);
}

// --- the Transparency pane -----------------------------------------------------------------------------------

class TransparencyPane : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_SOLID_TRANSP, IDD_GRADIENT_TRANSP }; }

    void SetUp() override
    {
        RunningProgram::SetUp();
        m_pPane = dynamic_cast<OpacityPane*>(GetStudioManager()->GetPane(StudioTransparency));
        ASSERT_NE(m_pPane, nullptr);
        m_pPane->SetVisible(true, true, true);
        m_pPane->SetActiveView(doc, view);
        // Only the size counts; SWP_NOMOVE makes the call ignore the position.
        m_pPane->SetWindowPos(nullptr, 0, 0, 250, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        // A gallery of one of each: flat, linear, radial, flat.
        CTransTable& gallery = *GetDefaultTransTable();
        // The tests refer to these entries by index: 0 and 3 are flat, 1 is linear, 2 is radial.
        // Changing the order or adding one in front would break their expected lists.
        gallery.Clear();
        gallery.Add(new QuarnGDI::CTransparencyFlat(64), L"Light");
        gallery.Add(new QuarnGDI::CTransparencyLinear(), L"Fade");
        gallery.Add(new QuarnGDI::CTransparencyRadial(), L"Glow");
        gallery.Add(new QuarnGDI::CTransparencyFlat(200), L"Dark");
    }
    void TearDown() override
    {
        // The gallery and the message box hook both outlive the test, so both are put back before
        // the base class closes the program.
        GetDefaultTransTable()->Clear();
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }
    // Translates what the grid shows into gallery indices. A grid item and a gallery entry rarely
    // have the same number, since a category filters the gallery; -1 is the none swatch.
    std::vector<int> Entries() const
    {
        std::vector<int> entries;
        for (int i = 0; i < m_pPane->GetGrid().GetCount(); ++i)
            entries.push_back(m_pPane->EntryOfItem(i));
        return entries;
    }
    void ClickItem(int item)
    {
        m_pPane->GetGrid().SetCurSel(item);
        // Builds the notification the grid itself would send for a click. The record lives on the
        // stack, which is fine because SendMessage returns only after the pane has handled it.
        QuarnUiGdi::NMGRID record {};
        record.hdr = { m_pPane->GetGrid().GetSafeHwnd(), OpacityPane::IdGrid, QuarnUiGdi::CGridCtrl::Clicked };
        record.item = item;
        m_pPane->SendMessage(WM_NOTIFY, OpacityPane::IdGrid, reinterpret_cast<LPARAM>(&record));
        PumpMessages(theApp);
    }
    static int AnswerYes(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }

    OpacityPane* m_pPane { nullptr };
};

TEST_F(TransparencyPane, EachCategoryShowsItsOwnEntriesAndAClickAppliesOne)
{
    m_pPane->SendMessage(WM_COMMAND, OpacityPane::IdSolid);
    // The solid category has no none swatch, so item 0 is a real entry here, unlike in the
    // gradient kinds.
    EXPECT_EQ(Entries(), (std::vector<int> { 0, 3 })) << "the flat ones, no none swatch";
    m_pPane->SendMessage(WM_COMMAND, OpacityPane::IdGradient);
    m_pPane->SendMessage(WM_COMMAND, 1883);
    EXPECT_EQ(Entries(), (std::vector<int> { -1, 1 })) << "none, then the linear one";
    m_pPane->SendMessage(WM_COMMAND, 1884);
    EXPECT_EQ(Entries(), (std::vector<int> { -1, 2 }));

    CPolyCurveDo* pObject = Place(CRect(10000, 10000, 60000, 40000));
    Select({ pObject });
    m_pPane->SendMessage(WM_COMMAND, OpacityPane::IdSolid);
    // Item 1 of the solid list { 0, 3 } is gallery entry 3, the flat one of level 200.
    ClickItem(1);
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&pObject->GetTransparency());
    ASSERT_NE(pFlat, nullptr);
    EXPECT_EQ(pFlat->GetLevel(), 200);
    Command(ID_EDIT_UNDO);
    // A single undo brings back an object without transparency, so the click made one step.
    EXPECT_TRUE(pObject->GetTransparency().IsNone());
}

TEST_F(TransparencyPane, SolidEntriesAreAddedByTheirEditorAndDeletedAfterAQuestion)
{
    m_pPane->SendMessage(WM_COMMAND, OpacityPane::IdSolid);
    CAnsweredDialog::SetAnswer(IDD_SOLID_TRANSP, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_SOLID_TRANSP_OPACITY, L"30");
        return IDOK;
    });
    // Needed only to set the context; the new entry's values come from the dialog's answer.
    m_pPane->BuildOptionsMenu(0);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    CTransTable& gallery = *GetDefaultTransTable();
    ASSERT_EQ(gallery.GetCount(), 5);
    EXPECT_EQ(gallery.GetEntryName(4), L"Opacity 30%");
    // 30 per cent of 255 is 76.5, stored as 76 with the fraction dropped.
    EXPECT_EQ(static_cast<const QuarnGDI::CTransparencyFlat*>(gallery.GetAt(4))->GetLevel(), 76);
    EXPECT_EQ(Entries(), (std::vector<int> { 0, 3, 4 }));

    // The first swatch of the solid category is the first flat entry.
    VnSetMessageBoxHook(&AnswerYes);
    s_boxes.clear();
    HMENU hMenu = m_pPane->BuildOptionsMenu(0);
    EXPECT_EQ(::GetMenuState(hMenu, ID_SWATCH_DELETE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // GetMenuState gives -1 for an item the menu doesn't have, which separates "not offered" from
    // "greyed".
    EXPECT_EQ(::GetMenuState(hMenu, ID_SWATCH_ADD_LINKED, MF_BYCOMMAND), static_cast<UINT>(-1)) << "not offered";
    ::DestroyMenu(hMenu);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Delete Transparency 'Light'.  Are you sure?");
    EXPECT_EQ(gallery.FindByName(L"Light"), -1);
    EXPECT_EQ(gallery.GetCount(), 4);
}

TEST_F(TransparencyPane, ANewGradientEntryComesFromTheGradientEditorUnderAFreeName)
{
    m_pPane->SendMessage(WM_COMMAND, OpacityPane::IdGradient);
    m_pPane->SendMessage(WM_COMMAND, 1883);
    // Fetched before the entry is added, because afterwards this name is taken and the pane would
    // propose another. The gallery has four entries but one linear, so the number 2 shows that
    // only entries of the kind shown are counted.
    const CString name = m_pPane->UniqueEntryName();
    EXPECT_EQ(name, L"Linear 2");
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_TRANSP, [](CDialog&) { return IDOK; });
    m_pPane->BuildOptionsMenu(0);
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    CTransTable& gallery = *GetDefaultTransTable();
    ASSERT_EQ(gallery.GetCount(), 5);
    EXPECT_EQ(gallery.GetEntryName(4), name);
    // Index 4 turns up in the linear list at once, behind the none swatch and "Fade".
    EXPECT_EQ(Entries(), (std::vector<int> { -1, 1, 4 }));
}

// Each category keeps its view in the preferences, so that it comes back in
// the next session; the list view is stored as -1 and shown in 16-pixel rows.
TEST_F(TransparencyPane, EachCategoryKeepsItsViewSizeInThePreferences)
{
    struct Case
    {
        UINT category;
        UINT view;
        int stored;
        // The preference that belongs to the row's category, as a pointer to its getter, so that
        // one loop can check three different settings.
        int (CPanePrefs::*read)() const;
    };
    // The same command can store different sizes: 2037 gives 28 in the solid category but 64 among
    // the bitmaps. The last two rows share a category, and the later one replaces the value of the
    // earlier.
    const Case cases[] = {
        { OpacityPane::IdSolid, 2037, 28, &CPanePrefs::GetOpacityPaneViewPalette },
        { OpacityPane::IdGradient, 2038, -1, &CPanePrefs::GetOpacityPaneViewGradient },
        { OpacityPane::IdBitmap, 2037, 64, &CPanePrefs::GetOpacityPaneViewBitmap },
        { OpacityPane::IdBitmap, 1859, 28, &CPanePrefs::GetOpacityPaneViewBitmap },
    };
    for (const Case& c : cases) {
        m_pPane->SendMessage(WM_COMMAND, c.category);
        m_pPane->SendMessage(WM_COMMAND, c.view);
        EXPECT_EQ((CPreferences::Panes().*c.read)(), c.stored) << c.category << " " << c.view;
    }
    // Coming back to a category shows its own stored view.
    for (const Case& c : { cases[0], cases[1] }) {
        // Switching category alone must restore the view; no view command is sent here. The solid
        // one returns to cells of 28, the gradients to the list, whose -1 becomes 16-pixel rows.
        m_pPane->SendMessage(WM_COMMAND, c.category);
        const bool list = (m_pPane->GetGrid().GetGridStyle() & QuarnUiGdi::CGridCtrl::ListStyle) != 0;
        EXPECT_EQ(list, c.stored == -1) << c.category;
        EXPECT_EQ(m_pPane->GetGrid().GetCellSize(), c.stored == -1 ? 16 : c.stored) << c.category;
    }
    // The preferences outlast the test, so all three categories are left on one common view.
    for (UINT category : { OpacityPane::IdSolid, OpacityPane::IdGradient, OpacityPane::IdBitmap }) {
        m_pPane->SendMessage(WM_COMMAND, category);
        m_pPane->SendMessage(WM_COMMAND, 1859);
    }
}

TEST_F(SwatchOptions, DeletingAColourOfThePaletteAsksAndIsOneStep)
{
    VnSetMessageBoxHook(&AnswerYes);
    CColourTableVn& table = doc->GetColourTable();
    table.RemoveAll();
    table.Add(QuarnGDI::CRGBColour(RGB(200, 40, 40), L"Brick"));
    table.Add(QuarnGDI::CRGBColour(RGB(40, 40, 200), L"Navy"));
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdDocument);
    Options(1);
    // Item 1 is the first colour, "Brick", because item 0 is the none swatch.
    ASSERT_EQ(m_pPane->GetContextIndex(), 0);
    s_boxes.clear();
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_DELETE);
    // Exactly one: the pane must not add a question of its own to the one the table asks.
    EXPECT_EQ(s_boxes.size(), 1u) << "the colour table's own question";
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetAt(0)->GetName(), L"Navy");
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(table.GetCount(), 2);
    // The undo puts the colour back at its old place, not at the end.
    EXPECT_EQ(table.GetAt(0)->GetName(), L"Brick");
    table.RemoveAll();
}

namespace {

// The path the next file dialog returns; empty means the user cancelled.
std::wstring g_pictureAnswer;

BOOL AnswerPicture(LPOPENFILENAMEW pOfn, BOOL)
{
    if (g_pictureAnswer.empty())
        return FALSE;
    // Clears the whole buffer first, so the name is followed by two zeros, which is how a list of
    // chosen files ends. Copying at most nMaxFile - 2 characters keeps them even for a long path:
    // a buffer of 260 takes 258. The buffer needs room for at least two characters.
    std::fill(pOfn->lpstrFile, pOfn->lpstrFile + pOfn->nMaxFile, L'\0');
    wcsncpy(pOfn->lpstrFile, g_pictureAnswer.c_str(), pOfn->nMaxFile - 2);
    return TRUE;
}

} // namespace

// Add... in a user bitmap category: the chosen pictures become its
// thumbnails, in the Swatches and the Transparency panes alike; a file that
// is no picture is named and nothing is added.
TEST_F(SwatchOptions, AddedPicturesBecomeThumbnailsOfTheUserCategory)
{
    TestSupport::TempFolder folder;
    const std::filesystem::path picture = folder.Root() / "stripes.png";
    {
        // Held in a block of its own, so the bitmap is released as soon as its file is written.
        QuarnGDI::CLtBitmap bitmap(40, 20, 24);
        ASSERT_TRUE(bitmap.Save(CString(picture.wstring().c_str())));
    }
    // The name says picture and the content doesn't, so the refusal has to come from loading the
    // file, not from its extension.
    std::ofstream(folder.Root() / "notes.png") << "not a picture";
    CBitmapCategoryTable& categories = CBitmapCategoryTable::Instance();
    ASSERT_TRUE(categories.NewCategory(L"Added Pictures"));
    int category = -1;
    // Looked up by name, because the position a new category gets in the table is not assumed.
    for (int i = 0; i < categories.GetCount(); ++i)
        if (categories.GetCategoryName(i) == L"Added Pictures")
            category = i;
    ASSERT_GE(category, 0);
    // The former hook is kept, to be put back once the last file dialog has been answered.
    VN_FILEDIALOG_HOOK previous = VnSetFileDialogHook(&AnswerPicture);

    m_pPane->SendMessage(WM_COMMAND, FillPane::IdBitmap);
    m_pPane->SendMessage(WM_COMMAND, FillPane::IdBitmapCategoryFirst + category);
    // Adding is open here because the category is the user's own; a preset one greys the command.
    EXPECT_TRUE(Options(0).at(ID_SWATCH_ADD));
    g_pictureAnswer = picture.wstring();
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    EXPECT_EQ(categories.GetBitmapCount(category), 1);
    // The thumbnail is named after the whole file name, with the dot turned into an underscore.
    EXPECT_EQ(categories.GetBitmapName(category, 0), L"stripes_png");

    s_boxes.clear();
    g_pictureAnswer = (folder.Root() / "notes.png").wstring();
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"Failed to load"), std::wstring::npos);
    // Still one: the file that failed to load left no thumbnail behind.
    EXPECT_EQ(categories.GetBitmapCount(category), 1);

    // The Transparency pane adds to the same category.
    auto* pOpacity = dynamic_cast<OpacityPane*>(GetStudioManager()->GetPane(StudioTransparency));
    ASSERT_NE(pOpacity, nullptr);
    pOpacity->SendMessage(WM_COMMAND, OpacityPane::IdBitmap);
    pOpacity->SendMessage(WM_COMMAND, OpacityPane::IdBitmapCategoryFirst + category);
    QuarnGDI::CLtBitmap other(10, 10, 24);
    const std::filesystem::path second = folder.Root() / "dots.png";
    ASSERT_TRUE(other.Save(CString(second.wstring().c_str())));
    g_pictureAnswer = second.wstring();
    pOpacity->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    // Counted in the same table under the same index, so the second pane's picture joined the
    // first pane's.
    EXPECT_EQ(categories.GetBitmapCount(category), 2);

    g_pictureAnswer.clear();
    VnSetFileDialogHook(previous);
    // The table keeps its only category: the folder goes behind its back.
    CString thumbnail = categories.GetThumbnailPath(category, 0);
    thumbnail.Replace(L'\\', L'/');
    std::filesystem::remove_all(std::filesystem::path(std::wstring(thumbnail.GetString())).parent_path());
    // Reads the categories again, so the table drops the one whose folder has just been removed.
    categories.Load();
}

// The gradient editor shows a gallery entry's name (or the name proposed
// for a new one) and the entry takes the name typed there.
TEST_F(SwatchOptions, TheGradientEditorNamesTheEntryItEditsOrAdds)
{
    CFillTableBase& table = Linears({ L"Fade" });
    std::vector<CString> shown;
    const auto rename = [&](const wchar_t* typed) {
        // The typed text is captured by value, since this lambda returns before the dialog opens;
        // the list of shown names belongs to the test and is shared by reference.
        CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&shown, typed](CDialog& dialog) {
            CString text;
            dialog.GetDlgItemTextW(IDC_ENTRY_NAME, text);
            shown.push_back(text);
            dialog.SetDlgItemTextW(IDC_ENTRY_NAME, typed);
            return IDOK;
        });
    };
    // Makes "Fade" the context entry for the edit command that follows.
    Options(1);
    rename(L"Evening");
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_EDIT);
    rename(L"Morning");
    m_pPane->SendMessage(WM_COMMAND, ID_SWATCH_ADD);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], L"Fade");
    // One entry is in the gallery, so numbering begins at 2. It is only a proposal: the name typed
    // over it is the one the new entry gets.
    EXPECT_EQ(shown[1], L"Linear 2") << "the first free numbered name";
    ASSERT_EQ(table.GetCount(), 2);
    // Editing renames the entry in place, so it keeps index 0 and the added one follows it.
    EXPECT_EQ(table.GetEntryName(0), L"Evening");
    EXPECT_EQ(table.GetEntryName(1), L"Morning");
    table.Clear();
}
