// Property sheets and wizards from the test resource script, driven
// headless: a wizard's Back / Next / Finish with its buttons and jumps,
// Apply and OK, a page that refuses to be left, a sheet inside a dialog,
// and a picture of a wizard page.
#include "resource.h"
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace sheettest {

// Texts of the message boxes raised during a test; their number shows how often validation
// complained.
std::vector<std::wstring> g_boxTexts;

int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // A null text is stored as an empty string, since a std::wstring cannot be built from a null
    // pointer.
    g_boxTexts.emplace_back(text ? text : L"");
    return IDOK;
}

void Pump()
{
    MSG msg;
    // Handling a Qt event can post window messages and the reverse, so both queues are emptied in
    // turn, three times over. The fixed count keeps Pump from running forever on work that renews
    // itself.
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        // PM_REMOVE takes the message off the queue; without it the loop would see the same one
        // again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

QWidget *WidgetOf(HWND hwnd)
{
    // The widget is found by its window handle, kept as a dynamic property. The wanted value is
    // wrapped as quintptr so that the two variants compare by number.
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

bool Visible(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A control that does not exist counts as not visible, so a false result covers both a missing
    // and a hidden button.
    return item && IsWindowVisible(item);
}

bool Enabled(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // Being shown is part of the test: a hidden button is reported as not enabled even if its
    // window is.
    return item && IsWindowEnabled(item) && IsWindowVisible(item);
}

// What the pages were asked, in order.
std::vector<std::string> g_log;

// ---------------------------------------------------------------------------
// The wizard: a name (required), options (the extra page or not), the
// extra page, and the last page.

class NamePage : public CPropertyPage {
public:
    NamePage() : CPropertyPage(IDD_WIZ_NAME) {}
    // Filled from the edit control by DoDataExchange when the page's data is saved, so it lags
    // behind what is typed.
    CString m_name;

    BOOL OnSetActive() override
    {
        g_log.push_back("name:setactive");
        // The sheet's buttons are shared by its pages, so each page sets them whenever it becomes
        // active, also when reached through Back. The cast holds because the page's parent is the
        // sheet.
        static_cast<CPropertySheet *>(GetParent())->SetWizardButtons(PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        // Without a name the wizard stays.
        CString text;
        // The control is read directly because m_name may still hold the old text at this point.
        GetDlgItemText(IDC_NAME, text);
        g_log.push_back("name:next");
        // -1 keeps the wizard on this page and 0 moves to the next one in order.
        return text.IsEmpty() ? -1 : 0;
    }
    void DoDataExchange(CDataExchange *pDX) override { DDX_Text(pDX, IDC_NAME, m_name); }
};

class OptionsPage : public CPropertyPage {
public:
    OptionsPage() : CPropertyPage(IDD_WIZ_OPTIONS) {}
    // Check state, 0 or 1. DonePage reads it to decide where Back leads, so it must have been
    // saved by then.
    int m_extra { 0 };

    BOOL OnSetActive() override
    {
        g_log.push_back("options:setactive");
        static_cast<CPropertySheet *>(GetParent())->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        g_log.push_back("options:next");
        // Without the extra page, straight to the last one.
        return IsDlgButtonChecked(IDC_OPTION) ? 0 : IDD_WIZ_DONE;
    }
    void DoDataExchange(CDataExchange *pDX) override { DDX_Check(pDX, IDC_OPTION, m_extra); }
};

class ExtraPage : public CPropertyPage {
public:
    // Next and Back are not overridden here, so this page moves to its neighbours in page order.
    ExtraPage() : CPropertyPage(IDD_WIZ_EXTRA) {}
    BOOL OnSetActive() override
    {
        g_log.push_back("extra:setactive");
        static_cast<CPropertySheet *>(GetParent())->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
};

class DonePage : public CPropertyPage {
public:
    // Keeps a reference, so the options page has to live as long as this one.
    explicit DonePage(OptionsPage &options) : CPropertyPage(IDD_WIZ_DONE), m_options(options) {}
    // Counts finishes, so a test can tell one finish from none or from a repeat.
    int m_finished { 0 };

    BOOL OnSetActive() override
    {
        g_log.push_back("done:setactive");
        static_cast<CPropertySheet *>(GetParent())->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        return CPropertyPage::OnSetActive();
    }
    // Mirrors OptionsPage::OnWizardNext. With the option saved as checked, 0 goes to the page
    // before, the extra one; otherwise the wizard returns to the options page, passing over the
    // extra one.
    LRESULT OnWizardBack() override { return m_options.m_extra ? 0 : IDD_WIZ_OPTIONS; }
    BOOL OnWizardFinish() override
    {
        ++m_finished;
        g_log.push_back("done:finish");
        // TRUE lets the wizard end; FALSE would keep it open.
        return TRUE;
    }

private:
    OptionsPage &m_options;
};

class Wizard : public CPropertySheet {
public:
    Wizard() : CPropertySheet(L"New Drawing"), m_done(m_options)
    {
        // The order of these calls gives the page indexes the tests use: name 0, options 1, extra
        // 2, done 3. The sheet holds pointers to the members, so the pages live as long as the
        // wizard.
        AddPage(&m_name);
        AddPage(&m_options);
        AddPage(&m_extra);
        AddPage(&m_done);
        // The mode has to be chosen before Create or DoModal builds the window.
        SetWizardMode();
    }
    NamePage m_name;
    OptionsPage m_options;
    // Declared after m_options and before m_done; m_done must stay below m_options, because it is
    // built with a reference to it.
    ExtraPage m_extra;
    DonePage m_done;
};

class Sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_boxTexts.clear();
        // The hook answers boxes at once; a real one would wait for a user and stall the headless
        // run.
        VnSetMessageBoxHook(&AnswerBox);
    }
    void TearDown() override
    {
        // Leftover messages are handled while the box hook is still set, so a box they raise is
        // still answered.
        Pump();
        VnSetMessageBoxHook(nullptr);
    }
};

TEST_F(Sheets, WizardWalksItsPagesAsItsButtonsAndPagesSay)
{
    Wizard wizard;
    ASSERT_TRUE(wizard.Create());
    Pump();
    HWND sheet = wizard.GetSafeHwnd();
    ASSERT_EQ(wizard.GetActiveIndex(), 0);
    // The page is a child inside the sheet, shown, with no caption of its own.
    HWND page = wizard.m_name.GetSafeHwnd();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), sheet);
    EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & (WS_CAPTION | WS_DISABLED));
    EXPECT_TRUE(IsWindowVisible(page));

    // Back is off on the first page: pressing it does nothing.
    EXPECT_FALSE(Enabled(sheet, ID_WIZBACK));
    EXPECT_TRUE(Enabled(sheet, ID_WIZNEXT));
    wizard.PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard.GetActiveIndex(), 0);

    // No name: the page keeps the wizard where it is (-1).
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 0);

    // Just the control changes here; m_name follows when Next leaves the page.
    SetDlgItemTextW(page, IDC_NAME, L"Poster");
    // A picture of the first page, as a person sees it.
    Pump();
    QWidget *widget = WidgetOf(sheet);
    ASSERT_NE(widget, nullptr);
    // VN_TEST_OUTPUT must be a string literal, as it is joined to the file name at compile time.
    EXPECT_TRUE(widget->grab().toImage().save(QStringLiteral(VN_TEST_OUTPUT "/wizard_page.png")));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_EQ(wizard.m_name.m_name, CString(L"Poster"));   // the page left saved its data
    EXPECT_FALSE(IsWindowVisible(page));

    // Without the extra page the options page jumps to the last one.
    wizard.PressButton(PSBTN_NEXT);
    // The option is unchecked, so OnWizardNext returned IDD_WIZ_DONE and index 2 was passed over.
    EXPECT_EQ(wizard.GetActiveIndex(), 3);
    EXPECT_EQ(wizard.m_extra.GetSafeHwnd(), nullptr);      // never made
    EXPECT_TRUE(Visible(sheet, ID_WIZFINISH));
    EXPECT_FALSE(Visible(sheet, ID_WIZNEXT));
    // Next is not there: pressing it does nothing.
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 3);

    // Back from the last page goes where the page says.
    wizard.PressButton(PSBTN_BACK);
    // m_extra was saved as 0 when the options page was left, so OnWizardBack names the options
    // page instead of index 2.
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    // The options page already has a window from the earlier visit, so its box can be checked
    // directly.
    CheckDlgButton(wizard.m_options.GetSafeHwnd(), IDC_OPTION, BST_CHECKED);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 2);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 3);
    wizard.PressButton(PSBTN_BACK);
    // Leaving the options page saved m_extra as 1, so Back now takes the ordinary step from 3 to
    // 2.
    EXPECT_EQ(wizard.GetActiveIndex(), 2);
    // Returns to the last page, the one that offers Finish.
    wizard.PressButton(PSBTN_NEXT);

    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(wizard.m_done.m_finished, 1);
    // A modeless wizard that finished has no current page; its owner closes it.
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
    // A positive result stands for a finished wizard, as opposed to 0 for a cancelled one.
    EXPECT_EQ(PropSheet_GetResult(sheet), 1);
    wizard.DestroyWindow();
    // The page windows go with the sheet, and the page objects let go of their handles.
    EXPECT_EQ(wizard.m_name.GetSafeHwnd(), nullptr);
}

TEST_F(Sheets, DisabledFinishAndTheFinishTextAreHonoured)
{
    Wizard wizard;
    ASSERT_TRUE(wizard.Create());
    HWND sheet = wizard.GetSafeHwnd();
    // The sheet starts on the name page, whose OnSetActive asked for Next alone; this call
    // replaces that choice from outside.
    wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    EXPECT_TRUE(Visible(sheet, ID_WIZFINISH));
    EXPECT_FALSE(Enabled(sheet, ID_WIZFINISH));
    // A press on the disabled button has to be ignored: OnWizardFinish is not reached and the
    // sheet keeps its current page.
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_EQ(wizard.m_done.m_finished, 0);
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
    wizard.SetFinishText(L"Make");
    // Setting the text also enables Finish and hides Back, so no further SetWizardButtons call is
    // needed.
    EXPECT_TRUE(Enabled(sheet, ID_WIZFINISH));
    EXPECT_FALSE(Visible(sheet, ID_WIZBACK));
    wchar_t text[32] {};
    GetDlgItemTextW(sheet, ID_WIZFINISH, text, 32);
    EXPECT_EQ(std::wstring(text), L"Make");
    wizard.DestroyWindow();
}

// A modal wizard, driven from inside its own loop.
class ScriptedWizard : public Wizard {
public:
    // Runs once for each WM_APP received; while it is empty the message takes the ordinary route.
    std::function<void(ScriptedWizard &)> script;
    BOOL OnInitDialog() override
    {
        const BOOL result = Wizard::OnInitDialog();
        // Posted rather than called, so the script starts from the message loop after
        // initialisation has returned. Pressing buttons right here would act on a sheet that is
        // still being set up.
        PostMessage(WM_APP);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && script) {
            // The message is used up here and not passed to the base class.
            script(*this);
            return 0;
        }
        return Wizard::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Sheets, ModalWizardAnswersFinishOrCancel)
{
    ScriptedWizard wizard;
    // Two presses of Next are enough: the option is unchecked, so the second goes from the options
    // page straight to the last one, where Finish is available.
    wizard.script = [](ScriptedWizard &w) {
        SetDlgItemTextW(w.m_name.GetSafeHwnd(), IDC_NAME, L"Card");
        w.PressButton(PSBTN_NEXT);
        w.PressButton(PSBTN_NEXT);
        w.PressButton(PSBTN_FINISH);
    };
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(wizard.m_done.m_finished, 1);
    EXPECT_EQ(wizard.m_name.m_name, CString(L"Card"));
    // DoModal destroys the window before it returns, so no DestroyWindow call is needed.
    EXPECT_EQ(wizard.GetSafeHwnd(), nullptr);

    ScriptedWizard cancelled;
    cancelled.script = [](ScriptedWizard &w) { w.PressButton(PSBTN_CANCEL); };
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.m_done.m_finished, 0);
}

// ---------------------------------------------------------------------------
// A tabbed sheet.

class RecordingPage : public CPropertyPage {
public:
    RecordingPage(UINT id, const char *name) : CPropertyPage(id), m_name(name) {}
    BOOL OnApply() override
    {
        // The name prefix tells the pages apart in the shared log, and the ":apply" ending is what
        // Applied looks for.
        g_log.push_back(m_name + ":apply");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { g_log.push_back(m_name + ":reset"); }
    // The sheet asks this before it cancels; FALSE keeps it open.
    BOOL OnQueryCancel() override { return m_allowCancel; }
    BOOL m_allowCancel { TRUE };
    BOOL OnKillActive() override
    {
        g_log.push_back(m_name + ":killactive");
        // The base class saves and validates the page's data, and its FALSE on bad input keeps the
        // page current. Dropping the call would let an invalid page be left.
        return CPropertyPage::OnKillActive();
    }

protected:
    std::string m_name;
};

class GeneralPage : public RecordingPage {
public:
    GeneralPage() : RecordingPage(IDD_PAGE_GENERAL, "general") {}
    // Starts inside the 1 to 100 range, so an untouched page passes validation.
    int m_value { 50 };
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, IDC_VALUE, m_value);
        // The range check has to follow the transfer of the same control, since a failure is
        // reported against the control last handled. Both 0 and 500 fail, 75 passes.
        DDV_MinMaxInt(pDX, m_value, 1, 100);
    }
};

class OptionsSheet : public CPropertySheet {
public:
    OptionsSheet() : CPropertySheet(IDS_SHEET_TITLE), m_colour(IDD_PAGE_COLOUR, "colour"), m_export(IDD_PAGE_EXPORT, "export")
    {
        // Page indexes follow this order: general 0, colour 1, export 2.
        AddPage(&m_general);
        AddPage(&m_colour);
        AddPage(&m_export);
    }
    GeneralPage m_general;
    RecordingPage m_colour;
    RecordingPage m_export;
};

// Picks the apply entries out of g_log in order, because applying may also log the current page's
// killactive.
std::vector<std::string> Applied()
{
    std::vector<std::string> applied;
    for (const std::string &entry : g_log)
        if (entry.find(":apply") != std::string::npos)
            applied.push_back(entry);
    return applied;
}

TEST_F(Sheets, ApplyNowAppliesTheChangedPagesAndOkEveryPage)
{
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create());
    HWND hwnd = sheet.GetSafeHwnd();
    wchar_t title[64] {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_EQ(std::wstring(title), L"Drawing Options");
    // A page gets its window on its first visit, so all three are visited to make them exist.
    // Ending on 0 makes the general page current.
    for (int i : { 1, 2, 0 })
        ASSERT_TRUE(sheet.SetActivePage(i));
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_general);

    // A modeless sheet leaves the buttons to its owner; Apply Now is still pressable.
    EXPECT_FALSE(Visible(hwnd, IDOK));
    // SetModified marks this one page, though the general page is the current one; Apply Now must
    // reach the marked page and no other.
    sheet.m_colour.SetModified();
    g_log.clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_EQ(Applied(), std::vector<std::string> { "colour:apply" });

    // Nothing changed since: Apply Now does nothing.
    g_log.clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_TRUE(Applied().empty());

    sheet.m_export.SetModified();
    // Withdrawing the mark before the press leaves nothing to apply.
    sheet.m_export.SetModified(FALSE);
    g_log.clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_TRUE(Applied().empty());

    // OK applies every page made so far.
    g_log.clear();
    sheet.PressButton(PSBTN_OK);
    // No page is marked as changed at this point, so OK differs from Apply Now in calling them
    // all, in page order.
    EXPECT_EQ(Applied(), (std::vector<std::string> { "general:apply", "colour:apply", "export:apply" }));
    // A modeless sheet signals that it is done by having no current page; its window stays until
    // DestroyWindow.
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(hwnd), nullptr);
    sheet.DestroyWindow();
}

// A page changed from the start: it says so while it starts.
class EagerPage : public RecordingPage {
public:
    EagerPage() : RecordingPage(IDD_PAGE_COLOUR, "eager") {}
    BOOL OnInitDialog() override
    {
        RecordingPage::OnInitDialog();
        // Called after the base initialisation, while the sheet is still bringing the page up. The
        // mark has to survive the rest of that start.
        SetModified();
        return TRUE;
    }
};

TEST_F(Sheets, APageChangedWhileStartingIsApplied)
{
    CPropertySheet sheet(L"Eager");
    EagerPage page;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    g_log.clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_EQ(Applied(), std::vector<std::string> { "eager:apply" });
    // The sheet was given the address of a local page, so its window is destroyed before the page
    // goes out of scope.
    sheet.DestroyWindow();
}

TEST_F(Sheets, APageThatFailsValidationStaysCurrent)
{
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create());
    HWND general = sheet.m_general.GetSafeHwnd();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(GetDlgItemInt(general, IDC_VALUE, nullptr, TRUE), 50u);

    SetDlgItemTextW(general, IDC_VALUE, L"500");
    // 500 is above 100, so the page's OnKillActive fails, the switch is called off and a single
    // message box is recorded. The colour page is not even created.
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(g_boxTexts.size(), 1u);
    EXPECT_EQ(sheet.m_colour.GetSafeHwnd(), nullptr);

    // OK does not close over the bad value, and applies nothing.
    g_log.clear();
    sheet.PressButton(PSBTN_OK);
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(sheet.GetSafeHwnd()), nullptr);
    EXPECT_TRUE(Applied().empty());

    SetDlgItemTextW(general, IDC_VALUE, L"75");
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // The accepted switch saved the edit control into the member.
    EXPECT_EQ(sheet.m_general.m_value, 75);

    // Cancel resets the pages made so far.
    g_log.clear();
    sheet.PressButton(PSBTN_CANCEL);
    // The whole log is compared: Cancel does not validate the current page, so there is no
    // killactive, and the export page was not visited, so it has nothing to reset.
    EXPECT_EQ(g_log, (std::vector<std::string> { "general:reset", "colour:reset" }));
    sheet.DestroyWindow();
}

TEST_F(Sheets, CancellingAsksTheCurrentPageAndCancelToCloseEndsIt)
{
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create());
    HWND hwnd = sheet.GetSafeHwnd();
    sheet.m_general.m_allowCancel = FALSE;
    g_log.clear();
    sheet.PressButton(PSBTN_CANCEL);
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(hwnd), nullptr);
    // The refusal comes before anything else: no page is reset or asked to give up being current.
    EXPECT_TRUE(g_log.empty());

    // After CancelToClose there is nothing to cancel: Cancel is off, OK says Close.
    sheet.m_general.CancelToClose();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, IDCANCEL)));
    wchar_t text[32] {};
    GetDlgItemTextW(hwnd, IDOK, text, 32);
    EXPECT_EQ(std::wstring(text), L"Close");
    sheet.PressButton(PSBTN_CANCEL);
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(hwnd), nullptr);
    // Cancel can no longer close the sheet, but OK still can.
    sheet.PressButton(PSBTN_OK);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(hwnd), nullptr);
    sheet.DestroyWindow();
}

void ClickTab(HWND tab, int index)
{
    RECT r {};
    // The tab control fills in the rectangle of one tab in its own client coordinates, the same
    // ones the mouse messages carry.
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    // Aims at the middle of the tab: edges 10 and 50 give x = 30.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Both messages are sent, not posted, so the switch has been decided when ClickTab returns.
    SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tab, WM_LBUTTONUP, 0, at);
}

TEST_F(Sheets, ClickingATabSwitchesPagesUnlessThePageRefuses)
{
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create());
    Pump();
    HWND tab = PropSheet_GetTabControl(sheet.GetSafeHwnd());
    ASSERT_NE(tab, nullptr);
    ClickTab(tab, 2);
    // The tabs can be taken in any order: this goes from 0 to 2 and creates the export page on the
    // way.
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(IsWindowVisible(sheet.m_export.GetSafeHwnd()));
    Pump();
    QWidget *widget = WidgetOf(sheet.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->grab().toImage().save(QStringLiteral(VN_TEST_OUTPUT "/tabbed_sheet.png")));

    ClickTab(tab, 0);
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    // 0 is below the minimum of 1, so the general page will refuse to be left.
    SetDlgItemTextW(sheet.m_general.GetSafeHwnd(), IDC_VALUE, L"0");
    ClickTab(tab, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The highlighted tab must stay in step with the page: after a refusal the control may not be
    // left showing tab 1.
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(g_boxTexts.size(), 1u);
    sheet.DestroyWindow();
}

TEST_F(Sheets, PagesComeAndGoWhileTheSheetShows)
{
    OptionsSheet sheet;
    ASSERT_TRUE(sheet.Create());
    HWND tab = PropSheet_GetTabControl(sheet.GetSafeHwnd());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    ASSERT_TRUE(sheet.SetActivePage(2));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);

    // The page removed is the current, last one, so the sheet has to move to the colour page at
    // index 1 and destroy the export page's window.
    sheet.RemovePage(&sheet.m_export);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_colour);
    EXPECT_EQ(sheet.m_export.GetSafeHwnd(), nullptr);

    // Uses the same template as the page just removed and takes its place at index 2.
    RecordingPage late(IDD_PAGE_EXPORT, "late");
    sheet.AddPage(&late);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    ASSERT_TRUE(sheet.SetActivePage(&late));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(PropSheet_IdToIndex(sheet.GetSafeHwnd(), MAKEINTRESOURCEW(IDD_PAGE_GENERAL)), 0);
    // Must come before late goes out of scope, as the sheet still refers to it.
    sheet.DestroyWindow();
}

// ---------------------------------------------------------------------------
// A sheet inside a dialog.

class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(IDD_HOST) {}
    // A member of the dialog, so the sheet object exists before OnInitDialog creates its window
    // and outlasts that window.
    OptionsSheet m_sheet;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Passing WS_CHILD embeds the sheet instead of opening a popup. WS_EX_CONTROLPARENT lets
        // the Tab key move into the controls of the nested pages.
        if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT))
            return FALSE;
        CRect area;
        GetDlgItem(IDC_SHEET_AREA)->GetWindowRect(&area);
        // GetWindowRect gives screen coordinates, while a child is placed in its parent's client
        // coordinates.
        ScreenToClient(&area);
        // The placeholder control supplies the top left corner alone; SWP_NOSIZE ignores the two
        // zeros and keeps the sheet's own size.
        m_sheet.SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
};

TEST_F(Sheets, ASheetLivesInsideADialog)
{
    HostDialog host;
    ASSERT_TRUE(host.Create(IDD_HOST));
    host.ShowWindow(SW_SHOW);
    Pump();
    HWND sheet = host.m_sheet.GetSafeHwnd();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GetParent(sheet), host.GetSafeHwnd());
    EXPECT_TRUE(GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongW(sheet, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(IsWindowVisible(sheet));
    // The dialog's own buttons serve; the sheet's are gone.
    EXPECT_FALSE(Visible(sheet, IDOK));
    EXPECT_TRUE(Visible(host.GetSafeHwnd(), IDOK));
    // The page sits inside the sheet, inside the dialog.
    HWND page = host.m_sheet.m_general.GetSafeHwnd();
    ASSERT_NE(page, nullptr);
    // IsChild accepts any descendant, so it holds with the sheet standing between dialog and page.
    EXPECT_TRUE(IsChild(host.GetSafeHwnd(), page));
    RECT pageRect, hostRect;
    GetWindowRect(page, &pageRect);
    GetWindowRect(host.GetSafeHwnd(), &hostRect);
    EXPECT_GE(pageRect.left, hostRect.left);
    EXPECT_LE(pageRect.right, hostRect.right);

    ASSERT_TRUE(host.m_sheet.SetActivePage(1));
    EXPECT_TRUE(IsWindowVisible(host.m_sheet.m_colour.GetSafeHwnd()));
    EXPECT_FALSE(IsWindowVisible(page));
    host.DestroyWindow();
    // Destroying the dialog takes the child sheet with it, and the sheet object must drop its
    // handle.
    EXPECT_EQ(host.m_sheet.GetSafeHwnd(), nullptr);
}


// ---------------------------------------------------------------------------
// The window layer's sheet by itself: pages with dialog procedures that
// answer through DWLP_MSGRESULT, and a caller's larger page structure.

namespace sheetapi {

struct BigPage {
    // Must stay the first member: the sheet works with a PROPSHEETPAGEW pointer, and PageProc
    // casts it back to the whole BigPage.
    PROPSHEETPAGEW psp;
    int tag;                          // the caller's own data after the structure
};

std::vector<std::string> g_heard;
int g_tagSeen = 0;
// Read by PageProc at each PSN_KILLACTIVE, so the test can change the answer between two presses.
BOOL g_refuseLeaving = FALSE;

INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto *page = reinterpret_cast<const BigPage *>(lParam);
        g_tagSeen = page->tag;
        // Later messages do not carry the page structure, so the tag is stored with the window for
        // the WM_NOTIFY branch.
        SetWindowLongPtrW(hwnd, DWLP_USER, page->tag);
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    // PSHNOTIFY begins with the common notification header, whose code selects the case below.
    const auto *notify = reinterpret_cast<const PSHNOTIFY *>(lParam);
    const int tag = static_cast<int>(GetWindowLongPtrW(hwnd, DWLP_USER));
    const std::string name = "page" + std::to_string(tag);
    switch (notify->hdr.code) {
    case PSN_SETACTIVE:
        g_heard.push_back(name + ":setactive");
        PropSheet_SetWizButtons(GetParent(hwnd), tag == 3 ? PSWIZB_BACK | PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT);
        // The second page passes itself over.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, tag == 2 ? -1 : 0);
        // TRUE tells the dialog manager that the message was handled and that the answer is in
        // DWLP_MSGRESULT; returning FALSE would discard it.
        return TRUE;
    case PSN_KILLACTIVE:
        g_heard.push_back(name + ":killactive");
        // A nonzero answer keeps the page current, 0 lets it go.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, g_refuseLeaving);
        return TRUE;
    case PSN_WIZFINISH:
        g_heard.push_back(name + ":finish");
        // Here 0 agrees to finish, and a nonzero answer would hold the wizard open.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, FALSE);
        return TRUE;
    default: return FALSE;
    }
}

TEST_F(Sheets, PagesAnswerTheSheetThroughTheirMessageResult)
{
    g_heard.clear();
    BigPage pages[3] {};
    const UINT templates[] = { IDD_WIZ_NAME, IDD_WIZ_OPTIONS, IDD_WIZ_DONE };
    for (int i = 0; i < 3; ++i) {
        // The larger size covers the trailing tag and is also the step from one array element to
        // the next, so sizeof(PROPSHEETPAGEW) would make the sheet misread the second page.
        pages[i].psp.dwSize = sizeof(BigPage);
        pages[i].psp.hInstance = AfxGetResourceHandle();
        pages[i].psp.pszTemplate = MAKEINTRESOURCEW(templates[i]);
        pages[i].psp.pfnDlgProc = &PageProc;
        // Tags are 1 to 3 while page indexes are 0 to 2, so "page1" in the log is index 0.
        pages[i].tag = i + 1;
    }
    PROPSHEETHEADERW header {};
    header.dwSize = sizeof(header);
    // PSH_PROPSHEETPAGE says the pages come as structures in ppsp, not as handles. PSH_MODELESS
    // makes the call return the window at once.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_MODELESS;
    header.hInstance = AfxGetResourceHandle();
    header.pszCaption = L"Pages";
    header.nPages = 3;
    header.ppsp = &pages[0].psp;
    HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_NE(sheet, nullptr);
    // Failure is reported as -1, which a null check alone would let through.
    ASSERT_NE(sheet, reinterpret_cast<HWND>(-1));
    // Just the first page has been initialised so far, so the last tag seen is 1.
    EXPECT_EQ(g_tagSeen, 1);

    // A page that refuses to be left keeps the wizard where it is.
    g_refuseLeaving = TRUE;
    PropSheet_PressButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet)), 0);
    g_refuseLeaving = FALSE;
    // The second page passes itself over: Next lands on the third.
    PropSheet_PressButton(sheet, PSBTN_NEXT);
    EXPECT_EQ(PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet)), 2);
    PropSheet_PressButton(sheet, PSBTN_FINISH);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
    // page1 is asked to leave twice, refused and then allowed. page2 turns activation down and so
    // is not asked to leave. Finishing sends page3 its finish without a killactive.
    EXPECT_EQ(g_heard, (std::vector<std::string> { "page1:setactive", "page1:killactive", "page1:killactive",
                                                   "page2:setactive", "page3:setactive", "page3:finish" }));
    DestroyWindow(sheet);
}

} // namespace sheetapi

} // namespace sheettest
