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

CVectrineApp theApp;

namespace {

void Picture(CDialog& dialog, const char* name)
{
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString((std::string(VN_TEST_OUTPUT "/") + name + ".png").c_str())));
}

} // namespace

class ObjectDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_ROTATION, IDD_TRANSFORM_WIZARD, IDD_REPLICATE }; }

    // Types the text into the control and presses OK: whether the dialog
    // took it, and the message it gave when it did not.
    template <class Dialog>
    bool Enter(UINT templateId, int control, const wchar_t* text, Dialog& dialog, std::wstring& message)
    {
        bool taken = false;
        CAnsweredDialog::SetAnswer(templateId, [&](CDialog& shown) {
            shown.SetDlgItemText(control, text);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
            taken = !::IsWindow(shown.m_hWnd) || !shown.IsWindowVisible() || s_boxes.empty();
            return IDCANCEL;
        });
        s_boxes.clear();
        const INT_PTR result = dialog.DoModal();
        ClearAnswers();
        message = s_boxes.empty() ? L"" : s_boxes[0];
        return result == IDOK || (taken && s_boxes.empty());
    }
};

// Rotation takes 0 to 359.99 degrees and refuses more; the custom rotate
// command turns the selection by the angle as one step.
TEST_F(ObjectDialogs, RotationTakesUpTo35999HundredthsAndTheCommandTurnsAsOneStep)
{
    struct Case { const wchar_t* text; bool taken; int angle; };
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
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(a->GetRotation(), 0);
    EXPECT_EQ(a->GetBoundsRect(0), CRect(0, 0, 20000, 10000));
}

// "Apply to copies" enables exactly the copies' controls; a 0 % scale keeps
// the dialog open with its message, -50 % is taken.
TEST_F(ObjectDialogs, TransformCopiesFollowTheirBoxAndAZeroScaleIsRefused)
{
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
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRANSFORM_APPLY_TO_COPIES, BN_CLICKED), 0);
        unticked = enabled(dialog);
        Picture(dialog, "transform-unticked");
        return IDCANCEL;
    });
    CTransformDlg shown(view);
    shown.DoModal();
    EXPECT_TRUE(ticked.rotation && ticked.scale && ticked.copies && ticked.x && ticked.y && ticked.ok);
    EXPECT_TRUE(unticked.rotation && unticked.scale && unticked.ok)
        << unticked.rotation << unticked.scale << unticked.ok;
    EXPECT_FALSE(unticked.copies || unticked.x || unticked.y);

    struct Case { int control; const wchar_t* text; bool taken; const wchar_t* message; };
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
        EXPECT_EQ(Enter(IDD_TRANSFORM_WIZARD, c.control, c.text, dialog, message), c.taken) << c.text << " " << message;
        if (c.message != nullptr)
            EXPECT_EQ(message, c.message);
        if (c.taken && c.control == IDC_TRANSFORM_SCALE)
            EXPECT_DOUBLE_EQ(dialog.m_dScale, -0.5);
        if (c.taken && c.control == IDC_TRANSFORM_X)
            EXPECT_EQ(dialog.m_nX, 1656000);
    }
}

// Replicate: 1 to 100 columns and rows, spacing up to 23 inches either way.
TEST_F(ObjectDialogs, ReplicateKeepsItsGridAndSpacingInRange)
{
    struct Case { int control; const wchar_t* text; bool taken; };
    const Case cases[] = {
        { IDC_REPLICATE_COLUMNS, L"100", true }, { IDC_REPLICATE_COLUMNS, L"101", false },
        { IDC_REPLICATE_ROWS, L"0", false },     { IDC_REPLICATE_SPACE_X, L"-23in", true },
        { IDC_REPLICATE_SPACE_Y, L"24in", false },
    };
    for (const Case& c : cases) {
        CReplicateDlg dialog(view);
        std::wstring message;
        EXPECT_EQ(Enter(IDD_REPLICATE, c.control, c.text, dialog, message), c.taken) << c.text;
        if (!c.taken)
            EXPECT_FALSE(message.empty());
    }
    CReplicateDlg dialog(view);
    CAnsweredDialog::SetAnswer(IDD_REPLICATE, [](CDialog& shown) {
        Picture(shown, "replicate");
        return IDCANCEL;
    });
    dialog.DoModal();
}
