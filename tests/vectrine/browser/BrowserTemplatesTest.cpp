// The design browsers in the running program over template sets listed in
// the installation's registry: sets merged by version, hidden and empty
// categories left out of the tree, placeholders in paths, the samples' one
// album, an empty browser where nothing is installed, and the scratch
// browser's "My Templates" and custom page setup. OK opens an untitled copy.
#include "../app/AppTestSupport.h"

#include "app/VectrineApp.h"
#include "browser/BrowserTemplatesDlg.h"
#include "browser/VNTemplate.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <Vectrine/BrowserRes.h>
#include <Vectrine/TemplateBrowsersRes.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/PaperSizes.h>
#include <Common/Registry.h>
#include <TestSupport/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Drives the design browsers inside one running program that the whole suite shares. A test writes
// its own template sets and drawings to a temporary folder, lists them in the machine registry,
// and passes a browser to Run. Run installs an answer that is called while the dialog is modal: it
// waits for the album to fill, copies tree, album and hint into a Shown, and then lets the test
// press a button. The registry sections and the recorded message boxes are shared between tests,
// so SetUp empties them first.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;
// Texts of the message boxes raised since SetUp; a test that expects silence checks that this is
// empty.
std::vector<std::wstring> g_boxes;

// Answers with Cancel so that no box can stop the run. A null text is recorded as an empty string,
// because a std::wstring must not be built from null.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDCANCEL;
}

// The cast is needed because GetRegistry is used here through a const reference, while the tests
// set values and delete keys.
QCRegistry& Machine() { return const_cast<QCRegistry&>(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine)); }

std::string U8(const CString& text) { return VnWideToUtf8(text.GetString()); }

// The version becomes an attribute of the root element, which is what the merging of sets goes by.
// Nothing is escaped, so the body must already be well-formed XML.
std::string Set(const std::string& version, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<QuarnXML version=\"" + version + "\"><wizard_templates Name=\"S\">" + body
           + "</wizard_templates></QuarnXML>\n";
}

// The extra text goes into the start tag as it stands, directly after the closing quote of Name,
// so it has to begin with a space, as in " Visible=\"0\"".
std::string Template(const std::string& name, const std::string& file, const std::string& extra = "")
{
    return "<wizard_template Name=\"" + name + "\"" + extra + "><attribute Name=\"File\" Value=\"" + file
           + "\"/></wizard_template>";
}

// What a browser showed once its album was filled.
struct Shown {
    std::vector<std::string> tree;  // "parent/child" paths
    std::vector<std::string> album;  // item names
    // Runs parallel to album: paths[i] belongs to the item named album[i].
    std::vector<std::string> paths;
    std::string hint;
    // True only if the button exists, has the visible style and is enabled.
    bool customButton { false };
};

class BrowserTemplates : public ::testing::Test
{
protected:
    // The private registry is created and the message box hook set before the program starts, so
    // that startup already reads the one and has its boxes answered by the other.
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }
    static void TearDownTestSuite() { g_world.Remove(); }

    // Messages left over from the previous test are handled before the box list is cleared, so
    // that a late box is not counted against this test.
    void SetUp() override
    {
        PumpMessages(theApp);
        g_boxes.clear();
        for (LPCWSTR key : { L"Templates", L"Samples", L"Publication Types", L"Directories" })
            Machine().DeleteKey(key);
    }
    // The answer set by Run refers to Run's own local variables, so it must not outlive the test.
    void TearDown() override { CBrowserTemplatesDlg::SetAnswer({}); }

    // Creates the parent folders, so a name may hold subfolders. The stream is a temporary that
    // closes at the end of its statement, so the file is complete when its path is returned.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder.Native(name)).parent_path());
        std::ofstream(m_folder.Native(name), std::ios::binary) << bytes;
        return VnFromNativePath(m_folder.Native(name));
    }
    // Saves a new, empty document under the name and closes it again. The final pump handles what
    // closing left in the queue, so that later counts of open documents start from a settled
    // state.
    std::wstring Drawing(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder.Native(name)).parent_path());
        auto* pDoc = dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr));
        const std::wstring path = VnFromNativePath(m_folder.Native(name));
        EXPECT_TRUE(pDoc->OnSaveDocument(path.c_str()));
        pDoc->OnCloseDocument();
        PumpMessages(theApp);
        return path;
    }
    // The path is stored without a check that the file exists, which lets a test list a file that
    // is gone.
    void List(LPCWSTR section, LPCWSTR name, const std::wstring& path)
    {
        ASSERT_TRUE(Machine().Set(CString(section) + L"\\Files", name, CString(path.c_str())));
    }

    // Runs the browser; the answer sees it filled and gives the button.
    template <class Browser>
    Shown Run(Browser& browser, const std::function<int(CBrowserTemplatesDlg&)>& then = {})
    {
        Shown shown;
        CBrowserTemplatesDlg::SetAnswer([&](CBrowserTemplatesDlg& dialog) {
            // Both conditions count: the thread may have ended while its results still wait to be
            // taken over. A timeout of 20 seconds fails the test but still goes on to close the
            // dialog.
            EXPECT_TRUE(PumpUntil(theApp, [&] { return !dialog.IsThreadRunning() && !dialog.HasWaitingWork(); }, 20000));
            // A browser without a tree leaves this control without a window; Shown::tree then
            // stays empty.
            CTreeCtrl& tree = dialog.GetCategoryTree();
            if (tree.GetSafeHwnd() != nullptr)
                Walk(tree, tree.GetRootItem(), "", shown.tree);
            for (int i = 0; i < dialog.GetAlbum().GetCount(); ++i) {
                shown.album.push_back(U8(dialog.GetAlbum().GetItem(i)->GetName()));
                shown.paths.push_back(U8(dialog.GetAlbum().GetItem(i)->GetPath()));
            }
            CString hint;
            dialog.GetDlgItemText(IDC_BROWSER_HINT, hint);
            shown.hint = U8(hint);
            CWnd* pCustom = dialog.GetDlgItem(IDC_BROWSER_CLEAR_HISTORY);
            // The style bit is the button's own, so the result does not depend on whether its
            // parent windows are visible.
            shown.customButton = pCustom != nullptr && (pCustom->GetStyle() & WS_VISIBLE) && pCustom->IsWindowEnabled();
            // Without a further step the browser is cancelled. Steps that have already sent a
            // button's command return 0 instead of a button.
            return then ? then(dialog) : IDCANCEL;
        });
        browser.DoModal();
        return shown;
    }
    // Goes along the siblings in a loop and down into children by recursion, so a parent comes
    // before its children: "A" with a child "B" gives "A", then "A/B". A null item adds nothing,
    // which covers the empty tree.
    static void Walk(CTreeCtrl& tree, HTREEITEM hItem, const std::string& prefix, std::vector<std::string>& out)
    {
        for (; hItem != nullptr; hItem = tree.GetNextSiblingItem(hItem)) {
            const std::string path = prefix + U8(tree.GetItemText(hItem));
            out.push_back(path);
            Walk(tree, tree.GetChildItem(hItem), path + "/", out);
        }
    }
    // Keeps the template's own order, in which a newly opened document comes last; the tests take
    // back() as the one that OK opened.
    std::vector<CDocument*> Documents() const
    {
        std::vector<CDocument*> documents;
        for (POSITION pos = theApp.GetDocTemplate()->GetFirstDocPosition(); pos;)
            documents.push_back(theApp.GetDocTemplate()->GetNextDoc(pos));
        return documents;
    }

    TestSupport::TempFolder m_folder;
};

TEST_F(BrowserTemplates, PlaceholdersResolveToTheSectionsFolders)
{
    // The folder ends in a backslash because the value replaces the placeholder as it is:
    // "%ART%logo.vnd" becomes "C:\\art\\" followed by "logo.vnd".
    ASSERT_TRUE(Machine().Set(L"Templates\\FOLDERS", L"ART", CString(L"C:\\art\\")));
    // Names match without regard to case. An unknown name and a percent sign without its partner
    // leave the path as it was.
    const struct {
        const wchar_t* value;
        const wchar_t* resolved;
    } cases[] = {
        { L"%ART%logo.vnd", L"C:\\art\\logo.vnd" },
        { L"%art%logo.vnd", L"C:\\art\\logo.vnd" },
        { L"%NONE%logo.vnd", L"%NONE%logo.vnd" },
        { L"%ART logo.vnd", L"%ART logo.vnd" },
        { L"C:\\plain.vnd", L"C:\\plain.vnd" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBrowserTemplatesDlg::ResolvePath(L"Templates", c.value), CString(c.resolved)) << U8(c.value);
}

TEST_F(BrowserTemplates, SetsMergeByVersionAndTheTreeShowsVisibleCategoriesWithContent)
{
    // Two different files, so that the path of an album item tells which set it came from.
    const std::wstring a = Drawing("docs/a.vnd");
    const std::wstring b = Drawing("docs/b.vnd");
    ASSERT_TRUE(Machine().Set(L"Templates\\FOLDERS", L"DOCS", CString(VnFromNativePath(m_folder.Native("docs")).c_str()) + L"\\"));
    // The newer set is listed first; the older one is the base, so its
    // "Card" wins, while the category takes the newer label.
    List(L"Templates", L"new", Write("new.xml", Set("2.0", "<wizard_category Name=\"Cards\" Label=\"Newer\">"
                                                                + Template("Card", "%DOCS%b.vnd") + Template("Extra", "%DOCS%b.vnd")
                                                                + "</wizard_category>"
                                                                  "<wizard_category Name=\"Hidden\" Visible=\"0\">"
                                                                + Template("H", "%DOCS%a.vnd")
                                                                + "<wizard_category Name=\"Inner\">" + Template("I", "%DOCS%a.vnd")
                                                                + "</wizard_category></wizard_category>"
                                                                  "<wizard_category Name=\"Empty\"/>")));
    // "Card" is in both sets, here with a.vnd and in the newer one with b.vnd. "Secret" is marked
    // invisible and must not reach the album.
    List(L"Templates", L"old", Write("old.xml", Set("1.0", "<wizard_category Name=\"Cards\" Label=\"Older\">"
                                                                + Template("Card", "%DOCS%a.vnd")
                                                                + Template("Secret", "%DOCS%a.vnd", " Visible=\"0\"")
                                                                + "</wizard_category>")));
    List(L"Templates", L"gone", VnFromNativePath(m_folder.Native("gone.xml")));

    // Compared as a difference, since other documents may already be open.
    const size_t before = Documents().size();
    CBrowserTemplatesDlg browser(theApp.m_pMainWnd, L"Templates", true);
    const Shown shown = Run(browser, [](CBrowserTemplatesDlg& dialog) {
        dialog.GetAlbum().Select(0);
        // SendMessage returns only after the command has been handled, so OK has done its work
        // when the answer returns.
        dialog.SendMessage(WM_COMMAND, IDOK);
        return 0;
    });
    EXPECT_TRUE(g_boxes.empty()) << "a listed file that is gone says nothing";
    // "Hidden" takes "Inner" out with it, although "Inner" has a template and no mark of its own;
    // "Empty" has nothing to show.
    EXPECT_EQ(shown.tree, std::vector<std::string> { "Cards" });
    ASSERT_EQ(shown.album, (std::vector<std::string> { "Card", "Extra" }));
    EXPECT_EQ(shown.paths[0], U8(CString(a.c_str()))) << "the older set's template stays";
    EXPECT_EQ(shown.paths[1], U8(CString(b.c_str())));
    // The prompt uses the category's label, taken from version 2.0, while the tree shows its name,
    // "Cards".
    EXPECT_EQ(browser.GetMissingFilePrompt(), L"Newer");
    // OK opened an untitled copy of the template.
    ASSERT_EQ(Documents().size(), before + 1);
    auto* pOpened = static_cast<CVectrineDoc*>(Documents().back());
    EXPECT_TRUE(pOpened->GetPathName().IsEmpty());
    pOpened->OnCloseDocument();
    PumpMessages(theApp);
}

TEST_F(BrowserTemplates, SamplesShowTheFirstCategoryWithoutATreeAndNothingInstalledSaysSo)
{
    const std::wstring a = Drawing("samples/a.vnd");
    // Both samples point to the same drawing, so only their names show that the second category
    // was left out.
    List(L"Samples", L"set", Write("samples.xml", Set("1.0", "<wizard_category Name=\"First\">"
                                                                 + Template("One", U8(CString(a.c_str())))
                                                                 + "</wizard_category><wizard_category Name=\"Second\">"
                                                                 + Template("Two", U8(CString(a.c_str()))) + "</wizard_category>")));
    CBrowserTemplatesDlg samples(theApp.m_pMainWnd, L"Samples", false);
    const Shown shown = Run(samples);
    EXPECT_TRUE(shown.tree.empty());
    EXPECT_EQ(shown.album, std::vector<std::string> { "One" });

    // Only the Samples section was filled above, so for this browser nothing is installed.
    CBrowserTemplatesDlg none(theApp.m_pMainWnd, L"Templates", true);
    const Shown empty = Run(none);
    EXPECT_TRUE(empty.tree.empty());
    EXPECT_TRUE(empty.album.empty());
    EXPECT_EQ(empty.hint, U8(CString(MAKEINTRESOURCE(IDS_TEMPLATES_NONE))));
}

TEST_F(BrowserTemplates, TheScratchBrowserListsTheUsersTemplatesFirstAndOffersACustomPageSetup)
{
    CString user;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserFolderName(CString(MAKEINTRESOURCE(IDS_MY_TEMPLATES_FOLDER)), user, TRUE));
    const std::string mine = VnToNativePath(user.GetString());
    std::filesystem::create_directories(mine + "/sub");
    const std::wstring own = Drawing("own/Letter Head.vnd");
    std::filesystem::copy_file(VnToNativePath(own), mine + "/Letter Head.vnd", std::filesystem::copy_options::overwrite_existing);
    // Neither the text file nor the drawing in the subfolder may appear, so the album below holds
    // "Letter Head" alone.
    std::ofstream(mine + "/notes.txt") << "not a drawing";
    std::ofstream(mine + "/sub/inside.vnd") << "in a subfolder";
    const std::wstring page = Drawing("types/A4.vnd");
    List(L"Publication Types", L"types", Write("types.xml", Set("1.0", "<wizard_category Name=\"Paper\">"
                                                                          + Template("A4", U8(CString(page.c_str())))
                                                                          + "</wizard_category>")));

    CBrowserScratchDlg scratch(theApp.m_pMainWnd, L"Publication Types");
    const Shown shown = Run(scratch, [](CBrowserTemplatesDlg& dialog) {
        // In the scratch browser this control is the one for a custom page setup, as
        // IsCustomPageSetup confirms afterwards.
        dialog.SendMessage(WM_COMMAND, IDC_BROWSER_CLEAR_HISTORY);
        return 0;
    });
    EXPECT_EQ(shown.tree, (std::vector<std::string> { "My Templates", "Paper" }));
    EXPECT_EQ(shown.album, std::vector<std::string> { "Letter Head" }) << "the first category is selected";
    EXPECT_TRUE(shown.customButton);
    EXPECT_TRUE(scratch.IsCustomPageSetup());
    // SetUp resets only the registry. Templates left here would bring "My Templates" into the tree
    // of a later scratch browser, where the next test expects "Blank Pages" alone.
    std::filesystem::remove_all(mine);
}

// The page types the build writes: every default paper a blank drawing of
// that paper, listed in the installation's file; choosing one opens an
// untitled drawing of its sheet.
TEST_F(BrowserTemplates, TheInstalledPageTypesOpenAsUntitledDrawingsOfTheirPaper)
{
    // Goes two levels up from the running program: for /build/bin/test this is
    // /build/share/vectrine/PageTypes.
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "vectrine" / "PageTypes";
    ASSERT_TRUE(std::filesystem::exists(folder / "PageTypes.xml"));
    const CString win(VnFromNativePath(folder.string()).c_str());
    List(L"Publication Types", L"Blank Pages", VnFromNativePath((folder / "PageTypes.xml").string()));
    ASSERT_TRUE(Machine().Set(L"Publication Types\\FOLDERS", L"PAGETYPES", win + L"\\"));
    // The reference for the installed files: one album item is expected for each default paper.
    QCPaperSizes papers;
    papers.LoadDefaults();

    const size_t before = Documents().size();
    CBrowserScratchDlg scratch(theApp.m_pMainWnd, L"Publication Types");
    const Shown shown = Run(scratch, [](CBrowserTemplatesDlg& dialog) {
        // A5 is looked up by name, so the test does not depend on the order of the album.
        for (int i = 0; i < dialog.GetAlbum().GetCount(); ++i)
            if (dialog.GetAlbum().GetItem(i)->GetName() == L"A5")
                dialog.GetAlbum().Select(i);
        dialog.SendMessage(WM_COMMAND, IDOK);
        return 0;
    });
    EXPECT_EQ(shown.tree, std::vector<std::string> { "Blank Pages" });
    EXPECT_EQ(shown.album.size(), size_t(papers.GetCount()));
    for (const std::string& path : shown.paths)
        EXPECT_TRUE(std::filesystem::exists(VnToNativePath(VnUtf8ToWide(path)))) << path;
    ASSERT_EQ(Documents().size(), before + 1);
    auto* pOpened = static_cast<CVectrineDoc*>(Documents().back());
    EXPECT_TRUE(pOpened->GetPathName().IsEmpty());
    // The sheet is expected upright whichever way the paper is stored: a paper of 200 by 100 would
    // have to give a sheet of 100 by 200.
    const CSize a5 = papers.GetAt(papers.FindName(L"A5")).AsCSize();
    EXPECT_EQ(pOpened->GetDocModel().GetDocSheetSize(), CSize(std::min(a5.cx, a5.cy), std::max(a5.cx, a5.cy)));
    pOpened->OnCloseDocument();
    PumpMessages(theApp);
}

} // namespace
