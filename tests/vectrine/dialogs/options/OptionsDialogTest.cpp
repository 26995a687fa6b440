// The Options dialog opened by its commands in the running program: every
// page on show (with a picture of each), refused entries, what OK applies,
// and the page and drawing-scale rules the pages share.
#include "../../commands/RunningProgram.h"

#include "dialogs/TipMan.h"
#include "dialogs/files/SaveSettingsDlg.h"
#include "dialogs/options/DrawingScalePg.h"
#include "dialogs/options/EaseOfUsePg.h"
#include "dialogs/options/GeneralPg.h"
#include "dialogs/options/LayoutPg.h"
#include "dialogs/options/OptionsManager.h"
#include "dialogs/options/SnappingPg.h"
#include "model/objects/ConnectorMan.h"
#include "model/settings/Misc.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"
#include "studio/frame/StudioManager.h"
#include "view/snap/SnapGrid.h"

#include <Vectrine/FileCmdsRes.h>
#include <Vectrine/ViewRes.h>
#include <Vectrine/StudioRes.h>
#include <Vectrine/OptionsRes.h>

#include <filesystem>
#include <functional>

// Runs the program's own commands and plays the user inside the dialogs they open. Most tests hand
// a step to the fixture's Open, which registers it as the answer for IDD_OPTIONS and sends the
// command; the step then selects pages, types into controls and gives back IDOK or IDCANCEL as the
// dialog's result. What a step sees is copied into locals it captures by reference, because the
// controls are gone once the dialog closes. After that the tests read the preferences, snap grid,
// drawing scale and undo stack to learn what OK stored and what Cancel left alone.
CVectrineApp theApp;

namespace {

using Step = std::function<int(OptionsManager&)>;

// Replaces the whole text of the control instead of sending keys. The id has to belong to the page
// passed in, since GetDlgItem looks only among that window's own children and each page is a
// window of its own.
void Type(CWnd& page, int id, const wchar_t* text) { ::SetWindowTextW(page.GetDlgItem(id)->GetSafeHwnd(), text); }

// Text beyond 127 characters is cut, as the buffer also holds the terminating zero.
std::wstring Text(CWnd& page, int id)
{
    wchar_t text[128] = {};
    page.GetDlgItemText(id, text, 128);
    return text;
}

} // namespace

class OptionsDialog : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_OPTIONS }; }

    // Opens the dialog with the command; the step plays the user.
    void Open(UINT command, Step step)
    {
        // The cast to OptionsManager is unchecked, so it holds only while IDD_OPTIONS is the
        // template of that class alone. The step is copied into the lambda.
        CAnsweredDialog::SetAnswer(IDD_OPTIONS, [step](CDialog& dialog) {
            return step(static_cast<OptionsManager&>(dialog));
        });
        // The dialog is modal, so the step has run to its end when Command returns; callers of
        // Open read their captured locals straight afterwards and depend on that.
        Command(command);
        ClearAnswers();
    }
};

TEST_F(OptionsDialog, EveryPageShowsWithItsTitleAndTheLastPageIsRemembered)
{
    struct Page { UINT id; const char* name; const wchar_t* title; };
    // The order matters at the end of the table: the loop leaves Auto Update on show, and both
    // later checks of the remembered page expect it. A page added after that row would have to be
    // named in those checks too.
    const Page pages[] = {
        { IDD_OPTIONS_GENERAL, "general", L"General" }, { IDD_OPTIONS_VIEW_QUALITY, "view-quality", L"View Quality" },
        { IDD_OPTIONS_LAYOUT, "layout", L"Layout" }, { IDD_OPTIONS_EASE_OF_USE, "ease-of-use", L"Ease of Use" },
        { IDD_OPTIONS_SNAPPING, "snapping", L"Snapping" }, { IDD_OPTIONS_DRAWING_SCALE, "drawing-scale", L"Drawing Scale" },
        { IDD_OPTIONS_STUDIO, "studio", L"Studio" }, { IDD_OPTIONS_AUTO_UPDATE, "auto-update", L"Auto Update" },
    };
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    UINT first = 0;
    Open(ID_OPTIONS_SNAPPING, [&](OptionsManager& dialog) {
        // Read before the loop selects anything, so it tells which page the command itself opened.
        first = dialog.GetCurrentPage()->GetID();
        dialog.ShowWindow(SW_SHOW);
        for (const Page& page : pages) {
            EXPECT_TRUE(dialog.SelectPage(page.id)) << page.name;
            EXPECT_EQ(dialog.GetCurrentPage()->GetID(), page.id);
            EXPECT_EQ(std::wstring(dialog.GetCurrentPage()->GetTitle().GetString()), page.title);
            // Looks at the page's own style bit, which IsWindowVisible would mix with the
            // visibility of its parents.
            EXPECT_TRUE(dialog.GetCurrentPage()->GetStyle() & WS_VISIBLE);
            // Paints at once. Without it the new page's WM_PAINT would still wait in the queue
            // while the picture is taken.
            dialog.UpdateWindow();
            const std::string path = std::string(VN_TEST_OUTPUT "/options-") + page.name + ".png";
            EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(path.c_str())));
        }
        // Cancel on purpose: the page is remembered even when the dialog's values are thrown away.
        return IDCANCEL;
    });
    EXPECT_EQ(first, static_cast<UINT>(IDD_OPTIONS_SNAPPING));
    EXPECT_EQ(OptionsManager::s_lastPageId, static_cast<UINT>(IDD_OPTIONS_AUTO_UPDATE));

    // Opened with no page of its own, the dialog shows the last one.
    OptionsManager dialog(view, 0);
    // This dialog is a local object run by DoModal rather than by a command, so the lambda uses it
    // directly and ignores its parameter. The variable first still holds the Snapping page from
    // above, so the check after DoModal passes only if this answer has run.
    CAnsweredDialog::SetAnswer(IDD_OPTIONS, [&](CDialog&) {
        first = dialog.GetCurrentPage()->GetID();
        return IDCANCEL;
    });
    dialog.DoModal();
    ClearAnswers();
    EXPECT_EQ(first, static_cast<UINT>(IDD_OPTIONS_AUTO_UPDATE));
}

TEST_F(OptionsDialog, RefusedEntriesGiveTheirMessageKeepThePageAndStoreNothing)
{
    struct Case { UINT page; int control; const wchar_t* text; const wchar_t* message; };
    // Outlives the table that points at it.
    const std::wstring tooLong(10000, L'7');
    // Most rows lie just outside the range their message names, such as 101 for 1 to 100 or 1000.5
    // for an upper end of 1000. A null message, as for the 10000 digits, means that only the
    // number of message boxes is checked and not the wording.
    const Case cases[] = {
        { IDD_OPTIONS_GENERAL, IDC_GENERAL_AUTOSAVE_MINUTES, L"700", L"Please enter a number between 1 and 600" },
        { IDD_OPTIONS_GENERAL, IDC_GENERAL_UNDO, L"-1", L"Please enter a number between 0 and 10000" },
        { IDD_OPTIONS_SNAPPING, IDC_SNAP_HORIZONTAL_SUBDIVISIONS, L"101", L"Please enter a number between 1 and 100" },
        { IDD_OPTIONS_SNAPPING, IDC_SNAP_VERTICAL, L"1000.5", L"Please enter a number between 0.010 and 1000.00" },
        { IDD_OPTIONS_AUTO_UPDATE, IDC_UPDATE_DAYS, L"0", L"Please enter a number between 1 and 365" },
        { IDD_OPTIONS_DRAWING_SCALE, IDC_SCALE_RULER_DISTANCE, L"0", L"Please enter a number between 0.001 and 10000.00" },
        { IDD_OPTIONS_LAYOUT, IDC_LAYOUT_BRIDGE_GAP, L"3 in", L"Please enter a number between 0.00in and 2.00in" },
        { IDD_OPTIONS_LAYOUT, IDC_LAYOUT_NUDGE, tooLong.c_str(), nullptr },
    };
    // Kept to show that the -1 typed into the undo field in the second row does not reach the
    // preferences.
    const int undo = CPreferences::Tools().GetUndoOrderingLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.control);
        s_boxes.clear();
        const std::wstring typed = c.text;
        Open(ID_OPTIONS_GENERAL, [&](OptionsManager& dialog) {
            // CheckDlgButton sets the mark but notifies nobody, so BN_CLICKED is sent by hand to
            // let the page react as it does to a real click before the distance is typed.
            if (c.page == IDD_OPTIONS_DRAWING_SCALE) {
                dialog.SelectPage(c.page);
                dialog.GetCurrentPage()->CheckDlgButton(IDC_SCALE_ON, BST_CHECKED);
                dialog.GetCurrentPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCALE_ON, BN_CLICKED));
            }
            EXPECT_TRUE(dialog.SelectPage(c.page));
            Type(*dialog.GetCurrentPage(), c.control, typed.c_str());
            // The target has to differ from the page under test, or nothing would be left and no
            // value checked. With the present rows it is the Studio page each time; the other
            // branch serves a row for Studio itself.
            const UINT other = c.page == IDD_OPTIONS_STUDIO ? IDD_OPTIONS_GENERAL : IDD_OPTIONS_STUDIO;
            EXPECT_FALSE(dialog.SelectPage(other));
            EXPECT_EQ(dialog.GetCurrentPage()->GetID(), c.page);
            // The refusal has to bring the user back to the offending field, not just to its page.
            EXPECT_EQ(::GetFocus(), dialog.GetCurrentPage()->GetDlgItem(c.control)->GetSafeHwnd());
            // OK with the value still there refuses it again and keeps the
            // page.
            dialog.SendMessage(WM_COMMAND, IDOK);
            EXPECT_EQ(dialog.GetCurrentPage()->GetID(), c.page);
            return IDCANCEL;
        });
        // One box comes from the refused page change and one from the refused OK; the IDCANCEL
        // that closes the dialog adds none. It is an ASSERT because s_boxes[0] is read next.
        ASSERT_EQ(s_boxes.size(), 2u);
        if (c.message != nullptr) {
            EXPECT_EQ(s_boxes[0], c.message);
        }
    }
    EXPECT_EQ(CPreferences::Tools().GetUndoOrderingLevel(), undo);
}

TEST_F(OptionsDialog, OkAppliesEveryPageAndLeavesTheImportWizard)
{
    // No page visited here is given a value for the import wizard, so it is switched on first and
    // has to be still on after OK.
    CPreferences::Wizards().SetImportWizard(TRUE);
    // The General page shows this 120 as "96 DPI", and OK then stores 96 although the step does
    // not touch the list.
    CPreferences::Files().SetOleResolution(120);
    CConnectorMan& connectors = doc->GetConnectorMan();
    // Copies taken before the dialog opens; connectors is a reference and will show the changed
    // values afterwards.
    const int standoff = connectors.GetStandoff(), radius = connectors.GetBridgeRadius(), gap = connectors.GetBridgeGap();
    bool shownAs96 = false;
    Open(ID_OPTIONS_GENERAL, [&](OptionsManager& dialog) {
        CWnd& general = *dialog.GetCurrentPage();
        wchar_t shown[32] = {};
        static_cast<CComboBox*>(general.GetDlgItem(IDC_GENERAL_RESOLUTION))->GetWindowText(shown, 32);
        shownAs96 = std::wstring(shown) == L"96 DPI";
        Type(general, IDC_GENERAL_UNDO, L"20");
        // Leaving a page checks its values, so each entry in this step has to be valid or the next
        // SelectPage would be refused. Entries on pages already left still count when OK comes.
        dialog.SelectPage(IDD_OPTIONS_VIEW_QUALITY);
        // No BN_CLICKED is needed here, unlike for IDC_SCALE_ON: OK reads the state of the box
        // itself.
        dialog.GetCurrentPage()->CheckDlgButton(IDC_QUALITY_REAL_TIME, BST_CHECKED);
        dialog.SelectPage(IDD_OPTIONS_LAYOUT);
        Type(*dialog.GetCurrentPage(), IDC_LAYOUT_BRIDGE_GAP, L"0.2 in");
        dialog.SelectPage(IDD_OPTIONS_EASE_OF_USE);
        dialog.GetCurrentPage()->CheckDlgButton(IDC_EASE_HELPFUL_CURSORS, BST_CHECKED);
        dialog.SelectPage(IDD_OPTIONS_SNAPPING);
        Type(*dialog.GetCurrentPage(), IDC_SNAP_HORIZONTAL_SUBDIVISIONS, L"7");
        dialog.SelectPage(IDD_OPTIONS_AUTO_UPDATE);
        Type(*dialog.GetCurrentPage(), IDC_UPDATE_DAYS, L"9");
        return IDOK;
    });
    EXPECT_TRUE(shownAs96);
    EXPECT_EQ(CPreferences::Files().GetOleResolution(), 96);
    EXPECT_EQ(CPreferences::Tools().GetUndoOrderingLevel(), 20);
    EXPECT_TRUE(CPreferences::Tools().IsRealTimeEditing());
    EXPECT_TRUE(CPreferences::View().IsHelpfulCursors());
    EXPECT_TRUE(CPreferences::Wizards().IsImportWizard());
    // The new period has to arrive twice, in the grid of the open view and in the default grid.
    EXPECT_EQ(view->GetSnapGrid().GetMajorPeriod(CSnapGrid::Horizontal), 7);
    EXPECT_EQ(CSnapGrid::Default().GetMajorPeriod(CSnapGrid::Horizontal), 7);
    EXPECT_EQ(CMisc::Instance()->GetAutoUpdateInterval(), 9);
    // 0.2 inch at 72000 units to the inch is 14400 units.
    EXPECT_EQ(connectors.GetBridgeGap(), 14400);

    // One undoable change brings all three connector values back.
    ASSERT_TRUE(doc->GetCmdStack().CanUndo(0));
    Command(ID_EDIT_UNDO);
    // Standoff and radius were not typed into, yet the undo step covers them together with the
    // gap, so they must come back unharmed.
    EXPECT_EQ(connectors.GetStandoff(), standoff);
    EXPECT_EQ(connectors.GetBridgeRadius(), radius);
    EXPECT_EQ(connectors.GetBridgeGap(), gap);
    // Undo took away the only step, so the changes made on the other pages recorded none of their
    // own.
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));

    // A snapping change alone records nothing to undo.
    Open(ID_OPTIONS_SNAPPING, [&](OptionsManager& dialog) {
        dialog.GetCurrentPage()->CheckDlgButton(IDC_SNAP_SNAPPING, BST_CHECKED);
        return IDOK;
    });
    EXPECT_TRUE(CPreferences::View().IsSnapping());
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
}

TEST_F(OptionsDialog, SnappingShowsLinesPerRulerUnitOfTheDrawingScale)
{
    // 1 cm on the page stands for 5 m.
    CDrawingScale scale;
    // GetUnitFactor tells how many of a unit make an inch, so units per inch divided by it is the
    // length of one such unit. The last argument is therefore five metres in internal units.
    scale.Set(kUnitCentimetres, 1.0, kUnitMetres, 5.0 * GetUnitsPerInch() / GetUnitFactor(kUnitMetres));
    const double centimetre = GetUnitsPerInch() / GetUnitFactor(kUnitCentimetres);
    EXPECT_NEAR(CSnappingPg::LinesPerUnit(centimetre, scale, kUnitMetres), 0.2, 1e-6);
    // The same formula turns lines per unit back into a spacing, because it divides a constant by
    // its argument. The tolerance is wider as the result is a length of many thousand units.
    EXPECT_NEAR(CSnappingPg::LinesPerUnit(0.2, scale, kUnitMetres), centimetre, 1e-3);

    // GetDrawingScale and GetSlice give references, so these two lines change the document and the
    // view themselves before the dialog reads them.
    doc->GetDrawingScale() = scale;
    view->GetSnapGrid().GetSlice(CSnapGrid::Horizontal).SetSpacing(centimetre);
    std::wstring lines, unit;
    Open(ID_OPTIONS_SNAPPING, [&](OptionsManager& dialog) {
        lines = Text(*dialog.GetCurrentPage(), IDC_SNAP_HORIZONTAL);
        unit = Text(*dialog.GetCurrentPage(), IDC_SNAP_HORIZONTAL_UNIT);
        return IDCANCEL;
    });
    // The narrow tolerance asks for a field that reads 0.2 itself, not a number rounded close to
    // it.
    EXPECT_NEAR(std::wcstod(lines.c_str(), nullptr), 0.2, 1e-9) << lines;
    EXPECT_EQ(unit, L"m");
}

TEST_F(OptionsDialog, LayoutUnitChangesBothUnitsOnlyAtOneToOne)
{
    struct Case { bool scaled; int page; int ruler; };
    // At 1:1 the chosen millimetres become both page and ruler unit. With a scale of 1 cm to 5 m
    // only the ruler unit follows, and the page keeps its centimetres.
    const Case cases[] = { { false, kUnitMillimetres, kUnitMillimetres }, { true, kUnitCentimetres, kUnitMillimetres } };
    for (const Case& c : cases) {
        CDrawingScale scale;
        if (c.scaled)
            scale.Set(kUnitCentimetres, 1.0, kUnitMetres, 5.0 * GetUnitsPerInch() / GetUnitFactor(kUnitMetres));
        else
            scale.SetUnit(kUnitInches);
        doc->GetDrawingScale() = scale;
        Open(ID_OPTIONS_GENERAL, [&](OptionsManager& dialog) {
            dialog.SelectPage(IDD_OPTIONS_LAYOUT);
            auto* pUnits = static_cast<CComboBox*>(dialog.GetCurrentPage()->GetDlgItem(IDC_LAYOUT_RULER_UNITS));
            // SetCurSel raises no CBN_SELCHANGE, so the next statement sends it, with the combo
            // box's handle in LPARAM as Windows does.
            pUnits->SetCurSel(FindScaleUnit(kUnitMillimetres));
            dialog.GetCurrentPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAYOUT_RULER_UNITS, CBN_SELCHANGE),
                                                 reinterpret_cast<LPARAM>(pUnits->m_hWnd));
            return IDOK;
        });
        EXPECT_EQ(doc->GetDrawingScale().GetPageUnit(), c.page) << c.scaled;
        EXPECT_EQ(doc->GetDrawingScale().GetWorldUnit(), c.ruler) << c.scaled;
        EXPECT_EQ(doc->GetDrawingScale().IsScaled(), c.scaled);
    }

    // Unticking "Scale Drawing" leaves 1:1 in the former ruler unit.
    Open(ID_OPTIONS_DRAWING_SCALE, [&](OptionsManager& dialog) {
        // Starts from what the loop's second case left: a scaled drawing with centimetres on the
        // page and millimetres on the ruler. That the page unit then turns to millimetres shows it
        // is taken from the ruler.
        dialog.GetCurrentPage()->CheckDlgButton(IDC_SCALE_ON, BST_UNCHECKED);
        dialog.GetCurrentPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCALE_ON, BN_CLICKED));
        return IDOK;
    });
    EXPECT_FALSE(doc->GetDrawingScale().IsScaled());
    EXPECT_EQ(doc->GetDrawingScale().GetPageUnit(), kUnitMillimetres);
    EXPECT_EQ(doc->GetDrawingScale().GetWorldUnit(), kUnitMillimetres);
}

TEST_F(OptionsDialog, MovingTheLastPaneUpGivesItTheNextToLastPriority)
{
    CStudioManager* pStudio = GetStudioManager();
    ASSERT_NE(pStudio, nullptr);
    std::vector<VNDockPane*> panes;
    // GetPane may give null for an index, and such gaps are left out.
    for (int i = 0; i < pStudio->GetPaneCount(); ++i)
        if (VNDockPane* pPane = pStudio->GetPane(i))
            panes.push_back(pPane);
    // The step selects list entry 12 and the checks index panes[11] and panes[12], so another
    // number of panes must end the test here.
    ASSERT_EQ(panes.size(), 13u);
    // Gives pane i the order i, so that an entry's place in the list is also its index in panes.
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i]->SetCollapseOrder(static_cast<int>(i));
    // Both start as the opposite of what is expected, so a step that did not run would fail the
    // test.
    bool upEnabled = false, downEnabled = true;
    Open(ID_STUDIO_OPTIONS, [&](OptionsManager& dialog) {
        CWnd& studio = *dialog.GetCurrentPage();
        auto* pList = static_cast<CListBox*>(studio.GetDlgItem(IDC_STUDIO_ORDER));
        EXPECT_FALSE(studio.GetDlgItem(IDC_STUDIO_MOVE_UP)->IsWindowEnabled());
        pList->SetCurSel(12);
        // A list box does not report a selection made by SetCurSel; the page updates its two
        // buttons only on this message.
        studio.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STUDIO_ORDER, LBN_SELCHANGE), reinterpret_cast<LPARAM>(pList->m_hWnd));
        upEnabled = studio.GetDlgItem(IDC_STUDIO_MOVE_UP)->IsWindowEnabled();
        downEnabled = studio.GetDlgItem(IDC_STUDIO_MOVE_DOWN)->IsWindowEnabled();
        studio.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STUDIO_MOVE_UP, BN_CLICKED));
        return IDOK;
    });
    EXPECT_TRUE(upEnabled);
    EXPECT_FALSE(downEnabled);
    // Up swaps two neighbours: pane 12 takes 11 and pane 11 takes 12, while panes 0 to 10 keep
    // their numbers.
    EXPECT_EQ(panes[12]->GetCollapseOrder(), 11);
    EXPECT_EQ(panes[11]->GetCollapseOrder(), 12);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(panes[i]->GetCollapseOrder(), static_cast<int>(i));
}

TEST_F(OptionsDialog, ResetOnEaseOfUseShowsFiredTipsAgain)
{
    constexpr UINT kTip = 61001;
    int shown = 0;
    CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog&) {
        ++shown;
        return IDOK;
    });
    // An event tip shows once: its "don't show this tip again" starts ticked.
    EXPECT_TRUE(GetTipMan()->ShowTip(kTip, false, true, Frame()));
    // The first showing was closed with the box ticked, so this call opens no dialog and leaves
    // the counter at 1.
    EXPECT_FALSE(GetTipMan()->ShowTip(kTip, false, true, Frame()));
    Open(ID_OPTIONS_GENERAL, [&](OptionsManager& dialog) {
        dialog.SelectPage(IDD_OPTIONS_EASE_OF_USE);
        dialog.GetCurrentPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASE_RESET_TIPS, BN_CLICKED));
        // Cancel, and still the tip shows again below: the reset works at once and does not wait
        // for OK.
        return IDCANCEL;
    });
    EXPECT_TRUE(GetTipMan()->ShowTip(kTip, false, true, Frame()));
    // Open clears the fixture's answers, yet the tip's answer outlives that call, so it is taken
    // away by hand here.
    CAnsweredDialog::SetAnswer(IDD_TIP, {});
    EXPECT_EQ(shown, 2);
}

TEST_F(OptionsDialog, SaveSettingsPicture)
{
    CSaveSettingsDialog dialog(view);
    // Created without a modal loop, so no answer is needed; the window has to be destroyed by hand
    // before the local object goes.
    ASSERT_TRUE(dialog.Create(IDD_SAVE_SETTINGS, Frame()));
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    EXPECT_FALSE(dialog.GetDlgItem(IDC_SAVE_HELP)->IsWindowVisible());
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/save-settings.png")));
    dialog.DestroyWindow();
}

TEST(OptionsTitleStrip, StepsFromShadowToFaceWithoutPassingIt)
{
    const COLORREF left = RGB(128, 128, 128), right = RGB(212, 208, 200);
    EXPECT_EQ(OptionsManager::StripColour(0, 100, left, right), left);
    // Each channel goes 99 hundredths of the way and drops the fraction: red 128 + 83.16 gives
    // 211, green 128 + 79.2 gives 207, blue 128 + 71.28 gives 199.
    EXPECT_EQ(OptionsManager::StripColour(99, 100, left, right), RGB(211, 207, 199));
    for (int x = 0; x < 100; ++x) {
        const COLORREF c = OptionsManager::StripColour(x, 100, left, right);
        EXPECT_LE(GetRValue(c), 212);
        EXPECT_LE(GetBValue(c), 200);
    }
}
