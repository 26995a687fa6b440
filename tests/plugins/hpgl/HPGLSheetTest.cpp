// The "Export HPGL" sheet driven as a user drives it: the Page page's page
// list, units and curve resolution, the Pens page's pens, colours and
// libraries, and the pen libraries and custom colours in the registry,
// damaged ones included. A picture of each page goes to build/pictures.
#include "HPGLTestSupport.h"

#include "QuarnHPGLImportExportRes.h"

#include <QuarnHPGL/ExportHPGLPageDlg.h>
#include <QuarnHPGL/ExportHPGLPenDlg.h>
#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLModule.h>
#include <QuarnHPGL/HPGLSettingsDlg.h>

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnUiGdi/ColourDlg.h>

#include <Common/ResString.h>

#include <afxwin.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

using namespace QuarnHPGL;
using namespace HPGLTest;

namespace {

// Runs Qt's events and the window messages in turn, since handling one kind can post the other.
// Three rounds bound the work, and PeekMessage returns at once when the queue is empty, so this
// cannot wait for input.
void Pump()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Returns the control's text, cut at 255 characters; it is empty if the control does not exist.
CString Text(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// Sends what a control would send its parent: the id and the code packed into wParam, the
// control's handle in lParam. SendMessage returns after the dialog has handled it, so callers can
// check the result straight away.
void Notify(HWND dialog, int id, int code)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Typed into an edit, then the focus moves on.
void Type(HWND dialog, int id, LPCWSTR text)
{
    // Setting the text raises EN_CHANGE by itself, but the focus never really moves, so the loss
    // of focus is sent by hand.
    SetDlgItemTextW(dialog, id, text);
    Notify(dialog, id, EN_KILLFOCUS);
}

// Selects a row, counted from 0, in a combo box or a list box. Selecting by message raises no
// selection change, so the notification follows separately; without it the dialog would not learn
// of the choice.
void Choose(HWND dialog, int id, int index, bool listBox = false)
{
    SendDlgItemMessageW(dialog, id, listBox ? LB_SETCURSEL : CB_SETCURSEL, index, 0);
    Notify(dialog, id, listBox ? LBN_SELCHANGE : CBN_SELCHANGE);
}

// This delivers the notification alone and leaves the button's own state as it is, which is why
// the radio buttons below are checked before they are clicked.
void Click(HWND dialog, int id)
{
    Notify(dialog, id, BN_CLICKED);
}

// Plays one press on a spin control. The control's position is left at 0 in the message, so a
// dialog can work from iDelta alone and has to know its current value itself.
void Spin(HWND dialog, int id, int delta)
{
    NMUPDOWN change {};
    change.hdr.hwndFrom = GetDlgItem(dialog, id);
    change.hdr.idFrom = id;
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    SendMessageW(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&change));
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Reads the entries in the order the box shows them. A failed count is -1 and yields an empty
// list, as an empty box does.
std::vector<CString> ComboItems(HWND dialog, int id)
{
    std::vector<CString> items;
    const int count = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// Rows count from 0 and pens from 1, so row 2 is pen 3. The columns are separated by tabs.
CString ListRow(HWND dialog, int id, int row)
{
    wchar_t text[128] = {};
    SendDlgItemMessageW(dialog, id, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return text;
}

class HPGLSheetTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        m_settings.pageCount = 3;
        // The plug-in's dialogs and texts, as while it exports.
        m_hostResources = AfxGetResourceHandle();
        // Dialog templates and strings are looked up in the current resource module, so it is set
        // before a sheet is built; the previous one is kept for TearDown.
        AfxSetResourceHandle(GetResourceModule());
    }
    void TearDown() override
    {
        // The sheet goes first, while the plug-in's resources are still current, and the base
        // fixture last, after the remaining messages have been pumped.
        m_sheet.reset();
        AfxSetResourceHandle(m_hostResources);
        // The answer is static and would otherwise reply to colour dialogs in later tests.
        QuarnUiGdi::CColourDlg::SetAnswer(nullptr);
        Pump();
        PluginTest::TearDown();
    }

    // The sheet open, modeless, on the Pens page.
    void Open()
    {
        // The sheet works on m_settings through a pointer: edits reach it at once, without an OK,
        // and the tests read it while the sheet is open.
        m_sheet = std::make_unique<CHPGLSettingsDlg>(&m_settings, nullptr);
        ASSERT_TRUE(m_sheet->Create());
        Pump();
        m_pens = m_sheet->GetPensPage().GetSafeHwnd();
        ASSERT_NE(m_pens, nullptr);
    }
    HWND PagePage()
    {
        // The Pens page is page 0 and the Page page is 1. It is activated and the messages pumped
        // before its window handle is taken.
        m_sheet->SetActivePage(1);
        Pump();
        return m_sheet->GetPagePage().GetSafeHwnd();
    }
    QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

    // Declared ahead of m_sheet, so the settings outlive the sheet that points to them.
    CHPGLSettings m_settings;
    std::unique_ptr<CHPGLSettingsDlg> m_sheet;
    HWND m_pens { nullptr };
    HINSTANCE m_hostResources { nullptr };
};

TEST_F(HPGLSheetTest, ThePagePageChoosesThePageTheUnitsAndTheResolution)
{
    Open();
    wchar_t caption[64] = {};
    GetWindowTextW(m_sheet->GetSafeHwnd(), caption, 64);
    EXPECT_EQ(CString(caption), CString(L"Export HPGL"));
    const HWND page = PagePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ComboItems(page, IDC_HPGL_PAGE_LIST), (std::vector<CString> { L"1", L"2", L"3" }));
    EXPECT_TRUE(Enabled(page, IDC_HPGL_PAGE_LIST));
    // The second entry. It is checked at the end of the test as page 1, counted from 0, so the
    // edits in between must not disturb it.
    Choose(page, IDC_HPGL_PAGE_LIST, 1);

    const CExportHPGLPageDlg& dlg = m_sheet->GetPagePage();
    // The value is the resolution in whole steps of the shown unit: thousandths of an inch,
    // hundredths of a centimetre or tenths of a millimetre.
    struct Step {
        const char* what;
        std::function<void()> act;
        LPCWSTR text;
        int value;
        float inches;
    };
    // The steps build on one another and their order matters. 0.016 inch is 0.04064 cm and shows
    // as 0.04; once a unit is chosen the rounded figure is what counts, so 0.04 cm is stored as
    // 0.01575 inch. The most is one inch: 30 mm becomes 25.4, a step down gives 25.3, and that is
    // 0.996 inch. Negative input and text that is no number both become 0.
    const Step steps[] = {
        { "the default (the settings keep 0.016 inch until it changes)", [] {}, L"0.04", 4, 0.016f },
        { "centimetres to inches", [&] { Choose(page, IDC_HPGL_RESOLUTION_UNIT, 0); }, L"0.016", 16, 0.016f },
        { "inches back to centimetres", [&] { Choose(page, IDC_HPGL_RESOLUTION_UNIT, 1); }, L"0.04", 4, 0.04f / 2.54f },
        { "centimetres to millimetres", [&] { Choose(page, IDC_HPGL_RESOLUTION_UNIT, 2); }, L"0.4", 4, 0.04f / 2.54f },
        { "millimetres past the most", [&] { Type(page, IDC_HPGL_RESOLUTION, L"30"); }, L"25.4", 254, 1.0f },
        { "a step down", [&] { Spin(page, IDC_HPGL_RESOLUTION_SPIN, -1); }, L"25.3", 253, 2.53f / 2.54f },
        { "inches", [&] { Choose(page, IDC_HPGL_RESOLUTION_UNIT, 0); }, L"0.996", 996, 0.996f },
        { "2 inches clamped", [&] { Type(page, IDC_HPGL_RESOLUTION, L"2"); }, L"1.000", 1000, 1.0f },
        { "below nothing", [&] { Type(page, IDC_HPGL_RESOLUTION, L"-1"); }, L"0.000", 0, 0.0f },
        { "no number", [&] { Type(page, IDC_HPGL_RESOLUTION, L"fine"); }, L"0.000", 0, 0.0f },
        { "a step up", [&] { Spin(page, IDC_HPGL_RESOLUTION_SPIN, 1); }, L"0.001", 1, 0.001f },
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Text(page, IDC_HPGL_RESOLUTION), CString(step.text)) << step.what;
        EXPECT_EQ(dlg.GetResolutionValue(), step.value) << step.what;
        EXPECT_NEAR(m_settings.curveResolution, step.inches, 1e-6) << step.what;
    }

    // The units are held between 10 and 10000, and the box is rewritten with the value that was
    // taken: 5 becomes 10, 20000 becomes 10000.
    Type(page, IDC_HPGL_UNITS, L"5");
    EXPECT_EQ(m_settings.plotterUnits, 10);
    EXPECT_EQ(Text(page, IDC_HPGL_UNITS), CString(L"10"));
    Type(page, IDC_HPGL_UNITS, L"20000");
    EXPECT_EQ(m_settings.plotterUnits, 10000);
    Type(page, IDC_HPGL_UNITS, L"2032");
    EXPECT_EQ(m_settings.plotterUnits, 2032);

    // CheckRadioButton changes the marks without notifying the dialog, so the click has to follow.
    CheckRadioButton(page, IDC_HPGL_CENTRE, IDC_HPGL_BOTTOM_LEFT, IDC_HPGL_CENTRE);
    Click(page, IDC_HPGL_CENTRE);
    EXPECT_EQ(m_settings.origin, OriginPageCentre);
    CheckRadioButton(page, IDC_HPGL_CENTRE, IDC_HPGL_BOTTOM_LEFT, IDC_HPGL_BOTTOM_LEFT);
    Click(page, IDC_HPGL_BOTTOM_LEFT);
    EXPECT_EQ(m_settings.origin, OriginBottomLeft);
    EXPECT_EQ(m_settings.page, 1);
}

TEST_F(HPGLSheetTest, OneDocumentPageIsTheOnlyChoice)
{
    // Set before opening, as the page list is made from the count when the sheet comes up.
    m_settings.pageCount = 1;
    Open();
    const HWND page = PagePage();
    EXPECT_EQ(ComboItems(page, IDC_HPGL_PAGE_LIST), (std::vector<CString> { L"1" }));
    EXPECT_FALSE(Enabled(page, IDC_HPGL_PAGE_LIST));
    EXPECT_EQ(SendDlgItemMessageW(page, IDC_HPGL_PAGE_LIST, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(HPGLSheetTest, WithoutItsLocalisedLibraryThePlugInShowsItsOwnResources)
{
    const HINSTANCE own = GetPluginModule();
    // If the named library cannot be loaded, the module passed in is returned, so there are always
    // resources to show.
    EXPECT_EQ(LoadResourceModule(own, L"QuarnHPGLNoSuchLoc.dll"), own);
    EXPECT_NE(GetResourceModule(), own) << "the localised library lies beside the program";
    EXPECT_EQ(QCLoadString(own, IDS_HPGL_PROGRESS), CString(L"Export HPGL"));
    EXPECT_EQ(QCLoadString(own, IDS_HPGL_UNUSED), CString(L"(Unused)"));
    // The sheet's pages from the plug-in's own dialogs.
    AfxSetResourceHandle(own);
    Open();
    EXPECT_EQ(SendDlgItemMessageW(m_pens, IDC_HPGL_PEN_LIST, LB_GETCOUNT, 0, 0), 256);
    EXPECT_NE(PagePage(), nullptr);
}

TEST_F(HPGLSheetTest, OnFirstUseThePensAreTheDefaultLibrary)
{
    Open();
    // The last two entries are commands rather than colours and stay at the end. Later tests
    // choose by position: 4 is Magenta and 8 is (Custom).
    std::vector<CString> colours { L"Black", L"Blue", L"Red", L"Green", L"Magenta", L"Yellow", L"Cyan", L"Brown",
                                   L"(Custom)", L"(Unused)" };
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_PEN_COLOUR), colours);
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY), (std::vector<CString> { L"(Default)" }));
    EXPECT_EQ(SendDlgItemMessageW(m_pens, IDC_HPGL_PEN_LIST, LB_GETCOUNT, 0, 0), 256);
    // A width is held in hundredths of a millimetre, so 35 shows as 0.35mm.
    EXPECT_EQ(ListRow(m_pens, IDC_HPGL_PEN_LIST, 0), CString(L"1\tBlack\t0.35mm\t32cm/s"));
    EXPECT_EQ(ListRow(m_pens, IDC_HPGL_PEN_LIST, 7), CString(L"8\tBrown\t0.35mm\t32cm/s"));
    // An unused pen keeps its width and velocity; only its colour name marks it as unused.
    EXPECT_EQ(ListRow(m_pens, IDC_HPGL_PEN_LIST, 8), CString(L"9\t(Unused)\t0.35mm\t32cm/s"));
    // The default library is selected and unchanged, so there is nothing to delete, save or reset.
    for (int id : { IDC_HPGL_LIBRARY_DELETE, IDC_HPGL_LIBRARY_SAVE, IDC_HPGL_PEN_RESET })
        EXPECT_FALSE(Enabled(m_pens, id)) << id;
    // Opening the sheet is enough to fill in the pens and colours, with no edit made.
    EXPECT_EQ(m_settings.pens[2], (CHPGLPen { L"Red", 35, 32 }));
    EXPECT_EQ(m_settings.colours.size(), 8u);
    EXPECT_EQ(m_settings.colours.at(L"Brown"), RGB(153, 102, 51));
}

TEST_F(HPGLSheetTest, APensWidthAndVelocityAreEditedAndReset)
{
    Open();
    Choose(m_pens, IDC_HPGL_PEN_LIST, 1, true);
    EXPECT_EQ(Text(m_pens, IDC_HPGL_PEN_WIDTH), CString(L"0.35"));
    struct Case {
        LPCWSTR typed;
        int width;
        LPCWSTR row;
    };
    // Digits past the hundredths are cut, not rounded: 0.355 gives 35. 9 mm is held to 500 and -1
    // to 0. The last case returns to 50 so that the spin below has a known start.
    const Case cases[] = {
        { L"0.5", 50, L"2\tBlue\t0.50mm\t32cm/s" },
        { L"0.355", 35, L"2\tBlue\t0.35mm\t32cm/s" },
        { L"9", 500, L"2\tBlue\t5.00mm\t32cm/s" },
        { L"-1", 0, L"2\tBlue\t0.00mm\t32cm/s" },
        { L"0.5", 50, L"2\tBlue\t0.50mm\t32cm/s" },
    };
    for (const Case& c : cases) {
        // No loss of focus is sent: the Pens page takes the width with every change of the text,
        // whereas the Page page's edits are finished by leaving them.
        SetDlgItemTextW(m_pens, IDC_HPGL_PEN_WIDTH, c.typed);
        EXPECT_EQ(m_settings.pens[1].width, c.width) << c.typed;
        EXPECT_EQ(ListRow(m_pens, IDC_HPGL_PEN_LIST, 1), CString(c.row)) << c.typed;
    }
    EXPECT_TRUE(Enabled(m_pens, IDC_HPGL_PEN_RESET));
    EXPECT_TRUE(Enabled(m_pens, IDC_HPGL_LIBRARY_SAVE));
    // One press is a tenth of a millimetre, ten of the stored hundredths: 50 becomes 60.
    Spin(m_pens, IDC_HPGL_PEN_WIDTH_SPIN, 1);
    EXPECT_EQ(m_settings.pens[1].width, 60);
    EXPECT_EQ(Text(m_pens, IDC_HPGL_PEN_WIDTH), CString(L"0.60"));
    // The velocity is held to at most 99, so the row's two digits are enough; 7 is shown as 07.
    SetDlgItemTextW(m_pens, IDC_HPGL_PEN_VELOCITY, L"150");
    EXPECT_EQ(m_settings.pens[1].velocity, 99);
    SetDlgItemTextW(m_pens, IDC_HPGL_PEN_VELOCITY, L"7");
    EXPECT_EQ(ListRow(m_pens, IDC_HPGL_PEN_LIST, 1), CString(L"2\tBlue\t0.60mm\t07cm/s"));

    // Reset takes the pen back to its state in the selected library. With no difference left,
    // resetting and saving are disabled again.
    Click(m_pens, IDC_HPGL_PEN_RESET);
    EXPECT_EQ(m_settings.pens[1], (CHPGLPen { L"Blue", 35, 32 }));
    EXPECT_EQ(Text(m_pens, IDC_HPGL_PEN_WIDTH), CString(L"0.35"));
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_PEN_RESET));
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_LIBRARY_SAVE));

    // Marked unused, pen 1 leaves the file's header.
    Choose(m_pens, IDC_HPGL_PEN_LIST, 0, true);
    Click(m_pens, IDC_HPGL_PEN_UNUSED);
    EXPECT_EQ(m_settings.pens[0].colourName, CString(L"(Unused)"));
    CHPGLFile file;
    ASSERT_TRUE(file.Open(Win(m_plots / "header.plt"), nullptr));
    file.WriteHeader(m_settings);
    file.Close();
    const std::vector<std::string> lines = Lines(ReadText(m_plots / "header.plt"));
    EXPECT_EQ(lines[1], "VS32,2;");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PW0.35,1;"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PW0.35,2;"), 1);
}

TEST_F(HPGLSheetTest, ALibraryIsSavedSelectedAndDeleted)
{
    Open();
    Choose(m_pens, IDC_HPGL_PEN_LIST, 2, true);
    SetDlgItemTextW(m_pens, IDC_HPGL_PEN_WIDTH, L"0.7");
    Choose(m_pens, IDC_HPGL_PEN_LIST, 9, true);
    Choose(m_pens, IDC_HPGL_PEN_COLOUR, 4);  // Magenta
    EXPECT_EQ(m_settings.pens[9].colourName, CString(L"Magenta"));
    SetDlgItemTextW(m_pens, IDC_HPGL_LIBRARY, L"Fine");
    // Setting the text from a program raises no edit change in a combo box, so the dialog is told
    // of the typed name here.
    Notify(m_pens, IDC_HPGL_LIBRARY, CBN_EDITCHANGE);
    Click(m_pens, IDC_HPGL_LIBRARY_SAVE);
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY), (std::vector<CString> { L"(Default)", L"Fine" }));
    // The saved library is now the one selected and equals the pens shown, so saving and resetting
    // have nothing to do.
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_LIBRARY_SAVE));
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_PEN_RESET));

    std::vector<CString> values;
    ASSERT_TRUE(Registry().GetValueNameList(L"HPGL\\Pens\\Fine", values));
    // Just the used pens are stored: the eight defaults and pen 10.
    EXPECT_EQ(values.size(), 9u);
    // A value is named after the pen's number and holds colour name, width and velocity. Pen 3 at
    // 0.7 mm reads Red,70,32.
    EXPECT_EQ(Registry().GetString(L"HPGL\\Pens\\Fine", L"3"), CString(L"Red,70,32"));
    EXPECT_EQ(Registry().GetString(L"HPGL\\Pens\\Fine", L"10"), CString(L"Magenta,35,32"));

    // Another export finds the library, and selecting it applies it.
    m_sheet.reset();
    Pump();
    CHPGLSettings fresh;
    fresh.pageCount = 1;
    // Assigned after the old sheet is gone, since that sheet pointed to these settings.
    m_settings = fresh;
    Open();
    // A saved library is listed but not applied on opening; the pens start from the default, with
    // width 35.
    EXPECT_EQ(m_settings.pens[2].width, 35);
    Choose(m_pens, IDC_HPGL_LIBRARY, 1);
    EXPECT_EQ(m_settings.pens[2], (CHPGLPen { L"Red", 70, 32 }));
    EXPECT_EQ(m_settings.pens[9], (CHPGLPen { L"Magenta", 35, 32 }));
    EXPECT_TRUE(Enabled(m_pens, IDC_HPGL_LIBRARY_DELETE));
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_PEN_RESET));

    // Deleting removes the key and falls back to the default library, so pen 3 has width 35 again
    // and pen 10 is unused.
    Click(m_pens, IDC_HPGL_LIBRARY_DELETE);
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY), (std::vector<CString> { L"(Default)" }));
    EXPECT_FALSE(Registry().KeyExists(L"HPGL\\Pens\\Fine"));
    EXPECT_EQ(m_settings.pens[2].width, 35);
    EXPECT_EQ(m_settings.pens[9].colourName, CString(L"(Unused)"));
    EXPECT_FALSE(Enabled(m_pens, IDC_HPGL_LIBRARY_DELETE));
}

TEST_F(HPGLSheetTest, TheLibraryChosenIsTheOneNamedWhateverTheBoxsOrder)
{
    // Listed by the registry as Zeta, then Alpha; the box sorts them.
    Registry().Set(L"HPGL\\Pens\\Zeta", L"1", L"Green,20,10");
    Registry().Set(L"HPGL\\Pens\\Alpha", L"1", L"Cyan,40,20");
    Open();
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY), (std::vector<CString> { L"(Default)", L"Alpha", L"Zeta" }));
    // Were the box's position used as an index into the registry's order, this would pick Zeta and
    // pen 1 would be green.
    Choose(m_pens, IDC_HPGL_LIBRARY, 1);
    EXPECT_EQ(m_settings.pens[0], (CHPGLPen { L"Cyan", 40, 20 }));
    Choose(m_pens, IDC_HPGL_LIBRARY, 2);
    EXPECT_EQ(m_settings.pens[0], (CHPGLPen { L"Green", 20, 10 }));
    // Zeta stores pen 1 alone, and a pen that a library does not mention becomes unused rather
    // than keeping its former colour.
    EXPECT_EQ(m_settings.pens[1].colourName, CString(L"(Unused)"));
}

TEST_F(HPGLSheetTest, SavingAsDefaultWritesAKeyOfThatName)
{
    Open();
    Choose(m_pens, IDC_HPGL_PEN_LIST, 0, true);
    SetDlgItemTextW(m_pens, IDC_HPGL_PEN_VELOCITY, L"12");
    SetDlgItemTextW(m_pens, IDC_HPGL_LIBRARY, L"(Default)");
    // The default library can be overwritten: the pens go under a key of its name and into the
    // first library in memory, and the box still has one entry.
    Click(m_pens, IDC_HPGL_LIBRARY_SAVE);
    EXPECT_EQ(Registry().GetString(L"HPGL\\Pens\\(Default)", L"1"), CString(L"Black,35,12"));
    EXPECT_EQ(m_sheet->GetPensPage().GetLibraries().front().pens[0].velocity, 12);
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY).size(), 1u);
}

TEST_F(HPGLSheetTest, ACustomColourIsNamedWithSevenCharactersAndKept)
{
    // The answer stands in for the user: it runs with the colour dialog, fills it in and returns
    // the button pressed.
    QuarnUiGdi::CColourDlg::SetAnswer([](QuarnUiGdi::CColourDlg& dialog) {
        EXPECT_EQ(dialog.GetNameText(), CString(L"Custom"));
        dialog.SetColour(QuarnGDI::CRGBColour(RGB(173, 216, 230)));
        SetDlgItemTextW(dialog.GetSafeHwnd(), QuarnUiGdi::CColourDlg::IdName, L"Light Blue");
        return IDOK;
    });
    Open();
    Choose(m_pens, IDC_HPGL_PEN_LIST, 1, true);
    Choose(m_pens, IDC_HPGL_PEN_COLOUR, 8);  // (Custom)
    // The name is cut to seven characters, so "Light Blue" is kept as "Light B" in the pen, the
    // colour table and the registry alike.
    EXPECT_EQ(m_settings.pens[1].colourName, CString(L"Light B"));
    EXPECT_EQ(m_settings.colours.at(L"Light B"), RGB(173, 216, 230));
    const std::vector<CString> colours = ComboItems(m_pens, IDC_HPGL_PEN_COLOUR);
    // Eight standard colours, the new one and the two commands. The new colour follows Brown and
    // moves (Custom) from 8 to 9.
    ASSERT_EQ(colours.size(), 11u);
    EXPECT_EQ(colours[8], CString(L"Light B"));
    EXPECT_EQ(colours[10], CString(L"(Unused)"));
    DWORD stored = 0;
    EXPECT_TRUE(Registry().Get(L"HPGL\\Colours", L"Light B", stored));
    EXPECT_EQ(stored, static_cast<DWORD>(RGB(173, 216, 230)));

    // A cancelled dialog leaves the pen as it was.
    QuarnUiGdi::CColourDlg::SetAnswer([](QuarnUiGdi::CColourDlg&) { return IDCANCEL; });
    Choose(m_pens, IDC_HPGL_PEN_LIST, 2, true);
    Choose(m_pens, IDC_HPGL_PEN_COLOUR, 9);  // (Custom), now ninth
    EXPECT_EQ(m_settings.pens[2].colourName, CString(L"Red"));

    // The next export lists it and plots with it.
    m_sheet.reset();
    Pump();
    // Starting from fresh settings shows that the colour comes back from the registry and not from
    // the earlier session.
    m_settings = CHPGLSettings();
    Open();
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_PEN_COLOUR)[8], CString(L"Light B"));
    EXPECT_EQ(m_settings.colours.at(L"Light B"), RGB(173, 216, 230));
}

TEST_F(HPGLSheetTest, DamagedLibrariesAndColoursReadAsZerosWithinRange)
{
    // Fields that are no numbers, or are missing, read as 0; 99999 is held to the greatest width
    // of 500 and -5 to 0.
    Registry().Set(L"HPGL\\Pens\\Damaged", L"1", L"Red,wide,fast");
    Registry().Set(L"HPGL\\Pens\\Damaged", L"2", L"Blue");
    Registry().Set(L"HPGL\\Pens\\Damaged", L"3", L"Green,99999,-5");
    Registry().Set(L"HPGL\\Pens\\Damaged", L"pen", L"Cyan,35,32");
    // Straddles the end of the table: pens 250 to 256 fit into the 256 entries, while 257 to 300
    // have no place and must not be written past it.
    for (int pen = 250; pen <= 300; ++pen) {
        CString name;
        name.Format(L"%d", pen);
        Registry().Set(L"HPGL\\Pens\\Damaged", name, L"Black,35,32");
    }
    // A number where a string is expected; pen 4 reads with width 0.
    Registry().Set(L"HPGL\\Pens\\Damaged", L"4", static_cast<DWORD>(7));
    Registry().Set(L"HPGL\\Colours", L"Odd", L"not a number");

    CHPGLPenStore store;
    const CHPGLPenLibrary library = store.LoadLibrary(L"Damaged");
    EXPECT_EQ(library.pens[0], (CHPGLPen { L"Red", 0, 0 }));
    EXPECT_EQ(library.pens[1], (CHPGLPen { L"Blue", 0, 0 }));
    EXPECT_EQ(library.pens[2], (CHPGLPen { L"Green", 500, 0 }));
    EXPECT_EQ(library.pens[3].width, 0);
    EXPECT_EQ(library.pens[255], (CHPGLPen { L"Black", 35, 32 }));
    // Entry 248 is pen 249, just below the loop's first, and so has to stay unused.
    EXPECT_EQ(library.pens[248].colourName, CString(L"(Unused)"));

    Open();
    EXPECT_EQ(ComboItems(m_pens, IDC_HPGL_LIBRARY).size(), 2u);
    EXPECT_EQ(m_settings.colours.count(L"Odd"), 1u);
    // The damaged colour keeps its name in the table and gets the value 0, which is black.
    EXPECT_EQ(m_settings.colours.at(L"Odd"), 0u);
}

TEST_F(HPGLSheetTest, ALibraryRoundTripsThroughTheRegistry)
{
    CHPGLPenLibrary library(L"Plotter A");
    // Covers the first and last pens and one between, the greatest width and velocity, and a pen
    // with both at 0, which still counts as used because it has a colour name.
    library.pens[0] = { L"Black", 25, 40 };
    library.pens[99] = { L"Light B", 500, 99 };
    library.pens[255] = { L"Red", 0, 0 };
    CHPGLPenStore store;
    store.SaveLibrary(library);
    EXPECT_EQ(store.GetLibraryNames(), (std::vector<CString> { L"Plotter A" }));
    const CHPGLPenLibrary read = store.LoadLibrary(L"Plotter A");
    EXPECT_EQ(read.name, library.name);
    // Compares the whole table, so the pens that were not stored also have to come back in their
    // initial state.
    EXPECT_TRUE(read.pens == library.pens);
    store.DeleteLibrary(L"Plotter A");
    EXPECT_TRUE(store.GetLibraryNames().empty());
}

} // namespace
