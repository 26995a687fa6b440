// Rotation, Transform and Replicate opened by their commands: values taken
// and refused with their messages, the copies' controls following "Apply to
// copies", and the one step each command records.
#include "../../commands/RunningProgram.h"

#include "dialogs/transform/ReplicateDlg.h"
#include "dialogs/transform/RotationDlg.h"
#include "dialogs/transform/TransformDlg.h"

#include <Vectrine/CommandsRes.h>
#include <Vectrine/MainFrameRes.h>
#include <Vectrine/ObjectDialogsRes.h>

#include <filesystem>

// Drives five object dialogs in the running program without a user: a test registers a callback
// for a dialog template with CAnsweredDialog::SetAnswer, then opens the dialog through DoModal or
// a program command. The callback works on the live window and returns the button that ends it.
// Message boxes collect in s_boxes, so it is emptied before a run whose messages are read. Results
// come from the dialog object or, after a command, from the placed objects, the undo text and the
// archived form. Lengths count 72000 units to the inch.
CVectrineApp theApp;

namespace {

// Saves the dialog as a PNG named after the test's subject. A failed save is only recorded as an
// expectation, so the calling callback still goes on to return its answer and the dialog still
// closes.
void Picture(CDialog& dialog, const char* name)
{
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // UpdateWindow paints at once instead of waiting for the message loop; without it the capture
    // could find contents not yet drawn.
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString((std::string(VN_TEST_OUTPUT "/") + name + ".png").c_str())));
}

} // namespace

class ObjectDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override
    {
        // Holds each template that this file passes to SetAnswer; keep the two in step when a test
        // for another dialog is added.
        return { IDD_ROTATION, IDD_TRANSFORM_WIZARD, IDD_REPLICATE, IDD_ALIGN_OBJECTS, IDD_SIZE_ITEMS };
    }

    // Types the text into the control and presses OK: whether the dialog
    // took it, and the message it gave when it did not.
    template <class Dialog>
    bool Enter(UINT templateId, int control, const wchar_t* text, Dialog& dialog, std::wstring& message)
    {
        bool taken = false;
        CAnsweredDialog::SetAnswer(templateId, [&](CDialog& shown) {
            shown.SetDlgItemText(control, text);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
            // SendMessage returns only after the OK handler has run, so the outcome can be read
            // here: the window is gone or hidden, or no message box came up.
            taken = !::IsWindow(shown.m_hWnd) || !shown.IsWindowVisible() || s_boxes.empty();
            // A dialog that refused the text is still open, and this Cancel is what lets DoModal
            // return.
            return IDCANCEL;
        });
        // Messages left from an earlier row would otherwise be read as this dialog's refusal.
        s_boxes.clear();
        const INT_PTR result = dialog.DoModal();
        // The registered callback refers to locals of this call, so it is dropped before they go
        // out of scope.
        ClearAnswers();
        message = s_boxes.empty() ? L"" : s_boxes[0];
        // The second half counts an accepted OK even if DoModal reports the Cancel that the
        // callback returns afterwards.
        return result == IDOK || (taken && s_boxes.empty());
    }
};

// Rotation takes 0 to 359.99 degrees and refuses more; the custom rotate
// command turns the selection by the angle as one step.
TEST_F(ObjectDialogs, RotationTakesUpTo35999HundredthsAndTheCommandTurnsAsOneStep)
{
    struct Case { const wchar_t* text; bool taken; int angle; };
    // Angles come back in hundredths of a degree: 12.5 becomes 1250 and 359.99 becomes 35999. The
    // text is read as degrees, so "36000" is far out of range and not a full turn in hundredths.
    const Case cases[] = { { L"370", false, 0 }, { L"359.99", true, 35999 }, { L"36000", false, 0 }, { L"0", true, 0 },
                           { L"12.5", true, 1250 } };
    for (const Case& c : cases) {
        CRotationDlg dialog(view);
        std::wstring message;
        const bool taken = Enter(IDD_ROTATION, IDC_ROTATION_ANGLE, c.text, dialog, message);
        EXPECT_EQ(taken, c.taken) << c.text;
        if (c.taken)
            EXPECT_EQ(dialog.GetAngle(), c.angle) << c.text;
        else
            EXPECT_NE(message.find(L"359.99"), std::wstring::npos) << "the range message: " << message;
    }

    CBaseDo* a = Place(CRect(0, 0, 20000, 10000));
    Select({ a });
    const std::string before = ArchiveForm();
    CAnsweredDialog::SetAnswer(IDD_ROTATION, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_ROTATION_ANGLE, L"359.99");
        Picture(dialog, "rotation");
        return IDOK;
    });
    Command(ID_ARRANGE_ROTATE_CUSTOM);
    EXPECT_EQ(a->GetRotation(), 35999);
    EXPECT_EQ(UndoText(), L"Rotate");
    // A single undo has to bring back both the angle and the bounds, which shows that the turn was
    // recorded as one step.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(a->GetRotation(), 0);
    EXPECT_EQ(a->GetBoundsRect(0), CRect(0, 0, 20000, 10000));
}

// "Apply to copies" enables exactly the copies' controls; a 0 % scale keeps
// the dialog open with its message, -50 % is taken.
TEST_F(ObjectDialogs, TransformCopiesFollowTheirBoxAndAZeroScaleIsRefused)
{
    // Filled by position in the lambda below. The members are all bool, so a changed order would
    // still compile and mix up the controls.
    struct Enabled { bool rotation, scale, copies, x, y, ok; };
    Enabled ticked {}, unticked {};
    const auto enabled = [](CDialog& dialog) {
        const auto on = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        return Enabled { on(IDC_TRANSFORM_ROTATION), on(IDC_TRANSFORM_SCALE), on(IDC_TRANSFORM_COPIES),
                         on(IDC_TRANSFORM_X), on(IDC_TRANSFORM_Y), on(IDOK) };
    };
    CAnsweredDialog::SetAnswer(IDD_TRANSFORM_WIZARD, [&](CDialog& dialog) {
        ticked = enabled(dialog);
        dialog.CheckDlgButton(IDC_TRANSFORM_APPLY_TO_COPIES, BST_UNCHECKED);
        // CheckDlgButton changes the tick but sends no notification, so the click is sent by hand
        // to make the dialog update its controls before the second snapshot.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRANSFORM_APPLY_TO_COPIES, BN_CLICKED), 0);
        unticked = enabled(dialog);
        Picture(dialog, "transform-unticked");
        return IDCANCEL;
    });
    CTransformDlg shown(view);
    shown.DoModal();
    EXPECT_TRUE(ticked.rotation && ticked.scale && ticked.copies && ticked.x && ticked.y && ticked.ok);
    // Rotation, scale and OK do not depend on the box; only the number of copies and the two
    // offsets go grey.
    EXPECT_TRUE(unticked.rotation && unticked.scale && unticked.ok)
        << unticked.rotation << unticked.scale << unticked.ok;
    EXPECT_FALSE(unticked.copies || unticked.x || unticked.y);

    struct Case { int control; const wchar_t* text; bool taken; const wchar_t* message; };
    // A null message means that the wording is not compared, only whether the value was taken.
    const Case cases[] = {
        { IDC_TRANSFORM_SCALE, L"0", false, L"Cannot enter 0% scale" },
        { IDC_TRANSFORM_SCALE, L"-50", true, nullptr },
        { IDC_TRANSFORM_SCALE, L"201", false, nullptr },
        { IDC_TRANSFORM_ROTATION, L"370", false, nullptr },
        { IDC_TRANSFORM_X, L"24in", false, nullptr },
        { IDC_TRANSFORM_X, L"23in", true, nullptr },
    };
    for (const Case& c : cases) {
        CTransformDlg dialog(view);
        std::wstring message;
        // The streamed message is read only after Enter has filled it, because the comparison runs
        // before the failure text is built.
        EXPECT_EQ(Enter(IDD_TRANSFORM_WIZARD, c.control, c.text, dialog, message), c.taken) << c.text << " " << message;
        if (c.message != nullptr) {
            EXPECT_EQ(message, c.message);
        }
        // Scale is kept as a fraction, so -50 % is -0.5. The number is fixed for the one accepted
        // scale row; another accepted scale would need its own expected value.
        if (c.taken && c.control == IDC_TRANSFORM_SCALE) {
            EXPECT_DOUBLE_EQ(dialog.m_dScale, -0.5);
        }
        if (c.taken && c.control == IDC_TRANSFORM_X) {
            // 23 inches at 72000 units each make 1656000.
            EXPECT_EQ(dialog.m_nX, 1656000);
        }
    }
}

// Replicate: 1 to 100 columns and rows, spacing up to 23 inches either way.
TEST_F(ObjectDialogs, ReplicateKeepsItsGridAndSpacingInRange)
{
    struct Case { int control; const wchar_t* text; bool taken; };
    // Each row changes one control and leaves the others as the dialog opened, so a refusal points
    // to that control. The rows sit at or just past a limit: 100 columns pass and 101 do not.
    const Case cases[] = {
        { IDC_REPLICATE_COLUMNS, L"100", true }, { IDC_REPLICATE_COLUMNS, L"101", false },
        { IDC_REPLICATE_ROWS, L"0", false },     { IDC_REPLICATE_SPACE_X, L"-23in", true },
        { IDC_REPLICATE_SPACE_Y, L"24in", false },
    };
    for (const Case& c : cases) {
        CReplicateDlg dialog(view);
        std::wstring message;
        EXPECT_EQ(Enter(IDD_REPLICATE, c.control, c.text, dialog, message), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_FALSE(message.empty());
        }
    }
    // Opened once more only for its picture, then cancelled.
    CReplicateDlg dialog(view);
    CAnsweredDialog::SetAnswer(IDD_REPLICATE, [](CDialog& shown) {
        Picture(shown, "replicate");
        return IDCANCEL;
    });
    dialog.DoModal();
}

// One object: only the plain choices, against the page, and a Left aligns it
// to the page's left edge as one step. The gaps follow their "to" choices and
// stay within 22 inches.
TEST_F(ObjectDialogs, AlignOffersThePageForOneObjectAndGapsOnlyForTheToChoices)
{
    CBaseDo* a = Place(CRect(300000, 200000, 320000, 210000));
    Select({ a });
    // Assigned by position in the callback, so the order here must match the order of the checks
    // there.
    struct Seen { bool page, pageTicked, hspace, toRight, vspace, toBottom, left; } seen {};
    CAnsweredDialog::SetAnswer(IDD_ALIGN_OBJECTS, [&](CDialog& dialog) {
        const auto on = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        seen = { on(IDC_ALIGN_INCLUDE_PAGE), dialog.IsDlgButtonChecked(IDC_ALIGN_INCLUDE_PAGE) == BST_CHECKED,
                 on(IDC_ALIGN_HSPACE), on(IDC_ALIGN_LEFT_TO_RIGHT), on(IDC_ALIGN_VSPACE),
                 on(IDC_ALIGN_TOP_TO_BOTTOM), on(IDC_ALIGN_LEFT) };
        // Only the radio state is set, with no click sent; the choice still counts when OK is
        // answered, as the moved left edge shows below.
        dialog.CheckRadioButton(IDC_ALIGN_HNONE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_LEFT);
        Picture(dialog, "align-one-object");
        return IDOK;
    });
    const std::string before = ArchiveForm();
    Command(ID_ARRANGE_ALIGN_OBJECTS);
    // With one object the page box is greyed but ticked, so the page is the fixed reference and
    // cannot be switched off.
    EXPECT_FALSE(seen.page || seen.hspace || seen.toRight || seen.vspace || seen.toBottom);
    EXPECT_TRUE(seen.pageTicked && seen.left);
    EXPECT_EQ(a->GetBoundsRect(0).left, doc->GetSpread(0)->GetPageRect(0).left);
    EXPECT_EQ(a->GetBoundsRect(0).top, 200000) << "no vertical choice";
    EXPECT_EQ(UndoText(), L"Align");
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));

    // Two objects: the gaps.
    CBaseDo* b = Place(CRect(0, 0, 10000, 10000));
    Select({ a, b });
    struct Gaps { bool first, left, leftToRight, topToBottom, vertical; } gaps {};
    std::wstring message;
    CAnsweredDialog::SetAnswer(IDD_ALIGN_OBJECTS, [&](CDialog& dialog) {
        const auto on = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        const auto click = [&](int first, int last, int id) {
            dialog.CheckRadioButton(first, last, id);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        };
        // Read before any click, to show that the horizontal gap starts disabled.
        gaps.first = on(IDC_ALIGN_HGAP) || on(IDC_ALIGN_HGAP_LABEL);
        click(IDC_ALIGN_HNONE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_LEFT);
        gaps.left = on(IDC_ALIGN_HGAP);
        click(IDC_ALIGN_HNONE, IDC_ALIGN_LEFT_TO_RIGHT, IDC_ALIGN_LEFT_TO_RIGHT);
        // The vertical gap must still be off here, which shows that each direction follows its own
        // choice.
        gaps.leftToRight = on(IDC_ALIGN_HGAP) && on(IDC_ALIGN_HGAP_LABEL) && !on(IDC_ALIGN_VGAP);
        click(IDC_ALIGN_VNONE, IDC_ALIGN_TOP_TO_BOTTOM, IDC_ALIGN_TOP_TO_BOTTOM);
        gaps.topToBottom = on(IDC_ALIGN_VGAP) && on(IDC_ALIGN_VGAP_LABEL);
        // Half an inch over the limit, typed once the gap is enabled. The OK that follows must be
        // refused with a message naming 22.
        dialog.SetDlgItemText(IDC_ALIGN_HGAP, L"22.5in");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        message = s_boxes.empty() ? L"" : s_boxes[0];
        Picture(dialog, "align-gaps");
        return IDCANCEL;
    });
    s_boxes.clear();
    Command(ID_ARRANGE_ALIGN_OBJECTS);
    EXPECT_FALSE(gaps.first || gaps.left);
    EXPECT_TRUE(gaps.leftToRight && gaps.topToBottom);
    EXPECT_NE(message.find(L"22"), std::wstring::npos) << message;
}

// Size Items with both boxes cleared resizes nothing but is still one step;
// with both ticked every object but the key takes the key's size.
TEST_F(ObjectDialogs, SizeItemsRecordsAStepAndLeavesTheKeyObject)
{
    CBaseDo* a = Place(CRect(0, 0, 10000, 10000));
    CBaseDo* b = Place(CRect(50000, 0, 80000, 20000));
    // The key is the larger object, 30000 by 20000, so a size taken from it is easy to tell from
    // the 10000 by 10000 of the other.
    Select({ a, b });
    doc->GetSelection().SetKeyObject(b);
    bool ticked = false;
    CAnsweredDialog::SetAnswer(IDD_SIZE_ITEMS, [&](CDialog& dialog) {
        ticked = dialog.IsDlgButtonChecked(IDC_SIZE_HORIZONTAL) && dialog.IsDlgButtonChecked(IDC_SIZE_VERTICAL);
        dialog.CheckDlgButton(IDC_SIZE_HORIZONTAL, BST_UNCHECKED);
        dialog.CheckDlgButton(IDC_SIZE_VERTICAL, BST_UNCHECKED);
        Picture(dialog, "size-items");
        return IDOK;
    });
    Command(ID_ARRANGE_SIZE_OBJECTS);
    EXPECT_TRUE(ticked) << "both boxes start ticked";
    EXPECT_EQ(a->GetBoundsRect(0), CRect(0, 0, 10000, 10000));
    EXPECT_EQ(UndoText(), L"Size");

    // Accepted just as it opens. For the other object to change in both directions the boxes must
    // be ticked again, so the cleared state of the first run was not kept.
    CAnsweredDialog::SetAnswer(IDD_SIZE_ITEMS, [](CDialog&) { return IDOK; });
    Command(ID_ARRANGE_SIZE_OBJECTS);
    // Width is 80000 - 50000 = 30000 and height 20000, while the top left corner stays where it
    // was.
    EXPECT_EQ(a->GetBoundsRect(0), CRect(0, 0, 30000, 20000));
    EXPECT_EQ(b->GetBoundsRect(0), CRect(50000, 0, 80000, 20000)) << "the key object stays";
}
