// The start-up wizard in the running program: its picture buttons where the
// background expects them, each choice with its browser completed or
// cancelled (the browsers answered by the test), the tips for templates and
// samples that are not installed, the next-time switch, a second click while
// a browser opens, the hidden buttons, and the New commands that show it.
#include "../app/AppTestSupport.h"
#include "app/VectrineApp.h"
#include "browser/StartupWizard.h"
#include "browser/BrowserTemplatesDlg.h"

#include <QuarnUiGdi/PageSetupDialog.h>
#include <Vectrine/BrowserRes.h>
#include "browser/VNTemplate.h"
#include "model/settings/Preferences.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/StartupWizardRes.h>
#include <Vectrine/ViewRes.h>

#include <Common/AppRegistry.h>
#include <Common/Registry.h>
#include <TestSupport/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Runs StartupWizard as a modal dialog inside a started CVectrineApp. CScriptedWizard posts itself
// kRunScript once its controls are ready, so the test's script runs within DoModal; a click that
// opens a browser arrives in RunBrowser, which notes the choice and lets the test's lambda answer.
// Registry keys under Machine decide whether templates and samples count as installed, while
// message boxes and tips are collected in g_boxes and m_tips. The application is started once for
// the suite, so SetUp puts the preference, the keys and the collected texts back before each test.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;
// The texts of the message boxes in the order they were shown, emptied by SetUp.
std::vector<std::wstring> g_boxes;

// Answers each box with OK, so that no test stands waiting for a user. A null text is noted as an
// empty one.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

using Choice = StartupWizard::Choice;
// Differs from IDOK and IDCANCEL, so the result of DoModal tells a wizard that was still open from
// one that a click had ended.
constexpr INT_PTR kStayedOpen = 77;
constexpr UINT kRunScript = WM_APP + 40;

QCRegistry& Machine()
{
    // GetRegistry hands out a const reference; the tests have to write and delete keys through it.
    return const_cast<QCRegistry&>(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine));
}

// A wizard whose browsers the test answers, and which runs a script of
// clicks once it is shown; a wizard still shown when the script is done is
// closed with kStayedOpen.
class CScriptedWizard : public StartupWizard
{
public:
    std::function<void(CScriptedWizard&)> script;
    // Unless a test sets its own answer, each browser counts as cancelled.
    std::function<INT_PTR(Choice, bool&)> browser = [](Choice, bool&) { return IDCANCEL; };
    std::vector<Choice> ran;
    // Has one entry for each entry of ran, at the same index.
    std::vector<bool> shownWhileRunning;

    // Looks among the picture buttons first, because a button of the dialog template can carry the
    // same id. The messages are sent, not posted, so the click has been handled in full when this
    // returns. An id without a picture button must still belong to a control of the dialog, as its
    // window handle is read.
    void Click(UINT id)
    {
        for (auto* pButton : { &GetPictureButton(Choice::Design), &GetPictureButton(Choice::Drawing),
                               &GetPictureButton(Choice::Open), &GetPictureButton(Choice::Samples),
                               &GetPictureButton(Choice::Tour), &GetNextTimeButton(), &GetCloseButton() })
            if (UINT(pButton->GetDlgCtrlID()) == id) {
                pButton->SendMessage(BM_CLICK);
                return;
            }
        // A template button: the command as its click would send it.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)->m_hWnd));
    }

protected:
    void OnControlsReady() override
    {
        StartupWizard::OnControlsReady();
        // Posted, so that the script runs from the modal loop after this set-up has returned, not
        // in the middle of it.
        PostMessage(kRunScript);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRunScript)
            return StartupWizard::WindowProc(message, wParam, lParam);
        if (script)
            script(*this);
        // A wizard that a click has ended is no longer visible here. Ending it again would replace
        // its own result, such as IDOK, with kStayedOpen.
        if (IsWindowVisible())
            EndDialog(static_cast<int>(kStayedOpen));
        return 0;
    }
    INT_PTR RunBrowser(Choice choice, bool& customPageSetup) override
    {
        // Noted before the browser answers, so the visibility is that at the moment the browser
        // starts, and a nested run would show up as a further entry.
        ran.push_back(choice);
        shownWhileRunning.push_back(IsWindowVisible() != FALSE);
        return browser(choice, customPageSetup);
    }
};

class StartupWizardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The private world and the box hook come before the application starts, so a box shown
        // during the start is already answered.
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }
    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        // Messages left over from the test before are handled first, so that boxes they bring up
        // are cleared below and not counted here.
        PumpMessages(theApp);
        g_boxes.clear();
        m_tips.clear();
        // The title is read while the tip dialog still exists; the IDOK then closes it. The lambda
        // holds this fixture, so TearDown has to remove it.
        CAnsweredDialog::SetAnswer(IDD_TIP, [this](CDialog& tip) {
            CString title;
            tip.GetDlgItemText(IDC_TIP_TITLE, title);
            m_tips.push_back(title);
            return IDOK;
        });
        CPreferences::Wizards().SetStartupWizard(TRUE);
        // Each test begins with nothing installed and calls Install for what it needs.
        Machine().DeleteKey(L"Templates");
        Machine().DeleteKey(L"Samples");
    }
    void TearDown() override
    {
        CAnsweredDialog::SetAnswer(IDD_TIP, nullptr);
        // The answer set by a test refers to that test's local variables, so it must not outlive
        // the test.
        CAnsweredDialog::SetAnswer(IDD_STARTUP_WIZARD, nullptr);
    }

    // A template file that exists, listed in the section's file list.
    void Install(const wchar_t* section, bool exists)
    {
        // With exists false only the list entry is written: set-gone.xml is then listed under the
        // section's Files key but is not on disk.
        const std::string name = std::string("set-") + (exists ? "here" : "gone") + ".xml";
        if (exists)
            std::ofstream(m_folder.Native(name)) << "<QuarnXML/>";
        const std::wstring path = VnFromNativePath(m_folder.Native(name));
        ASSERT_TRUE(Machine().Set(CString(section) + L"\\Files", exists ? L"Here" : L"Gone", CString(path.c_str())));
    }

    std::vector<CDocument*> Documents() const
    {
        std::vector<CDocument*> documents;
        // GetNextDoc moves pos on and makes it null after the last document, which ends the loop;
        // with none open the loop is never entered.
        for (POSITION pos = theApp.GetDocTemplate()->GetFirstDocPosition(); pos;)
            documents.push_back(theApp.GetDocTemplate()->GetNextDoc(pos));
        return documents;
    }

    TestSupport::TempFolder m_folder;
    std::vector<CString> m_tips;
};

TEST_F(StartupWizardTest, PictureButtonsStandOnTheBackgroundSizedToOneFrame)
{
    CScriptedWizard wizard;
    // These checks run inside DoModal, while the windows exist. An ASSERT that fails leaves only
    // this lambda; WindowProc then still closes the wizard, so DoModal returns.
    wizard.script = [](CScriptedWizard& shown) {
        CRect client;
        shown.GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(StartupWizard::kClientWidth, StartupWizard::kClientHeight));
        ASSERT_NE(shown.GetBackground(), nullptr);
        EXPECT_EQ(shown.GetBackground()->Width(), 640);
        // Places are in client pixels. The five choices are each 300 by 25, for example 620 - 320
        // and 113 - 88; the switch is 240 by 21, and the close button, 55 by 24, ends at the
        // background's right edge of 640.
        const struct {
            StartupWizardBitmapButton* button;
            UINT id;
            CRect place;
        } cases[] = {
            { &shown.GetPictureButton(Choice::Design), IDC_STARTUP_DESIGN, CRect(320, 88, 620, 113) },
            { &shown.GetPictureButton(Choice::Drawing), IDC_STARTUP_DRAWING, CRect(320, 115, 620, 140) },
            { &shown.GetPictureButton(Choice::Open), IDC_STARTUP_OPEN, CRect(320, 143, 620, 168) },
            { &shown.GetPictureButton(Choice::Samples), IDC_STARTUP_SAMPLES, CRect(320, 169, 620, 194) },
            { &shown.GetPictureButton(Choice::Tour), IDC_STARTUP_TOUR, CRect(320, 195, 620, 220) },
            { &shown.GetNextTimeButton(), IDC_STARTUP_NEXT_TIME, CRect(0, 311, 240, 332) },
            { &shown.GetCloseButton(), IDCANCEL, CRect(585, 0, 640, 24) },
        };
        for (const auto& c : cases) {
            ASSERT_NE(c.button->GetSafeHwnd(), nullptr) << c.id;
            EXPECT_EQ(UINT(c.button->GetDlgCtrlID()), c.id);
            EXPECT_TRUE(c.button->IsWindowVisible()) << c.id;
            CRect rect;
            c.button->GetWindowRect(&rect);
            // GetWindowRect answers in screen coordinates; converted, the place no longer depends
            // on where the dialog stands on the screen.
            shown.ScreenToClient(&rect);
            EXPECT_EQ(rect, c.place) << c.id;
        }
        // The template's own buttons stay hidden under the pictures.
        for (UINT id : { IDC_STARTUP_DESIGN, IDC_STARTUP_ANIMATION, IDC_STARTUP_ONLINE, IDOK })
            for (CWnd* pChild = shown.GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
                if (UINT(pChild->GetDlgCtrlID()) == id && dynamic_cast<StartupWizardBitmapButton*>(pChild) == nullptr) {
                    // Picture button and template button can share an id, so the child windows are
                    // walked one by one; asking for the id would give just one of them. The cast
                    // leaves the picture buttons out of this check.
                    EXPECT_FALSE(pChild->IsWindowVisible()) << id;
                }
        // Paints at once, so that the image saved below shows the finished wizard.
        shown.UpdateWindow();
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/startup-wizard.png")));
    };
    EXPECT_EQ(wizard.DoModal(), kStayedOpen);
}

TEST_F(StartupWizardTest, AFrameForEachStateOfThePointerAndTheButton)
{
    // Frame 0 needs both the pointer over the button and the button pressed. Either one alone
    // gives frame 2, as when the pointer is dragged off a pressed button, and neither gives frame
    // 1.
    const struct {
        bool hot, pressed;
        int frame;
    } cases[] = { { false, false, 1 }, { true, true, 0 }, { true, false, 2 }, { false, true, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ(StartupWizardBitmapButton::FrameFor(c.hot, c.pressed), c.frame) << c.hot << c.pressed;
}

TEST_F(StartupWizardTest, EachChoiceRunsItsBrowserHiddenAndEndsOrComesBack)
{
    // In the case "scratch cancelled" the browser sets the custom page setup flag and still
    // cancels: the wizard stays open and must not report the flag.
    const struct {
        const char* name;
        UINT button;
        Choice choice;
        INT_PTR browserResult;
        bool customPageSetup;
        INT_PTR wizardResult;
    } cases[] = {
        { "design completed", IDC_STARTUP_DESIGN, Choice::Design, IDOK, false, IDOK },
        { "design cancelled", IDC_STARTUP_DESIGN, Choice::Design, IDCANCEL, false, kStayedOpen },
        { "scratch completed", IDC_STARTUP_DRAWING, Choice::Drawing, IDOK, false, IDOK },
        { "scratch for a custom page setup", IDC_STARTUP_DRAWING, Choice::Drawing, IDOK, true, IDOK },
        { "scratch cancelled", IDC_STARTUP_DRAWING, Choice::Drawing, IDCANCEL, true, kStayedOpen },
        { "saved work opened", IDC_STARTUP_OPEN, Choice::Open, IDOK, false, IDOK },
        { "saved work cancelled", IDC_STARTUP_OPEN, Choice::Open, IDCANCEL, false, kStayedOpen },
        { "sample opened", IDC_STARTUP_SAMPLES, Choice::Samples, IDOK, false, IDOK },
        { "samples cancelled", IDC_STARTUP_SAMPLES, Choice::Samples, IDCANCEL, false, kStayedOpen },
    };
    // Without installed files the design and samples buttons would show a tip and run no browser.
    Install(L"Templates", true);
    Install(L"Samples", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedWizard wizard;
        wizard.browser = [&](Choice, bool& custom) {
            custom = c.customPageSetup;
            return c.browserResult;
        };
        wizard.script = [&](CScriptedWizard& shown) { shown.Click(c.button); };
        EXPECT_EQ(wizard.DoModal(), c.wizardResult);
        // Stops the test unless exactly one browser ran, so that reading the first entry below is
        // in range.
        ASSERT_EQ(wizard.ran, std::vector<Choice> { c.choice });
        EXPECT_FALSE(wizard.shownWhileRunning[0]) << "the wizard stays on screen while its browser runs";
        // The flag counts only when the browser completed.
        EXPECT_EQ(wizard.IsCustomPageSetup(), c.customPageSetup && c.browserResult == IDOK);
        EXPECT_TRUE(m_tips.empty());
    }
}

TEST_F(StartupWizardTest, TemplatesOrSamplesNotInstalledGiveATipAndOpenNothing)
{
    // A list that is absent and a list whose only file is missing must end alike: the same tip,
    // and no browser.
    const struct {
        const char* name;
        const wchar_t* section;
        bool listed;
        UINT button;
        const wchar_t* tip;
    } cases[] = {
        { "no template list", L"Templates", false, IDC_STARTUP_DESIGN, L"Design Templates Not Installed" },
        { "only a missing template file", L"Templates", true, IDC_STARTUP_DESIGN, L"Design Templates Not Installed" },
        { "no sample list", L"Samples", false, IDC_STARTUP_SAMPLES, L"Samples Not Available" },
        { "only a missing sample file", L"Samples", true, IDC_STARTUP_SAMPLES, L"Samples Not Available" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test, not for each case, so the list entry and the tips of the
        // case before are removed here.
        Machine().DeleteKey(c.section);
        if (c.listed)
            Install(c.section, false);
        m_tips.clear();
        CScriptedWizard wizard;
        wizard.script = [&](CScriptedWizard& shown) { shown.Click(c.button); };
        EXPECT_EQ(wizard.DoModal(), kStayedOpen);
        EXPECT_TRUE(wizard.ran.empty());
        // Exactly one tip, which also makes reading the first entry below valid.
        ASSERT_EQ(m_tips.size(), 1u);
        EXPECT_EQ(std::wstring(m_tips[0].GetString()), c.tip);
    }
}

TEST_F(StartupWizardTest, TheSwitchTurnsThePreferenceAndItsPictureBackAndForth)
{
    CScriptedWizard wizard;
    // Pairs of the preference and the picture shown, taken at the start and after each of the two
    // clicks, so that a picture lagging behind the preference would be seen.
    std::vector<std::pair<BOOL, UINT>> seen;
    wizard.script = [&](CScriptedWizard& shown) {
        seen.emplace_back(CPreferences::Wizards().IsStartupWizard(), shown.GetNextTimeButton().GetPictureId());
        for (int i = 0; i < 2; ++i) {
            shown.Click(IDC_STARTUP_NEXT_TIME);
            seen.emplace_back(CPreferences::Wizards().IsStartupWizard(), shown.GetNextTimeButton().GetPictureId());
            // Only after the first click is the switch off, and that is the state to be saved as
            // an image.
            if (i == 0) {
                shown.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/startup-wizard-off.png")));
            }
        }
    };
    EXPECT_EQ(wizard.DoModal(), kStayedOpen);
    const std::vector<std::pair<BOOL, UINT>> expected { { TRUE, IDP_STARTUP_NEXT_TIME_ON },
                                                        { FALSE, IDP_STARTUP_NEXT_TIME_OFF },
                                                        { TRUE, IDP_STARTUP_NEXT_TIME_ON } };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(wizard.ran.empty());
}

TEST_F(StartupWizardTest, ASecondClickWhileABrowserOpensIsIgnored)
{
    // Were templates not installed, the click on the design choice would give a tip and leave ran
    // unchanged anyway, and would prove nothing about second clicks.
    Install(L"Templates", true);
    CScriptedWizard wizard;
    // These clicks arrive while the first click is still being handled. One that got through would
    // call this lambda again and add to ran.
    wizard.browser = [&](Choice, bool&) {
        // The user clicks again, on the same choice and on another one.
        wizard.Click(IDC_STARTUP_DRAWING);
        wizard.Click(IDC_STARTUP_OPEN);
        wizard.Click(IDC_STARTUP_DESIGN);
        return IDCANCEL;
    };
    wizard.script = [](CScriptedWizard& shown) { shown.Click(IDC_STARTUP_DRAWING); };
    EXPECT_EQ(wizard.DoModal(), kStayedOpen);
    EXPECT_EQ(wizard.ran, std::vector<Choice> { Choice::Drawing });
}

TEST_F(StartupWizardTest, TheHiddenChoicesDoNothingAndCloseCancels)
{
    CScriptedWizard hidden;
    hidden.script = [](CScriptedWizard& shown) {
        // These two have no picture button, so Click sends their commands straight to the dialog.
        shown.Click(IDC_STARTUP_ANIMATION);
        shown.Click(IDC_STARTUP_ONLINE);
    };
    EXPECT_EQ(hidden.DoModal(), kStayedOpen);
    EXPECT_TRUE(hidden.ran.empty());

    CScriptedWizard closed;
    closed.script = [](CScriptedWizard& shown) { shown.Click(IDCANCEL); };
    // IDCANCEL and not kStayedOpen: the close button had already ended the wizard when the script
    // returned.
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
    EXPECT_TRUE(closed.ran.empty());
    // Closing the wizard leaves it switched on for the next time.
    EXPECT_TRUE(CPreferences::Wizards().IsStartupWizard());
}

TEST_F(StartupWizardTest, TheTourRunsTheTutorialsAndTheWizardStays)
{
    CScriptedWizard wizard;
    wizard.script = [](CScriptedWizard& shown) { shown.Click(IDC_STARTUP_TOUR); };
    EXPECT_EQ(wizard.DoModal(), kStayedOpen);
    // No tutorials are installed in the test's world: the command says so.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(L"Tutorial"), std::wstring::npos);
    // The tour does not go through RunBrowser, so nothing is noted as run.
    EXPECT_TRUE(wizard.ran.empty());
}

TEST_F(StartupWizardTest, TheNewCommandsShowTheWizardAsThePreferenceSays)
{
    // Starting from scratch leaves the browser for a custom page setup,
    // which is cancelled.
    CBrowserTemplatesDlg::SetAnswer([](CBrowserTemplatesDlg& browser) {
        browser.SendMessage(WM_COMMAND, IDC_BROWSER_CLEAR_HISTORY);
        return 0;
    });
    // Cancelling the page setup does not take the drawing back: the last case still expects one
    // document made.
    QuarnUiGdi::CPageSetupDialog::SetAnswer([](QuarnUiGdi::CPageSetupDialog&) { return IDCANCEL; });
    int shown = 0;
    // The answer below refers to shown and click, which the loop sets anew for each case.
    UINT click = IDCANCEL;
    CAnsweredDialog::SetAnswer(IDD_STARTUP_WIZARD, [&](CDialog& wizard) {
        ++shown;
        // While it is shown the application hands out this very dialog; after the command it must
        // answer null again, which the loop checks.
        EXPECT_EQ(theApp.GetStartupWizard(), &wizard);
        if (click == IDCANCEL)
            return IDCANCEL;
        // Whatever click other than IDCANCEL a case names, the drawing button is pressed; a case
        // for another button needs a change here.
        static_cast<StartupWizard&>(wizard).GetPictureButton(Choice::Drawing).SendMessage(BM_CLICK);
        return IDOK;
    });
    // The field made counts the documents added. Cancelling adds none beside an open document, but
    // one when none is open, so the application is not left without a document.
    const struct {
        const char* name;
        UINT command;
        BOOL preference;
        bool documentOpen;
        UINT click;
        int shown;
        int made;
    } cases[] = {
        { "Ctrl+N with the wizard off makes a drawing", ID_FILE_NEW, FALSE, true, IDCANCEL, 0, 1 },
        { "Ctrl+N with the wizard on, cancelled beside a document", ID_FILE_NEW, TRUE, true, IDCANCEL, 1, 0 },
        { "cancelled with no document open", ID_FILE_NEW, TRUE, false, IDCANCEL, 1, 1 },
        { "the command shows it with the preference off", ID_FILE_NEW_WIZARD, FALSE, true, IDCANCEL, 1, 0 },
        { "starting from scratch makes a document", ID_FILE_NEW_WIZARD, TRUE, true, IDC_STARTUP_DRAWING, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings about the state the case asks for: no document at all, or at least one.
        if (!c.documentOpen)
            theApp.CloseAllDocuments(FALSE);
        else if (Documents().empty())
            theApp.GetDocTemplate()->OpenDocumentFile(nullptr);
        PumpMessages(theApp);
        CPreferences::Wizards().SetStartupWizard(c.preference);
        shown = 0;
        click = c.click;
        const size_t before = Documents().size();
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, c.command);
        PumpMessages(theApp);
        EXPECT_EQ(shown, c.shown);
        // The subtraction is unsigned; the cast turns a loss of one document back into -1, which
        // then fails as a plain mismatch.
        EXPECT_EQ(int(Documents().size() - before), c.made);
        EXPECT_EQ(theApp.GetStartupWizard(), nullptr);
    }
    CPreferences::Wizards().SetStartupWizard(TRUE);
    // TearDown clears only the answers for the tip and the wizard, so the two set in this test are
    // taken back here.
    CBrowserTemplatesDlg::SetAnswer({});
    QuarnUiGdi::CPageSetupDialog::SetAnswer({});
}

TEST_F(StartupWizardTest, TheWizardCommandIsOfferedAndNamesCtrlN)
{
    // Keeps what the update handler sets in plain fields, so no menu is needed. As enabled begins
    // as FALSE, the check passes only if the handler really calls Enable.
    class CStateUI : public CCmdUI
    {
    public:
        void Enable(BOOL on) override { enabled = on; }
        void SetText(LPCTSTR text) override { seen = text; }
        BOOL enabled { FALSE };
        CString seen;
    } state;
    state.m_nID = ID_FILE_NEW_WIZARD;
    EXPECT_TRUE(theApp.OnCmdMsg(ID_FILE_NEW_WIZARD, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.seen, CString(L"New from &Startup Wizard...\tCtrl+N"));
}

} // namespace
