// The unit edit in a real dialog: typed text read in any unit, spin steps
// with and without wrapping, step rounding, the notifications on leaving the
// field, range and parse messages, and the rounding of the exchange kinds.
#include "data/ControlsTestRes.h"
#include "dialogs/controls/EditUnit.h"
#include "dialogs/controls/KSpinButton.h"
#include "dialogs/controls/UnitExchange.h"
#include "model/units/Measure.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPlainNumber = 13;  // a number of three decimals without a unit
// Points at the running test's m_boxes, because the message box hook carries no context. While it
// is null, texts are dropped.
std::vector<std::wstring>* g_boxes = nullptr;

// Answers OK without showing a window, since a modal box would block the test.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    if (g_boxes)
        g_boxes->emplace_back(text ? text : L"");
    return IDOK;
}

// Holds one field for each case: a length with bounds, an angle with explicit bounds, an angle
// with the default range, and a plain number with an optional step. Tests set the members, call
// UpdateData(FALSE) to show them and UpdateData(TRUE) to read the fields back.
class UnitsDialog : public CDialog
{
public:
    UnitsDialog() : CDialog(IDD_UNITS) {}

    double m_length { 72000.0 };  // one inch
    int m_angle { 0 };
    int m_freeAngle { 0 };
    double m_number { 1.0 };
    double m_numberStep { 0.0 };
    CEditUnit m_lengthEdit;
    CEditUnit m_angleEdit;
    CEditUnit m_freeAngleEdit;
    CEditUnit m_numberEdit;
    // Control id and notification code, in order of arrival.
    std::vector<std::pair<int, UINT>> m_codes;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        m_lengthEdit.DDX_Double(pDX, IDC_LENGTH, m_length, kUnitMillimetres);
        // The exchange before it has already stored the value when the range is checked, so a
        // refused 20in still leaves 1440000 in m_length.
        m_lengthEdit.DDV_MinMax(pDX, m_length, 0.0, 720000.0);
        m_angleEdit.DDX_Int(pDX, IDC_ANGLE, m_angle, kUnitDegrees);
        // Angles are in hundredths of a degree. Passing this full turn explicitly is what makes
        // the field wrap; the free angle below names no bounds and stops at its ends.
        m_angleEdit.DDV_MinMax(pDX, m_angle, 0.0, 35999.0);
        m_freeAngleEdit.DDX_Int(pDX, IDC_FREE_ANGLE, m_freeAngle, kUnitDegrees);
        m_freeAngleEdit.DDV_Range(pDX, m_freeAngle);
        m_numberEdit.DDX_Double(pDX, IDC_NUMBER, m_number, kPlainNumber);
        // Zero means that no step is given. A new step takes effect at the next UpdateData, so
        // tests call it before they spin.
        if (m_numberStep != 0.0)
            m_numberEdit.DDX_Step(pDX, m_numberStep);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT code = HIWORD(wParam);
        // The edit's two notifications are recorded and end here; other commands go on to the
        // dialog.
        if (code == EUN_VALUECHANGED || code == EUN_EDITFINISHED) {
            m_codes.emplace_back(LOWORD(wParam), code);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

class EditUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts are English with a decimal point, so the locale is fixed before the
        // units module is reset and the dialog is created.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        ResetUnitsModule();
        SetUnitsPerInch(72000);
        m_oldHook = VnSetMessageBoxHook(&RecordBox);
        g_boxes = &m_boxes;
        // Creating the dialog runs the first exchange, which fills the fields from the members.
        // Units per inch and the hook must therefore be set by now.
        ASSERT_TRUE(m_dialog.Create(IDD_UNITS));
    }
    void TearDown() override
    {
        // The window goes first, while the hook and m_boxes can still take a message raised by its
        // end.
        m_dialog.DestroyWindow();
        VnSetMessageBoxHook(m_oldHook);
        g_boxes = nullptr;
        ResetUnitsModule();
    }

    std::wstring Text(int id)
    {
        wchar_t text[128] = {};
        m_dialog.GetDlgItemText(id, text, 128);
        return text;
    }
    void Type(int id, const std::wstring& text)
    {
        HWND edit = m_dialog.GetDlgItem(id)->GetSafeHwnd();
        ::SetWindowTextW(edit, L"");
        // Characters arrive one by one, as from the keyboard. The focus does not move, so a test
        // that depends on leaving the field must set it itself.
        for (wchar_t ch : text)
            ::SendMessageW(edit, WM_CHAR, ch, 1);
    }
    // A press of the up-down's upper or lower half, then the release.
    void Spin(int spinId, bool up)
    {
        CWnd* spin = m_dialog.GetDlgItem(spinId);
        CRect client;
        spin->GetClientRect(&client);
        const LPARAM at = MAKELPARAM(client.Width() / 2, up ? 1 : client.bottom - 2);
        spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        spin->SendMessage(WM_LBUTTONUP, 0, at);
        // The framework's loop hands the release to the spin first.
        MSG msg {};
        msg.hwnd = spin->GetSafeHwnd();
        msg.message = WM_LBUTTONUP;
        spin->PreTranslateMessage(&msg);
    }

    UnitsDialog m_dialog;
    std::vector<std::wstring> m_boxes;
    VN_MESSAGEBOX_HOOK m_oldHook { nullptr };
};

TEST_F(EditUnitTest, TypedInchesIntoAMillimetreFieldStoreDocumentUnits)
{
    EXPECT_EQ(Text(IDC_LENGTH), L"25.4mm");
    Type(IDC_LENGTH, L"2in");
    ASSERT_TRUE(m_dialog.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(m_dialog.m_length, 144000.0);
    m_dialog.UpdateData(FALSE);
    EXPECT_EQ(Text(IDC_LENGTH), L"50.8mm");
    // A bare number is taken in the field's unit.
    Type(IDC_LENGTH, L"10");
    ASSERT_TRUE(m_dialog.UpdateData(TRUE));
    // Ten millimetres are about 28346.457 units, which has no exact double, hence the tolerance.
    EXPECT_NEAR(m_dialog.m_length, 10.0 / 25.4 * 72000.0, 1e-3);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(EditUnitTest, SpinStepsWrapOnlyWithAFullTurnRange)
{
    struct Case {
        int edit;
        int spin;
        int start;
        bool up;
        std::wstring shown;
    };
    // One press steps by 100, a whole degree. Upwards 35900 becomes 36000, less 35999 is 1, shown
    // as 0.01°; downwards 0 becomes -100, plus 35999 is 35899, shown as 358.99°. Without wrapping,
    // 35950 stops at 35999 and 0 stays.
    const Case cases[] = {
        // 0..35999 set by the exchange wraps with a period of 35999.
        { IDC_ANGLE, IDC_ANGLE_SPIN, 35900, true, L"0.01°" },
        { IDC_ANGLE, IDC_ANGLE_SPIN, 0, false, L"358.99°" },
        // The default range alone does not wrap: stepping stops at the end.
        { IDC_FREE_ANGLE, IDC_FREE_ANGLE_SPIN, 35950, true, L"359.99°" },
        { IDC_FREE_ANGLE, IDC_FREE_ANGLE_SPIN, 0, false, L"0.00°" },
    };
    for (const Case& c : cases) {
        m_dialog.m_angle = m_dialog.m_freeAngle = c.start;
        m_dialog.UpdateData(FALSE);
        m_dialog.GetDlgItem(c.edit)->SetFocus();
        // Cleared after the focus has moved, so that notifications from the field left behind do
        // not count.
        m_dialog.m_codes.clear();
        Spin(c.spin, c.up);
        EXPECT_EQ(Text(c.edit), c.shown) << c.start << (c.up ? " up" : " down");
        const std::vector<std::pair<int, UINT>> codes { { c.edit, EUN_VALUECHANGED },
                                                        { c.edit, EUN_VALUECHANGED },
                                                        { c.edit, EUN_EDITFINISHED } };
        EXPECT_EQ(m_dialog.m_codes, codes) << c.start;
    }
    EXPECT_TRUE(m_dialog.m_angleEdit.IsWrapping());
    EXPECT_FALSE(m_dialog.m_freeAngleEdit.IsWrapping());
}

TEST_F(EditUnitTest, GivenStepsRoundToTheNextNiceStep)
{
    // Rounding goes up in size and keeps the sign: 0.3 gives 0.5 and -0.3 gives -0.5. Steps that
    // are already nice stay as they are.
    const std::pair<double, double> cases[] = { { 0.3, 0.5 }, { 150.0, 150.0 }, { -0.3, -0.5 }, { 0.001, 0.001 } };
    for (const auto& [given, step] : cases) {
        m_dialog.m_numberStep = given;
        m_dialog.UpdateData(FALSE);
        EXPECT_DOUBLE_EQ(m_dialog.m_numberEdit.GetStep(), step) << given;
    }
    m_dialog.m_number = 2.0;
    m_dialog.m_numberStep = 0.3;
    m_dialog.UpdateData(FALSE);
    Spin(IDC_NUMBER_SPIN, true);
    // 2.0 plus the rounded 0.5; the given 0.3 would have shown 2.30.
    EXPECT_EQ(Text(IDC_NUMBER), L"2.50");
}

TEST_F(EditUnitTest, LeavingForCancelSendsNothingAndForOKReformats)
{
    CWnd* edit = m_dialog.GetDlgItem(IDC_LENGTH);
    edit->SetFocus();
    Type(IDC_LENGTH, L"abc");
    // Drops whatever typing reported, leaving just what the change of focus sends.
    m_dialog.m_codes.clear();
    m_dialog.GetDlgItem(IDCANCEL)->SetFocus();
    EXPECT_EQ(Text(IDC_LENGTH), L"abc");
    EXPECT_TRUE(m_dialog.m_codes.empty());

    // The field still holds "abc", so this time leaving it has a bad text to replace.
    edit->SetFocus();
    m_dialog.GetDlgItem(IDOK)->SetFocus();
    EXPECT_EQ(Text(IDC_LENGTH), L"25.4mm");  // back to the last good value
    const std::vector<std::pair<int, UINT>> codes { { IDC_LENGTH, EUN_VALUECHANGED },
                                                    { IDC_LENGTH, EUN_EDITFINISHED } };
    EXPECT_EQ(m_dialog.m_codes, codes);
}

TEST_F(EditUnitTest, EnterReformatsTheTypedValue)
{
    Type(IDC_LENGTH, L"1 cm");
    m_dialog.m_codes.clear();
    // The release of Enter is what reformats. The last argument is what Windows sends with a key
    // release: repeat count one, with the previous-state and transition bits set.
    m_dialog.GetDlgItem(IDC_LENGTH)->SendMessage(WM_KEYUP, VK_RETURN, 0xC0000001);
    EXPECT_EQ(Text(IDC_LENGTH), L"10.0mm");
    ASSERT_EQ(m_dialog.m_codes.size(), 2u);
    EXPECT_EQ(m_dialog.m_codes.back().second, EUN_EDITFINISHED);
}

TEST_F(EditUnitTest, SavingRefusesOutOfRangeAndNonNumbers)
{
    Type(IDC_LENGTH, L"20in");  // 1440000, above the 10-inch maximum
    EXPECT_FALSE(m_dialog.UpdateData(TRUE));
    ASSERT_EQ(m_boxes.size(), 1u);
    // The message gives the bounds in the field's own unit: 720000 / 72000 * 25.4 is 254.0mm.
    EXPECT_EQ(m_boxes[0], L"Please enter a number between 0.0mm and 254.0mm");
    EXPECT_EQ(::GetFocus(), m_dialog.GetDlgItem(IDC_LENGTH)->GetSafeHwnd());

    Type(IDC_LENGTH, L"twelve");
    EXPECT_FALSE(m_dialog.UpdateData(TRUE));
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], L"Please enter a number.");
    EXPECT_DOUBLE_EQ(m_dialog.m_length, 1440000.0);  // a text that does not parse stores nothing

    // A value on a bound passes; ten thousand pasted characters do not parse.
    Type(IDC_LENGTH, L"10in");
    EXPECT_TRUE(m_dialog.UpdateData(TRUE));
    m_dialog.SetDlgItemText(IDC_LENGTH, CString(L'9', 10000));
    EXPECT_FALSE(m_dialog.UpdateData(TRUE));
    EXPECT_EQ(m_boxes.size(), 3u);
}

TEST_F(EditUnitTest, SetValueOutsideTheRangeShowsTheEmptyText)
{
    CEditUnit& edit = m_dialog.m_lengthEdit;
    EXPECT_TRUE(edit.SetValue(36000.0));
    EXPECT_EQ(Text(IDC_LENGTH), L"12.7mm");
    // Below the lower bound of 0 that the exchange set. The value is refused, and the text no
    // longer shows a number.
    EXPECT_FALSE(edit.SetValue(-1.0));
    EXPECT_EQ(Text(IDC_LENGTH), L"N/A");
    double value = 0.0;
    EXPECT_FALSE(edit.GetValue(value));
    // GetValue reports failure yet still hands out the last accepted value, so callers must look
    // at the result and not at the number alone.
    EXPECT_DOUBLE_EQ(value, 36000.0);
}

TEST(UnitExchange, ValueKindsClampAndRound)
{
    struct Case {
        double value;
        int kind;
        double stored;
    };
    // Int rounds halves away from zero, while the short kinds cut the fraction: 2.9 gives 2 and
    // -2.9 gives -2. Values beyond a kind's range stop at its nearest limit, so -1 becomes 0 for
    // the unsigned kinds and 70000 becomes 32767 for a short.
    const Case cases[] = {
        { 2.5, kUnitValueInt, 3.0 },       { -2.5, kUnitValueInt, -3.0 },   { 2.9, kUnitValueUShort, 2.0 },
        { -1.0, kUnitValueUShort, 0.0 },   { -1.0, kUnitValueUInt, 0.0 },   { -2.9, kUnitValueShort, -2.0 },
        { 1e12, kUnitValueInt, 2147483647.0 }, { 70000.0, kUnitValueShort, 32767.0 },
        { 1e40, kUnitValueFloat, 3.4028234663852886e38 }, { 0.25, kUnitValueDouble, 0.25 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClampUnitValue(c.value, c.kind), c.stored) << c.value << " kind " << c.kind;
}

}  // namespace
