// Frame Properties, Animation Properties and Animation Page Setup on an
// animation of four frames: what each shows, what it refuses, and the change
// its opener makes (with its one undo step where there is one).
#include "../../commands/RunningProgram.h"

#include "dialogs/animation/AnimationPageSetupDlg.h"
#include "dialogs/animation/AnimationPropertiesDlg.h"
#include "dialogs/animation/FramePropertiesDlg.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/DrawingScale.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/units/Measure.h"

#include <Vectrine/PageDialogsRes.h>
#include <Vectrine/MainFrameRes.h>

#include <filesystem>

// Calls each dialog's static Edit on a document of four frames, while a registered lambda plays
// the user: it notes what the controls show, enters new values and gives back IDOK or IDCANCEL.
// The tables of cases call Prepare again and clear the command stack for each row, so rows do not
// depend on one another. The frame and animation property tests compare ArchiveForm before the
// dialog with its state after a refusal or an Undo, which catches changes no single check names.
// The page setup tests also go through the list of stock sizes saved in the registry.
CVectrineApp theApp;

namespace {

std::wstring Text(CWnd& dialog, int id)
{
    wchar_t text[128] = {};
    dialog.GetDlgItemText(id, text, 128);
    return text;
}

// Setting the text of a single-line edit raises EN_CHANGE just as typing does. The page setup test
// depends on it, since its choice of size follows the typed numbers with no further message.
void Type(CWnd& dialog, int id, const wchar_t* text) { dialog.SetDlgItemText(id, text); }

// Sends the notification only and moves no mark, so a radio button has to be checked before it is
// clicked this way.
void Click(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Picture(CDialog& dialog, const char* name)
{
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // The window must be visible and painted before it is saved, hence the order of these calls.
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    const std::string path = std::string(VN_TEST_OUTPUT "/") + name + ".png";
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(path.c_str())));
}

} // namespace

class AnimationDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override
    {
        return { IDD_FRAME_PROPERTIES, IDD_ANIMATION_PROPERTIES, IDD_ANIMATION_PAGE_SETUP };
    }

    // Four frames "Frame 1" .. "Frame 4", shown for 50 hundredths each.
    void Prepare() override
    {
        doc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeAnimation);
        CSpread& spread = Spread();
        // Adds only the layers that are lacking, so calling Prepare again for the next case leaves
        // the count at four.
        while (spread.GetLayerCount() < 4) {
            Kernel::CPtr<CLayer> layer(new CLayer(L"Frame"));
            layer->SetSpread(&spread);
            spread.AddLayer(layer.Get());
        }
        for (int i = 0; i < spread.GetLayerCount(); ++i) {
            CLayer* pLayer = spread.GetLayer(i);
            CString name;
            name.Format(L"Frame %d", i + 1);
            // Name, style and time are set on every frame, old or new, which wipes out what an
            // earlier case changed.
            pLayer->SetName(name);
            pLayer->SetFrameStyle(CLayer::FrameNormal);
            pLayer->SetFrameDuration(50);
        }
        // The first value is the default frame time and the second the loop count, where -1 means
        // continuously.
        doc->GetAnimationInfo().SetValues(50, -1);
    }

    CSpread& Spread() const { return *doc->GetSpread(0); }
    // Counts from 0, so Frame(1) is the one named "Frame 2".
    CLayer& Frame(int i) const { return *Spread().GetLayer(i); }
};

// The frame's values are shown, a name another frame has is refused with a
// message and the dialog stays, the frame's own name is taken, and OK gives
// one step "Rename Layer" that Undo takes back whole.
TEST_F(AnimationDialogs, FramePropertiesRenamesStylesAndTimesAFrameAsOneStep)
{
    struct Case {
        const char* what;
        const wchar_t* name;
        int style;  // radio index
        const wchar_t* duration;
        bool accepted;
        const wchar_t* message;
    };
    // The style is used twice, as an offset from IDC_FRAME_NORMAL and as the frame style expected
    // afterwards, so radio buttons and style values must run in the same order. The refused time
    // of 0 has no message here, so its wording is not checked.
    const Case cases[] = {
        { "its own name, a new time", L"Frame 2", 0, L"75", true, nullptr },
        { "a new name and overlay", L"Intro", 1, L"120", true, nullptr },
        { "another frame's name is refused", L"Frame 3", 2, L"50", false, L"\"Frame 3\" already exists." },
        { "only an exact match is refused", L"frame 3", 2, L"5", true, nullptr },
        { "a time of 0 is refused", L"Later", 0, L"0", false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();
        // Emptied after Prepare, so that a step found later can only come from the dialog. The
        // modified flag is cleared for the same reason.
        doc->ClearCmdStack();
        doc->SetModifiedFlag(FALSE);
        s_boxes.clear();
        const std::string before = ArchiveForm();
        std::wstring shownName, shownTime;
        int shownStyle = -1;
        bool nameSelected = false;
        CAnsweredDialog::SetAnswer(IDD_FRAME_PROPERTIES, [&](CDialog& dialog) {
            shownName = Text(dialog, IDC_FRAME_NAME);
            shownTime = Text(dialog, IDC_FRAME_DURATION);
            shownStyle = dialog.GetCheckedRadioButton(IDC_FRAME_NORMAL, IDC_FRAME_BACKGROUND);
            int start = 0, end = 0;
            // A full selection runs from 0 to the length of the name, here 0 to 7 for "Frame 2",
            // so typing would replace it at once.
            static_cast<CEdit*>(dialog.GetDlgItem(IDC_FRAME_NAME))->GetSel(start, end);
            nameSelected = start == 0 && end == static_cast<int>(shownName.size()) &&
                           ::GetFocus() == dialog.GetDlgItem(IDC_FRAME_NAME)->m_hWnd;
            Type(dialog, IDC_FRAME_NAME, c.name);
            dialog.CheckRadioButton(IDC_FRAME_NORMAL, IDC_FRAME_BACKGROUND, IDC_FRAME_NORMAL + c.style);
            Type(dialog, IDC_FRAME_DURATION, c.duration);
            // Compares addresses to find the second row, so the picture is taken once and shows
            // changed values.
            if (&c == &cases[1])
                Picture(dialog, "frame-properties");
            if (c.accepted)
                return IDOK;
            // OK is sent while the dialog is open, so the refusal happens inside it; the IDCANCEL
            // that follows is what closes it and makes Edit return false.
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        });
        const bool applied = CFramePropertiesDlg::Edit(view, *doc, Spread(), 1);
        EXPECT_EQ(shownName, L"Frame 2");
        EXPECT_EQ(shownTime, L"50");
        EXPECT_EQ(shownStyle, IDC_FRAME_NORMAL);
        EXPECT_TRUE(nameSelected) << "the name is selected and has the focus";
        EXPECT_EQ(applied, c.accepted);
        if (c.message != nullptr) {
            ASSERT_EQ(s_boxes.size(), 1u);
            EXPECT_EQ(s_boxes[0], c.message);
        }
        if (!c.accepted) {
            // A refused entry must leave no trace at all, neither in the archive nor on the undo
            // stack, although name, style and time had all been filled in.
            EXPECT_EQ(ArchiveForm(), before);
            EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
            continue;
        }
        EXPECT_TRUE(s_boxes.empty());
        EXPECT_EQ(Frame(1).GetName(), c.name);
        EXPECT_EQ(Frame(1).GetFrameStyle(), c.style);
        EXPECT_EQ(Frame(1).GetFrameDuration(), std::stoi(std::wstring(c.duration)));
        EXPECT_TRUE(doc->IsModified());
        // The step has this label even in the first row, where the name stays and only the time
        // changes.
        EXPECT_EQ(UndoText(), L"Rename Layer");
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before) << "Undo restores name, style and time";
        // Nothing is left after one Undo, so name, style and time were a single step.
        EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
    }
}

// What the dialog offers follows the document, OK stores the loop count
// (-1 continuously) and the default time, and the frames' times only when
// each frame is to show equally long; one step, taken back by Undo.
TEST_F(AnimationDialogs, AnimationPropertiesStoresLoopsAndFrameTimes)
{
    struct Case {
        const char* what;
        bool mixed;       // frame 3 shows longer than the others
        int loops;        // the document's loop count
        int radio;        // 0 continuously, 1 repeat
        const wchar_t* loopsText;
        int eachFrame;    // -1: leave the box as shown
        const wchar_t* timeText;
        int storedLoops;
        int storedTime;
        std::vector<int> frames;
    };
    // In the first row the times differ, so the box starts unticked with 10 as its time; OK stores
    // that 10 as the default but leaves 50, 50, 120, 50. In the third the document loops without
    // end, and the typed values give 2 loops and 25 for all four frames.
    const Case cases[] = {
        { "mixed delays: the box is off with 10, OK leaves the frames", true, 3, 1, nullptr, -1, nullptr, 3, 10,
          { 50, 50, 120, 50 } },
        { "loop continuously stores -1", false, 3, 0, nullptr, -1, nullptr, -1, 50, { 50, 50, 50, 50 } },
        { "every frame for 25, twice", true, -1, 1, L"2", 1, L"25", 2, 25, { 25, 25, 25, 25 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();
        // Index 2 is the third frame. It is changed before the archive is taken, so Undo has to
        // bring the 120 back as well.
        if (c.mixed)
            Frame(2).SetFrameDuration(120);
        doc->GetAnimationInfo().SetValues(50, c.loops);
        doc->ClearCmdStack();
        const std::string before = ArchiveForm();
        std::wstring shownTime, shownLoops;
        bool checked = false, timeEnabled = false, loopsEnabled = false;
        CAnsweredDialog::SetAnswer(IDD_ANIMATION_PROPERTIES, [&](CDialog& dialog) {
            shownTime = Text(dialog, IDC_ANIM_FRAME_TIME);
            shownLoops = Text(dialog, IDC_ANIM_LOOPS);
            checked = dialog.IsDlgButtonChecked(IDC_ANIM_EACH_FRAME) != 0;
            timeEnabled = dialog.GetDlgItem(IDC_ANIM_FRAME_TIME)->IsWindowEnabled() != FALSE;
            loopsEnabled = dialog.GetDlgItem(IDC_ANIM_LOOPS)->IsWindowEnabled() != FALSE;
            // CheckRadioButton sends no notification, so the loops field may still be disabled
            // when the third row writes to it. Setting text works on a disabled control too, and
            // OK reads it according to the chosen radio button.
            dialog.CheckRadioButton(IDC_ANIM_LOOP_CONTINUOUSLY, IDC_ANIM_REPEAT, IDC_ANIM_LOOP_CONTINUOUSLY + c.radio);
            if (c.loopsText != nullptr)
                Type(dialog, IDC_ANIM_LOOPS, c.loopsText);
            // -1 leaves the box as the dialog set it, which is how the first two rows check the
            // default.
            if (c.eachFrame >= 0)
                dialog.CheckDlgButton(IDC_ANIM_EACH_FRAME, c.eachFrame);
            if (c.timeText != nullptr)
                Type(dialog, IDC_ANIM_FRAME_TIME, c.timeText);
            if (&c == &cases[0])
                Picture(dialog, "animation-properties");
            return IDOK;
        });
        ASSERT_TRUE(CAnimationPropertiesDlg::Edit(view, *doc));
        EXPECT_EQ(shownTime, c.mixed ? L"10" : L"50");
        EXPECT_EQ(checked, !c.mixed);
        EXPECT_EQ(timeEnabled, !c.mixed);
        // A document that loops continuously has no count to show, so the field holds 1 and is
        // disabled.
        EXPECT_EQ(shownLoops, c.loops == -1 ? L"1" : std::to_wstring(c.loops));
        EXPECT_EQ(loopsEnabled, c.loops != -1);
        EXPECT_EQ(doc->GetAnimationInfo().GetSecondValue(), c.storedLoops);
        EXPECT_EQ(doc->GetAnimationInfo().GetFirstValue(), c.storedTime);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Frame(i).GetFrameDuration(), c.frames[size_t(i)]) << "frame " << i;
        EXPECT_EQ(UndoText(), L"Animation Properties");
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(ArchiveForm(), before);
        // The loop count and default time are checked by themselves too, besides the comparison of
        // archives.
        EXPECT_EQ(doc->GetAnimationInfo().GetSecondValue(), c.loops);
        EXPECT_EQ(doc->GetAnimationInfo().GetFirstValue(), 50);
    }
}

// A size within 5 units of a stock size, either way round, is that size;
// anything else is none.
TEST_F(AnimationDialogs, StockSizesMatchWithinFiveUnitsAndTurned)
{
    // A list built in memory, so the result rests on neither the registry nor a dialog.
    CAnimationSizes sizes;
    sizes.Add(CPageSize(CString(L"Banner"), 351000, 45000, 1));
    sizes.Add(CPageSize(CString(L"Icon"), 37500, 37500, 1));
    struct Case { int width, height, found; };
    // The limit of 5 is included: 351005 by 44995 is off by 5 each way and matches, while 351006
    // or 44994 is off by 6 and gives -1. The result is the index in the list, so 0 is a hit.
    const Case cases[] = {
        { 351000, 45000, 0 }, { 351005, 44995, 0 }, { 45000, 351000, 0 }, { 44995, 351005, 0 },
        { 351006, 45000, -1 }, { 351000, 44994, -1 }, { 37505, 37495, 1 }, { 0, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAnimationPageSetupDlg::FindSize(sizes, c.width, c.height), c.found)
            << c.width << " x " << c.height;
}

// The dialog in pixels: a typed stock size selects it, another size selects
// "Custom" (made once), Tall turns a wide page once, a chosen stock size
// clears the margins; OK writes the page and the list with its "Custom".
TEST_F(AnimationDialogs, AnimationPageSetupPicksTurnsAndWritesThePage)
{
    // A fresh list of stock sizes in the registry.
    CAnimationSizes stock;
    // Saved before the dialog opens, because it takes its list from there. The defaults also fix
    // the order used below, with the banner at index 0, and hold no "Custom" that would upset the
    // count.
    stock.SetDefaults();
    stock.Save();
    // 750 units to the pixel, so the sheet is 225000 by 150000 units and the margins below are 1,
    // 2, 3 and 4 pixels.
    const double pixel = 72000.0 / 96.0;
    CVnDocModel model(doc->GetDocModel());
    model.SetDocSheetSize(CSize(int(300 * pixel), int(200 * pixel)));
    model.SetMargins(CRect(750, 1500, 2250, 3000));
    doc->SetDocModel(model);
    // Both flags are set to the opposite of what is expected after OK, so the test sees each of
    // them change.
    doc->GetPrintInfo().SetBestFit(false);
    doc->GetPrintInfo().SetAskedBestFit(true);

    struct Seen {
        std::wstring size, width, height, left;
        int orientation;
    };
    std::vector<Seen> seen;
    int customEntries = 0;
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PAGE_SETUP, [&](CDialog& dialog) {
        CComboBox* pCombo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_ANIM_SIZE));
        // Appends one snapshot a call, and the checks below go by that order. The size stays empty
        // when nothing is selected, and the orientation is 0 for wide and 1 for tall.
        const auto note = [&] {
            CString chosen;
            if (pCombo->GetCurSel() >= 0)
                pCombo->GetLBText(pCombo->GetCurSel(), chosen);
            seen.push_back({ chosen.GetString(), Text(dialog, IDC_ANIM_WIDTH), Text(dialog, IDC_ANIM_HEIGHT),
                             Text(dialog, IDC_ANIM_MARGIN_LEFT),
                             dialog.GetCheckedRadioButton(IDC_ANIM_WIDE, IDC_ANIM_TALL) - IDC_ANIM_WIDE });
        };
        note();                                    // 0: as opened
        // 123 by 200 is higher than wide, so the orientation turns to tall along with the choice
        // of "Custom".
        Type(dialog, IDC_ANIM_WIDTH, L"123");
        note();                                    // 1: no stock size
        Type(dialog, IDC_ANIM_WIDTH, L"124");
        note();                                    // 2: still "Custom"
        // For a moment the page is 60 by 200, which is no stock size; only the height of 468 makes
        // it the banner on its side.
        Type(dialog, IDC_ANIM_WIDTH, L"60");
        Type(dialog, IDC_ANIM_HEIGHT, L"468");
        note();                                    // 3: the banner turned
        pCombo->SetCurSel(0);                      // the banner, wide
        // SetCurSel does not tell the dialog, so the change is reported by hand.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ANIM_SIZE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(pCombo->m_hWnd));
        note();                                    // 4
        dialog.CheckRadioButton(IDC_ANIM_WIDE, IDC_ANIM_TALL, IDC_ANIM_TALL);
        Click(dialog, IDC_ANIM_TALL);
        note();                                    // 5: turned
        // A second click must not swap 60 and 468 back, so turning depends on the present shape
        // and not on the click alone.
        Click(dialog, IDC_ANIM_TALL);
        note();                                    // 6: tall again does nothing
        // Half an inch at 96 pixels to the inch; the height keeps its 468 pixels, so the final
        // size is again none of the stock sizes.
        Type(dialog, IDC_ANIM_WIDTH, L"0.5in");    // 48 pixels
        Type(dialog, IDC_ANIM_MARGIN_TOP, L"4");
        for (int i = 0; i < pCombo->GetCount(); ++i) {
            CString name;
            pCombo->GetLBText(i, name);
            // Adds 1 for each match. Several sizes have been "Custom" by now, and they must share
            // one entry.
            customEntries += name == L"Custom";
        }
        Picture(dialog, "animation-page-setup");
        return IDOK;
    });
    ASSERT_TRUE(CAnimationPageSetupDlg::Edit(view, *doc));
    // Stops here if a snapshot is missing, as the checks below index up to seen[6].
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].size, L"Small Logo (300x200)");
    EXPECT_EQ(seen[0].width, L"300");
    EXPECT_EQ(seen[0].left, L"1");
    EXPECT_EQ(seen[0].orientation, 0);
    EXPECT_EQ(seen[1].size, L"Custom");
    EXPECT_EQ(seen[1].orientation, 1);
    EXPECT_EQ(seen[2].size, L"Custom");
    EXPECT_EQ(seen[3].size, L"Banner Ad (468x60)") << "a stock size turned through a right angle";
    EXPECT_EQ(seen[3].orientation, 1);
    EXPECT_EQ(seen[4].width, L"468");
    EXPECT_EQ(seen[4].height, L"60");
    EXPECT_EQ(seen[4].left, L"0") << "a chosen stock size clears the margins";
    EXPECT_EQ(seen[4].orientation, 0);
    EXPECT_EQ(seen[5].width, L"60");
    EXPECT_EQ(seen[5].height, L"468");
    EXPECT_EQ(seen[5].orientation, 1);
    EXPECT_EQ(seen[6].width, L"60");
    EXPECT_EQ(seen[6].height, L"468");
    EXPECT_EQ(customEntries, 1);

    // 48 and 468 pixels times 750 units.
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), CSize(36000, 351000));
    // Only the top margin, typed as 4 pixels, is left: choosing the banner had cleared all four.
    EXPECT_EQ(doc->GetDocModel().GetMargins(), CRect(0, 3000, 0, 0));
    EXPECT_TRUE(doc->GetPrintInfo().GetBestFit());
    EXPECT_FALSE(doc->GetPrintInfo().GetAskedBestFit());
    EXPECT_EQ(doc->GetDrawingScale().GetPageUnit(), kUnitPixels);
    EXPECT_TRUE(doc->IsModified());

    CAnimationSizes saved;
    // Loaded into a new object, so this reads what OK wrote and not what the dialog held.
    saved.Load();
    const int custom = saved.FindByName(L"Custom");
    ASSERT_GE(custom, 0) << "the list is saved with its Custom entry";
    EXPECT_EQ(saved.GetAt(custom).GetSize(), CSize(36000, 351000)) << "with the last size typed";
}

// A wrong size is refused with the range in pixels and the dialog stays.
TEST_F(AnimationDialogs, AnimationPageSetupRefusesASizeOutOfRange)
{
    CAnsweredDialog::SetAnswer(IDD_ANIMATION_PAGE_SETUP, [&](CDialog& dialog) {
        // The upper end of 14400 pixels is 150 inches at 96 pixels to the inch, and 151 inches
        // would be 14496.
        Type(dialog, IDC_ANIM_HEIGHT, L"151in");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    const CSize before = doc->GetDocModel().GetDocSheetSize();
    EXPECT_FALSE(CAnimationPageSetupDlg::Edit(view, *doc));
    // One box for the one OK; the IDCANCEL afterwards checks nothing.
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Please enter a number between 9.6 and 14400.");
    EXPECT_EQ(doc->GetDocModel().GetDocSheetSize(), before);
}
