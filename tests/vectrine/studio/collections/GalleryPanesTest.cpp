// The Gallery and Effects panes in the running program: categories read from
// their folders and remembered, designs added from the view's selection,
// saved and read back, renamed and deleted; hostile or taken names and
// failed saves that leave every file as it was; the styles of a category
// applied, added from an object's effects and managed.
#include "../../commands/RunningProgram.h"

#include "Vectrine/ColourPanesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/ObjectDialogsRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "model/effects/DoFX.h"
#include "model/settings/Preferences.h"
#include "model/tables/gallery/InstantEffect.h"
#include "model/tables/gallery/InstantEffectsTable.h"
#include "studio/GalleryDropFlag.h"
#include "studio/frame/StudioManager.h"
#include "studio/panes/GalleryDropTarget.h"
#include "studio/panes/GalleryGridCell.h"
#include "studio/panes/GalleryPane.h"
#include "studio/panes/StylesPane.h"
#include "view/VnOleDropTarget.h"

#include <Raster/LayerEffects.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <user/Window.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Drives the gallery and styles panes of a running program through their commands, trees and
// grids, then checks the result against the files on disk. A built-in gallery folder is made and
// named in the registry text during static initialisation, because the program reads its folders
// when it starts. The fixture fetches both panes from the studio manager and gives them the test's
// document and view. Dialogs are answered by lambdas set beforehand, and message boxes by a hook
// that records their text in s_boxes and replies from s_answer. A test therefore sets the answer
// first, sends the command, then looks at the boxes, the pane and the files. The user's folder is
// real, so tests put back or remove what they change there.
CVectrineApp theApp;

namespace fs = std::filesystem;

namespace {

// The built-in gallery the installation names: made before the program starts.
const fs::path kBuiltin = fs::temp_directory_path() / ("vn-gallery-builtin-" + std::to_string(::getpid()));

// The machine's registry names it before the program starts; the folder
// goes when the test program ends.
struct BuiltinFolder : RunningProgram {
    // Returns a value only so that it can initialise g_builtin. Deriving from RunningProgram is
    // what brings s_machineRegistryExtra into scope here.
    static bool Name()
    {
        fs::create_directories(kBuiltin / "Shapes");
        // The program sees Windows paths, so the Unix path gets a drive in front; PathOf takes the
        // same drive off again.
        std::string value = "C:" + kBuiltin.string();
        // Registry text escapes a backslash by doubling it, so one slash becomes two backslashes:
        // C:/tmp/x ends up as C:\\tmp\\x in the text. The step of 2 moves past the pair just
        // written.
        for (size_t at = 0; (at = value.find('/', at)) != std::string::npos; at += 2)
            value.replace(at, 1, "\\\\");
        s_machineRegistryExtra =
            "[Software\\Quarn\\Vectrine\\8.0\\Directories]\n\"PORTFOLIO\"=sz:\"" + value + "\"\n";
        // Registered after kBuiltin was constructed, so it runs before kBuiltin is destroyed and
        // can still read the path. The error_code form keeps a failed removal from throwing during
        // exit.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(kBuiltin, ignored);
        });
        return true;
    }
};
// Must stay below kBuiltin: globals of one source file are initialised in the order they are
// written, and Name uses the path.
const bool g_builtin = BuiltinFolder::Name();

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns the program's path into one std::filesystem can use: C:\tmp\a.vnd becomes /tmp/a.vnd. A
// path without a drive only has its slashes turned.
fs::path PathOf(const CString& path)
{
    CString unix = path;
    unix.Replace(L'\\', L'/');
    // The length is tested first so that the second character is read only when there is one.
    if (unix.GetLength() > 1 && unix[1] == L':')
        unix = unix.Mid(2);
    return fs::path(std::wstring(static_cast<LPCWSTR>(unix)));
}

} // namespace

// Fixture with both panes shown at a fixed size and the message boxes under the test's control.
// ASSERT in its helpers leaves only the helper, not the test that called it.
class GalleryPanes : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_PORTFOLIO_NAME, IDD_ADD_INSTANT_EFFECT }; }

    void Prepare() override
    {
        // s_answer is static and keeps the last test's value, which may be IDNO or IDCANCEL, so it
        // starts afresh here.
        s_answer = IDOK;
        VnSetMessageBoxHook(&Answer);
        CStudioManager* pStudio = GetStudioManager();
        ASSERT_NE(pStudio, nullptr);
        // The cast gives null both for a pane that is absent and for one of another type; the
        // asserts below stop the setup in either case.
        gallery = dynamic_cast<GalleryPane*>(pStudio->GetPane(StudioGallery));
        styles = dynamic_cast<StylesPane*>(pStudio->GetPane(StudioEffects));
        ASSERT_NE(gallery, nullptr);
        ASSERT_NE(styles, nullptr);
        for (VNDockPane* pPane : { static_cast<VNDockPane*>(gallery), static_cast<VNDockPane*>(styles) }) {
            pPane->SetVisible(true, true, true);
            pPane->SetActiveView(doc, view);
            pPane->SetWindowPos(nullptr, 0, 0, 250, 320, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        }
        ASSERT_NE(gallery->GetSafeHwnd(), nullptr);
        // Two tests switch some of these questions off, so all three are turned on again before a
        // test begins.
        CPreferences::Files().SetPortfolioPromptForNames(TRUE);
        CPreferences::Files().SetPortfolioConfirmCategoryDelete(TRUE);
        CPreferences::Files().SetPortfolioConfirmDesignDelete(TRUE);
    }

    void TearDown() override
    {
        // Goes back before the base class tears down, so a box raised while the program closes no
        // longer depends on s_answer.
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }

    // Records the text, null as empty, before it answers, so a test can count and read the boxes
    // afterwards. IDOK stands for agreement: a Yes/No box has no OK button and gets IDYES instead.
    // Other answers, such as IDNO or IDCANCEL, are returned as they are.
    static int Answer(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        // The low four bits hold the button set and the icon lies above them: MB_YESNO with a
        // question icon is 0x24, and 0x24 & 0xF is 4, MB_YESNO.
        if (s_answer == IDOK && (type & 0xF) == MB_YESNO)
            return IDYES;
        return s_answer;
    }

    // The naming dialog takes the text and OK.
    static void Name(UINT dialogId, const CString& text, UINT edit)
    {
        // The text and the control id are captured by value because the lambda runs later, when
        // the command opens the dialog and this call has long returned.
        CAnsweredDialog::SetAnswer(dialogId, [text, edit](CDialog& dialog) {
            dialog.SetDlgItemTextW(static_cast<int>(edit), text);
            return IDOK;
        });
    }

    // The naming dialog refuses the text (and says so); then Cancel.
    static void NameRefused(UINT dialogId, const CString& text, UINT edit)
    {
        CAnsweredDialog::SetAnswer(dialogId, [text, edit](CDialog& dialog) {
            dialog.SetDlgItemTextW(static_cast<int>(edit), text);
            // OK is sent to the dialog itself so that its own check of the name runs. SendMessage
            // returns after that check, so the refusal is already in s_boxes when Cancel closes
            // the dialog.
            dialog.SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
    }

    // parent_path drops the last component. For a path that ends in a separator that is only the
    // separator: /a/b/ gives /a/b.
    fs::path UserRoot() const { return PathOf(gallery->GetUserRoot()).parent_path(); }

    // The view's selection dropped on the gallery as the view's own drag.
    void DropSelection()
    {
        // The own drag has to be set before the target is asked, since without it the target
        // offers no copy. OnDrop gets a null data object, so the design can come only from the
        // view's selection. The copy effect is expected in the failing drops too: a read-only or
        // unwritable category is refused at the drop, not while hovering.
        view->GetOleDropTarget()->SetOwnDrag(CVnOleDropTarget::DragOutline, CPoint(0, 0));
        CGalleryDropTarget target(gallery);
        EXPECT_EQ(target.GetDropEffect(), DROPEFFECT_COPY);
        target.OnDrop(gallery, nullptr, DROPEFFECT_COPY, CPoint(0, 0));
        view->GetOleDropTarget()->ClearOwnDrag();
    }

    void SelectCategory(HTREEITEM item)
    {
        gallery->GetTree().SelectItem(item);
        // Called directly so that the category and its grid follow the new selection whether or
        // not the tree notifies the pane. Tests that only need a selected item for a menu state or
        // command use SelectItem alone.
        gallery->OnCategoryChanged();
    }

    // The pane in front of its shed, drawn into a picture.
    void SavePicture(VNDockPane& window, const char* name)
    {
        window.SetVisible(true, true, true);
        Frame()->RecalcLayout();
        PumpMessages(theApp);
        // Sized again after the layout, which may have given the docked pane another size.
        window.SetWindowPos(nullptr, 0, 0, 250, 320, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        PumpMessages(theApp);
        ASSERT_TRUE(window.IsWindowVisible());
        // RDW_UPDATENOW paints at once, children included, so the grab below does not catch a
        // stale or empty pane.
        window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        QApplication::processEvents();
        QWidget* pWidget = vn::user::WidgetOf(window.GetSafeHwnd());
        ASSERT_NE(pWidget, nullptr);
        fs::create_directories(VN_TEST_OUTPUT);
        const std::string path = (fs::path(VN_TEST_OUTPUT) / name).string();
        EXPECT_TRUE(pWidget->grab().toImage().save(QString::fromStdString(path))) << path;
    }

    // Static because the message box hook is a plain function without a fixture object.
    inline static int s_answer = IDOK;
    GalleryPane* gallery { nullptr };
    StylesPane* styles { nullptr };
};

TEST_F(GalleryPanes, TheTreeListsBothFoldersAndComesBackToItsPlace)
{
    // The default category made at construction is the root, not also a child.
    ASSERT_TRUE(fs::exists(UserRoot() / "My Designs.vnd"));
    CTreeCtrl& tree = gallery->GetTree().GetTreeCtrl();
    EXPECT_EQ(tree.GetItemText(gallery->GetMyDesignsRoot()), L"My Designs");
    EXPECT_EQ(gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"My Designs"), nullptr);
    EXPECT_NE(gallery->FindChildItem(gallery->GetGalleryRoot(), L"Shapes"), nullptr);
    // Made after the tree was first filled, so the Red case below passes only if ShowLocation
    // finds folders added since.
    fs::create_directories(UserRoot() / "Logos" / "Red");

    struct Case
    {
        const wchar_t* stored;
        const wchar_t* selected;
    };
    // The leading digit picks the root, 1 for the user's designs and 0 for the built-in gallery,
    // and the names after it lead down the tree. When a step is missing, as with Logos\Gone, the
    // selection goes to the gallery root and does not stop at Logos. An empty location ends there
    // too.
    const Case cases[] = {
        { L"1\\", L"My Designs" },
        { L"1\\Logos\\Red\\", L"Red" },
        { L"0\\Shapes\\", L"Shapes" },
        { L"1\\Logos\\Gone\\", L"Vectrine Gallery" },
        { L"", L"Vectrine Gallery" },
    };
    for (const Case& c : cases) {
        gallery->ShowLocation(c.stored);
        HTREEITEM selected = gallery->GetTree().GetSelectedItem();
        ASSERT_NE(selected, nullptr) << c.stored;
        EXPECT_EQ(gallery->GetTree().GetTreeCtrl().GetItemText(selected), c.selected) << c.stored;
    }
    // Editing is for the user's items other than the root.
    gallery->FillCategoryTree(false);
    // Looked up after the refill, because item handles from before it belong to the old tree
    // contents.
    HTREEITEM logos = gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"Logos");
    ASSERT_NE(logos, nullptr);
    gallery->GetTree().SelectItem(logos);
    // Zero is MF_ENABLED with no other flag: the command is available and unchecked.
    EXPECT_EQ(gallery->GetMenuState(ID_GALLERY_RENAME_CATEGORY), 0u);
    gallery->GetTree().SelectItem(gallery->GetMyDesignsRoot());
    EXPECT_EQ(gallery->GetMenuState(ID_GALLERY_DELETE_CATEGORY_OR_FOLDER), UINT(MF_GRAYED));
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetGalleryRoot(), L"Shapes"));
    EXPECT_EQ(gallery->GetMenuState(ID_GALLERY_DELETE_CATEGORY_OR_FOLDER), UINT(MF_GRAYED));
    EXPECT_FALSE(gallery->CanAcceptDrop()) << "nothing is dropped into the built-in gallery";
    // The category commands test makes a Logos folder of its own, so this one must not stay
    // behind.
    fs::remove_all(UserRoot() / "Logos");
}

TEST_F(GalleryPanes, ADroppedSelectionBecomesADesignThatIsSavedAndReadBack)
{
    SelectCategory(gallery->GetMyDesignsRoot());
    ASSERT_NE(gallery->GetCategory(), nullptr);
    // The category may already hold designs, so counts are relative. The new design goes last,
    // which makes its index equal to this count.
    const int before = gallery->GetGrid().GetCount();
    CPolyCurveDo* pSquare = Place(CRect(0, 0, 72000, 72000), RGB(200, 40, 40));
    CPolyCurveDo* pBar = Place(CRect(36000, 54000, 144000, 72000), RGB(40, 160, 60));
    Select({ pSquare, pBar });
    Name(IDD_PORTFOLIO_NAME, L"Red and green", IDC_PORTFOLIO_NAME);
    DropSelection();
    ASSERT_EQ(gallery->GetGrid().GetCount(), before + 1);
    EXPECT_TRUE(TakeGalleryDropFlag()) << "the view's drag learns that its copy went to the gallery";
    EXPECT_EQ(doc->GetSpread(0)->GetLayer(0)->GetCount(), 2) << "the drawing keeps its objects";

    // Read back: one layer per design, named, with copies of the objects.
    const CString path = gallery->GetCategoryPath();
    // Going to another category and back makes the grid come from the saved file instead of what
    // the drop left in memory.
    SelectCategory(gallery->GetGalleryRoot());
    SelectCategory(gallery->GetMyDesignsRoot());
    ASSERT_EQ(gallery->GetGrid().GetCount(), before + 1);
    auto* pCell = dynamic_cast<CGalleryGridCell*>(gallery->GetGrid().GetCell(before));
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pCell->GetLayer()->GetName(), L"Red and green");
    EXPECT_EQ(pCell->GetLayer()->GetCount(), 2);
    pCell->UpdateThumbnail(CSize(80, 40));
    ASSERT_NE(pCell->GetThumbnail(), nullptr);
    EXPECT_EQ(pCell->GetThumbnail()->Width(), 80);
    // A compound file others open (the system's Python, which has olefile),
    // with the document's own streams.
    const std::string command = "/usr/bin/python3 -c 'import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
                                "sys.exit(0 if f.listdir() else 1)' '" + PathOf(path).string() + "'";
    // Opening fails with a nonzero exit if the file is not a compound file, and an empty listing
    // exits with 1. The single quotes keep the space in the file name from splitting the argument.
    EXPECT_EQ(std::system(command.c_str()), 0);
    gallery->SendMessage(WM_COMMAND, ID_SWATCH_LARGE);
    SavePicture(*gallery, "gallery-pane-large-swatches.png");
    gallery->SendMessage(WM_COMMAND, ID_SWATCH_LIST);
    SavePicture(*gallery, "gallery-pane-list.png");
    gallery->SendMessage(WM_COMMAND, ID_SWATCH_SMALL);

    // Renamed, then deleted after its question; each change saved.
    gallery->SetContextIndex(before);
    Name(IDD_PORTFOLIO_NAME, L"Flag", IDC_PORTFOLIO_NAME);
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_RENAME_DESIGN);
    SelectCategory(gallery->GetMyDesignsRoot());
    EXPECT_EQ(dynamic_cast<CGalleryGridCell*>(gallery->GetGrid().GetCell(before))->GetLayer()->GetName(), L"Flag");
    // Set again because selecting the category has refilled the grid. After the No below it is not
    // set a second time, so a declined deletion must leave it alone.
    gallery->SetContextIndex(before);
    s_answer = IDNO;
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_DELETE_DESIGN);
    EXPECT_EQ(gallery->GetGrid().GetCount(), before + 1) << "No keeps the design";
    s_answer = IDOK;
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_DELETE_DESIGN);
    EXPECT_EQ(gallery->GetGrid().GetCount(), before);
    SelectCategory(gallery->GetMyDesignsRoot());
    EXPECT_EQ(gallery->GetGrid().GetCount(), before);
}

TEST_F(GalleryPanes, RefusedAndFailedAdditionsLeaveTheCategoryFileAsItWas)
{
    SelectCategory(gallery->GetMyDesignsRoot());
    const fs::path file = PathOf(gallery->GetCategoryPath());
    const std::string bytes = Bytes(file);
    const int cells = gallery->GetGrid().GetCount();
    Select({ Place(CRect(0, 0, 72000, 72000)) });
    // With the prompt off no naming dialog comes up, so the boxes counted below can only come from
    // the addition itself.
    CPreferences::Files().SetPortfolioPromptForNames(FALSE);

    // A read-only category: message 72.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    s_boxes.clear();
    DropSelection();
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"file is busy"), std::wstring::npos);
    // Writable again before the next step, so that the failure there comes from the missing folder
    // and not from the permissions.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

    // A save that cannot be written (its folder is gone for the moment): said,
    // and the file and the grid stay.
    const fs::path moved = UserRoot().parent_path() / "PORTFOLIO-away";
    fs::rename(UserRoot(), moved);
    // A plain file in the folder's place also defeats a save that would create the missing folder
    // again.
    std::ofstream(UserRoot()) << "not a folder";
    s_boxes.clear();
    DropSelection();
    // Everything is put back before the first assertion, so a failing ASSERT cannot leave the
    // user's folder moved away. The file must go first, since a folder cannot be renamed onto a
    // plain file.
    fs::remove(UserRoot());
    fs::rename(moved, UserRoot());
    ASSERT_FALSE(s_boxes.empty());
    // Looks at the last box, as the failed save may raise more than one on the way.
    EXPECT_NE(s_boxes.back().find(L"could not be saved"), std::wstring::npos);
    EXPECT_EQ(gallery->GetGrid().GetCount(), cells);
    EXPECT_EQ(Bytes(file), bytes);

    // No category to add to.
    SelectCategory(gallery->GetGalleryRoot());
    s_boxes.clear();
    CGalleryDropTarget target(gallery);
    view->GetOleDropTarget()->SetOwnDrag(CVnOleDropTarget::DragOutline, CPoint(0, 0));
    EXPECT_EQ(target.GetDropEffect(), DROPEFFECT_NONE) << "a built-in category takes no drop";
    view->GetOleDropTarget()->ClearOwnDrag();
    EXPECT_EQ(target.GetDropEffect(), DROPEFFECT_NONE) << "data from elsewhere gets no copy cursor";
    EXPECT_EQ(Bytes(file), bytes);
}

TEST_F(GalleryPanes, CategoryCommandsKeepInsideTheUsersFolder)
{
    const fs::path user = UserRoot();
    gallery->GetTree().SelectItem(gallery->GetMyDesignsRoot());
    // Proposed names count up past the files there.
    std::wstring proposed;
    // Reads the name the dialog proposes and accepts it unchanged. It holds proposed by reference,
    // so it must not outlive this test; the call to Name further down replaces it.
    CAnsweredDialog::SetAnswer(IDD_PORTFOLIO_NAME, [&](CDialog& dialog) {
        CString text;
        dialog.GetDlgItemTextW(IDC_PORTFOLIO_NAME, text);
        proposed = static_cast<LPCWSTR>(text);
        return IDOK;
    });
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_ADD_CATEGORY);
    EXPECT_EQ(proposed, L"My Designs 1");
    EXPECT_TRUE(fs::exists(user / "My Designs 1.vnd"));
    gallery->GetTree().SelectItem(gallery->GetMyDesignsRoot());
    // The same scripted answer serves again. My Designs.vnd and My Designs 1.vnd are now there, so
    // the next proposal is 2.
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_ADD_CATEGORY);
    EXPECT_EQ(proposed, L"My Designs 2");

    // Under the built-in gallery, a new folder goes to the user's.
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetGalleryRoot(), L"Shapes"));
    Name(IDD_PORTFOLIO_NAME, L"Logos", IDC_PORTFOLIO_NAME);
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_ADD_FOLDER);
    ASSERT_TRUE(fs::is_directory(user / "Logos"));
    EXPECT_FALSE(fs::exists(kBuiltin / "Logos"));

    // Renames never replace what is there.
    gallery->FillCategoryTree(false);
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"Logos"));
    // Made after the tree was filled, so only the disk knows of it. It is empty on purpose: a
    // POSIX rename quietly replaces an empty directory, so the pane has to refuse by itself. Here
    // the dialog accepts the name and the rename step reports the failure.
    fs::create_directories(user / "Taken");
    s_boxes.clear();
    Name(IDD_PORTFOLIO_NAME, L"Taken", IDC_PORTFOLIO_NAME);
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_RENAME_CATEGORY);
    EXPECT_TRUE(fs::is_directory(user / "Logos"));
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_NE(s_boxes[0].find(L"Could not rename"), std::wstring::npos);
    const std::string second = Bytes(user / "My Designs 2.vnd");
    gallery->FillCategoryTree(false);
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"My Designs 1"));
    s_boxes.clear();
    // For a category file the refusal comes earlier, in the dialog, so the answer has to end with
    // Cancel.
    NameRefused(IDD_PORTFOLIO_NAME, L"My Designs 2", IDC_PORTFOLIO_NAME);
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_RENAME_CATEGORY);
    EXPECT_EQ(s_boxes.size(), 1u) << "the naming dialog refuses a category that is there";
    EXPECT_TRUE(fs::exists(user / "My Designs 1.vnd"));
    EXPECT_EQ(Bytes(user / "My Designs 2.vnd"), second);

    // A folder with contents is asked about even with the question off; a
    // link inside it to a folder outside is removed, not followed.
    const fs::path outside = user.parent_path() / "outside-the-portfolio";
    // Lies beside the user's folder, not in it, so its file survives only if the deletion does not
    // go through the link.
    fs::create_directories(outside);
    std::ofstream(outside / "keep") << "x";
    fs::create_directory_symlink(outside, user / "Logos" / "link");
    std::ofstream(user / "Logos" / "Inner.vnd") << "x";
    CPreferences::Files().SetPortfolioConfirmCategoryDelete(FALSE);
    gallery->FillCategoryTree(false);
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"Logos"));
    // Cancel first: the single box shows that the question was asked although the preference is
    // off, and that its answer counts.
    s_answer = IDCANCEL;
    s_boxes.clear();
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_DELETE_CATEGORY_OR_FOLDER);
    EXPECT_EQ(s_boxes.size(), 1u);
    EXPECT_TRUE(fs::is_directory(user / "Logos")) << "Cancel keeps it";
    s_answer = IDOK;
    gallery->GetTree().SelectItem(gallery->FindChildItem(gallery->GetMyDesignsRoot(), L"Logos"));
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_DELETE_CATEGORY_OR_FOLDER);
    EXPECT_FALSE(fs::exists(user / "Logos"));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_TRUE(fs::exists(user / "My Designs.vnd"));
    // The roots themselves are never deleted.
    gallery->GetTree().SelectItem(gallery->GetMyDesignsRoot());
    // s_answer is still IDOK and the question is off, so only the pane's own rule for roots can
    // keep the file.
    gallery->SendMessage(WM_COMMAND, ID_GALLERY_DELETE_CATEGORY_OR_FOLDER);
    EXPECT_TRUE(fs::exists(user / "My Designs.vnd"));
    for (const char* name : { "My Designs 1.vnd", "My Designs 2.vnd", "Taken" })
        fs::remove_all(user / name);
    fs::remove_all(outside);
}

TEST_F(GalleryPanes, StylesAreAddedFromAnObjectAppliedAndManaged)
{
    // No category yet: said, nothing made.
    styles->RefillTree(true);
    CPolyCurveDo* pSquare = Place(CRect(0, 0, 72000, 72000));
    Select({ pSquare });
    {
        CDoFX effects(pSquare);
        Raster::CLayerEffects layerEffects;
        ASSERT_NE(layerEffects.GetEffect(0), nullptr);
        // One enabled effect gives the square something to add, which the command's enabled state
        // below relies on.
        layerEffects.GetEffect(0)->SetEnabled(true);
        effects.SetEffects(layerEffects);
        pSquare->SetEffects(&effects);
    }
    ASSERT_TRUE(Enabled(ID_ADD_EFFECT_TO_GALLERY));
    // The effects folder may already hold a category; the refusal can be tested only when no table
    // is loaded.
    if (styles->GetTable() == nullptr) {
        s_boxes.clear();
        Command(ID_ADD_EFFECT_TO_GALLERY);
        EXPECT_EQ(s_boxes.size(), 1u);
    }
    // A category, then the style added to it.
    Name(IDD_PORTFOLIO_NAME, L"Glows", IDC_PORTFOLIO_NAME);
    styles->SendMessage(WM_COMMAND, ID_STYLES_ADD_CATEGORY);
    ASSERT_NE(styles->GetTable(), nullptr);
    const int count = styles->GetTable()->GetCount();
    // OK without touching the fields, so the style gets the name the dialog proposes, the Effect
    // checked below.
    CAnsweredDialog::SetAnswer(IDD_ADD_INSTANT_EFFECT, [](CDialog&) { return IDOK; });
    Command(ID_ADD_EFFECT_TO_GALLERY);
    ASSERT_EQ(styles->GetTable()->GetCount(), count + 1);
    EXPECT_EQ(styles->GetTable()->GetAt(count)->GetName(), L"Effect");
    // The grid has one cell more than the table. From an empty category, count is 0, the table
    // then holds 1 style and the grid 2 cells.
    EXPECT_EQ(styles->GetGrid().GetCount(), count + 2) << "None, then the styles";
    SavePicture(*styles, "effects-pane-with-a-style.png");

    // The same name again is refused: the file keeps its style.
    s_boxes.clear();
    Name(IDD_PORTFOLIO_NAME, L"Glows", IDC_PORTFOLIO_NAME);
    styles->SendMessage(WM_COMMAND, ID_STYLES_ADD_CATEGORY);
    EXPECT_EQ(s_boxes.size(), 1u) << "the pane refuses a category file that is there";
    // Reads the categories again, so the count below shows what the file holds and not what the
    // pane remembered.
    styles->RefillTree(true);
    ASSERT_NE(styles->GetTable(), nullptr);
    EXPECT_EQ(styles->GetTable()->GetCount(), count + 1);

    // None removes the effects; the style puts them back, each one step.
    NMHDR* pNone = nullptr;
    // Imitates the notification the grid sends for a click. The header is the first part of
    // NMGRID, so its address leads the pane to the item as well. SendMessage returns after the
    // handling, so a local structure is enough.
    QuarnUiGdi::NMGRID click {};
    click.hdr = { styles->GetGrid().GetSafeHwnd(), IDC_STYLES_GRID, QuarnUiGdi::CGridCtrl::Clicked };
    click.item = 0;
    pNone = &click.hdr;
    styles->SendMessage(WM_NOTIFY, IDC_STYLES_GRID, reinterpret_cast<LPARAM>(pNone));
    EXPECT_FALSE(pSquare->HasLayerEffects());
    // The last cell is the style just added, since new styles go to the end of the table.
    click.item = styles->GetGrid().GetCount() - 1;
    styles->SendMessage(WM_NOTIFY, IDC_STYLES_GRID, reinterpret_cast<LPARAM>(&click.hdr));
    EXPECT_TRUE(pSquare->HasLayerEffects());

    // The category goes after its question; the tree is read again.
    styles->GetTree().SelectItem(styles->FindItemByText(L"Glows"));
    // s_answer has been IDOK since Prepare, so the question is agreed to. This also clears Glows
    // away for the next run.
    styles->SendMessage(WM_COMMAND, ID_STYLES_DELETE_CATEGORY);
    EXPECT_EQ(styles->FindItemByText(L"Glows"), nullptr);
}
