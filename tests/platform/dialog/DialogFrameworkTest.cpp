// CDialog: modal and modeless dialogs of the test resources, dialog data
// exchange both ways, validation that keeps the dialog open, controls made
// in place of placeholders, and a picture of every control kind.
#include "DialogScript.h"
#include "resource.h"
#include <afxwin.h>
#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace {

// What the message boxes said while a test ran; each is answered OK.
struct Boxes {
    // Both vectors grow together, so the same index in each describes one box.
    std::vector<std::wstring> texts;
    std::vector<UINT> types;
};
// RecordBox is a plain function without a context argument, so it finds its target here. Null
// outside the life of a BoxRecorder.
Boxes *g_boxes = nullptr;

// Answers at once instead of opening a modal box, which would stall the test. A null text is
// recorded as an empty string, so the two vectors keep the same length.
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    if (g_boxes) {
        g_boxes->texts.emplace_back(text ? text : L"");
        g_boxes->types.push_back(type);
    }
    return IDOK;
}

class BoxRecorder {
public:
    // Installing the hook yields the former one, which the destructor puts back. There is a single
    // g_boxes, so two recorders must not overlap: the end of one would clear the pointer the other
    // still needs.
    BoxRecorder() : m_old(VnSetMessageBoxHook(&RecordBox)) { g_boxes = &boxes; }
    ~BoxRecorder()
    {
        VnSetMessageBoxHook(m_old);
        g_boxes = nullptr;
    }
    Boxes boxes;

private:
    VN_MESSAGEBOX_HOOK m_old;
};

// A dialog the test drives with a script from inside its loop.
class ScriptedDialog : public CDialog {
public:
    using CDialog::CDialog;
    // Steps are added before the window is made; OnInitDialog starts them.
    DialogScript m_script;
    int m_initCalls { 0 };

protected:
    // The script starts after the base class call, which moves the members into the controls, so
    // the first step already finds them filled. TRUE leaves the first focus to the dialog manager.
    BOOL OnInitDialog() override
    {
        ++m_initCalls;
        CDialog::OnInitDialog();
        m_script.Start(m_hWnd);
        return TRUE;
    }
    // The script sees a message before the framework does. One that it takes is answered with 0
    // and goes no further.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (m_script.Handle(m_hWnd, message))
            return 0;
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// Holds one member for each kind of exchange under test. The starting values are what the first
// test expects to see in the controls, and what the cancel and validation tests expect to find
// unchanged, so changing one means changing those checks too.
class DataDialog : public ScriptedDialog {
public:
    DataDialog() : ScriptedDialog(IDD_DATA) {}

    CString m_name { L"Ellipse" };
    int m_count { 12 };
    UINT m_width { 300 };
    double m_scale { 2.5 };
    float m_ratio { 0.25f };
    // Index within the radio group that begins at IDC_RED: 0 is red, 1 green, 2 blue.
    int m_color { 1 };
    // The check state as a number: 0 unchecked, 1 checked, 2 indeterminate.
    int m_outline { 2 };
    CString m_shape { L"Square" };

protected:
    // The strings go in before the base call, because that call runs the exchange and DDX_LBString
    // can select "Square" only when the list already holds it.
    BOOL OnInitDialog() override
    {
        for (const wchar_t *shape : { L"Circle", L"Square", L"Star" })
            SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
        return ScriptedDialog::OnInitDialog();
    }
    // Serves both directions; pDX says which. Each DDV call must directly follow the DDX call of
    // its control, as it checks the value just moved and a failure puts the focus on the control
    // exchanged last. A failure also leaves the function by an exception, so the members further
    // down keep their values.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 10);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 0, 100);
        DDX_Text(pDX, IDC_WIDTH, m_width);
        DDV_MinMaxUInt(pDX, m_width, 1, 5000);
        DDX_Text(pDX, IDC_SCALE, m_scale);
        DDV_MinMaxDouble(pDX, m_scale, 0.1, 10.0);
        DDX_Text(pDX, IDC_RATIO, m_ratio);
        DDX_Radio(pDX, IDC_RED, m_color);
        DDX_Check(pDX, IDC_OUTLINE, m_outline);
        DDX_LBString(pDX, IDC_LIST, m_shape);
    }
};

// Text beyond 255 characters is cut. The local buffer is copied into the returned CString, so
// nothing refers to it afterwards.
CString ItemText(HWND dialog, int id)
{
    wchar_t text[256];
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

} // namespace

TEST(DialogData, ValuesMoveIntoTheControlsAndBackOnOK)
{
    DataDialog dialog;
    dialog.m_script.Add([](HWND dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_NAME), L"Ellipse");
        EXPECT_EQ(ItemText(dlg, IDC_COUNT), L"12");
        EXPECT_EQ(ItemText(dlg, IDC_WIDTH), L"300");
        EXPECT_EQ(ItemText(dlg, IDC_SCALE), L"2.5");
        EXPECT_EQ(ItemText(dlg, IDC_RATIO), L"0.25");
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_GREEN), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RED), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_OUTLINE), static_cast<UINT>(BST_INDETERMINATE));
        // "Square" is the second of the three strings added, hence index 1.
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_LIST, LB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(dlg));

        SetDlgItemTextW(dlg, IDC_NAME, L"Star");
        // Spaces around a number are accepted: " 77 " is read as 77.
        SetDlgItemTextW(dlg, IDC_COUNT, L" 77 ");
        SetDlgItemTextW(dlg, IDC_WIDTH, L"640");
        // Exponents are read too, and 1e-1 lies exactly on the lower limit of 0.1, so this also
        // shows that the limits themselves are allowed.
        SetDlgItemTextW(dlg, IDC_SCALE, L"1e-1");
        SetDlgItemTextW(dlg, IDC_RATIO, L"-3.5");
        CheckRadioButton(dlg, IDC_RED, IDC_BLUE, IDC_BLUE);
        CheckDlgButton(dlg, IDC_OUTLINE, BST_CHECKED);
        SendDlgItemMessageW(dlg, IDC_LIST, LB_SETCURSEL, 2, 0);
        // Enter presses the default button; OK then runs the exchange in the saving direction and
        // closes the dialog only if that succeeds.
        PressKey(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_initCalls, 1);
    // The window is gone once DoModal returns, so the results are read from the members, which
    // live as long as the C++ object.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_name, L"Star");
    EXPECT_EQ(dialog.m_count, 77);
    EXPECT_EQ(dialog.m_width, 640u);
    EXPECT_DOUBLE_EQ(dialog.m_scale, 0.1);
    EXPECT_FLOAT_EQ(dialog.m_ratio, -3.5f);
    EXPECT_EQ(dialog.m_color, 2);
    EXPECT_EQ(dialog.m_outline, 1);
    EXPECT_EQ(dialog.m_shape, L"Star");
}

// Escape ends the dialog without a saving exchange: the 55 is lost with the edit, and m_count
// keeps its 12.
TEST(DialogData, CancelLeavesTheValuesAlone)
{
    DataDialog dialog;
    dialog.m_script.Add([](HWND dlg) {
        SetDlgItemTextW(dlg, IDC_COUNT, L"55");
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_count, 12);
}

// Every case gets a fresh dialog and two steps. The first spoils one control and presses Enter;
// the second can run only if the modal loop goes on, and there the box, its text and the focus are
// checked before Escape ends the dialog.
TEST(DialogData, FailedValidationKeepsTheDialogOpenWithTheFocusOnTheFailingControl)
{
    struct Case {
        int id;
        const wchar_t *text;
        const wchar_t *message;
    };
    // Some texts fail to parse and others parse but miss the limits, which gives different
    // messages. 99999999999 does not fit an int, so it counts as no integer, while 101 is read and
    // then fails against 100. 1e40 would fit a double but not the float m_ratio, whose largest
    // value is about 3.4e38.
    const Case cases[] = {
        { IDC_COUNT, L"abc", L"Please enter an integer." },
        { IDC_COUNT, L"12.5", L"Please enter an integer." },
        { IDC_COUNT, L"99999999999", L"Please enter an integer." },
        { IDC_COUNT, L"101", L"Please enter an integer between 0 and 100." },
        { IDC_WIDTH, L"-5", L"Please enter a positive integer." },
        { IDC_WIDTH, L"0", L"Please enter an integer between 1 and 5000." },
        { IDC_SCALE, L"1,5", L"Please enter a number." },
        { IDC_SCALE, L"0x10", L"Please enter a number." },
        { IDC_SCALE, L"20", L"Please enter a number between 0.1 and 10." },
        { IDC_RATIO, L"nan", L"Please enter a number." },
        { IDC_RATIO, L"1e40", L"Please enter a number." },
        { IDC_RATIO, L"", L"Please enter a number." },
        { IDC_NAME, L"Twelve chars", L"Please enter no more than 10 characters." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << std::string(c.text, c.text + wcslen(c.text)));
        // Made anew in each round, so that exactly one box can be expected per case.
        BoxRecorder recorder;
        DataDialog dialog;
        // Would stay false if the dialog closed on the first Enter, in which case the checks of
        // the second step would silently not run.
        bool checked = false;
        dialog.m_script.Add([&](HWND dlg) {
            SetDlgItemTextW(dlg, c.id, c.text);
            PressKey(VK_RETURN);
        });
        dialog.m_script.Add([&](HWND dlg) {
            checked = true;
            EXPECT_TRUE(IsWindowVisible(dlg)) << "still open";
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.id));
            ASSERT_EQ(recorder.boxes.texts.size(), 1u);
            EXPECT_EQ(recorder.boxes.texts[0], c.message);
            // The type also carries the button bits, so the icon is masked out before comparing.
            EXPECT_EQ(recorder.boxes.types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
            PressKey(VK_ESCAPE);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(checked);
        // Nothing of the failed exchange reached the members that come after.
        EXPECT_EQ(dialog.m_shape, L"Square");
    }
}

// When loading, DDV_MaxChars has nothing to judge and sets the edit's limit instead. That limit
// holds for typing, not for text set by the program, which is how the validation test gets its
// twelve characters into the same edit.
TEST(DialogData, MaxCharsLimitsTheEditWhenLoading)
{
    DataDialog dialog;
    dialog.m_script.Add([](HWND dlg) {
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_NAME, EM_GETLIMITTEXT, 0, 0), 10);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

namespace {

class InnerDialog : public ScriptedDialog {
public:
    // The parent becomes the owner, which is disabled while this dialog runs modally.
    explicit InnerDialog(CWnd *pParent) : ScriptedDialog(IDD_INNER, pParent) {}
    CString m_name;

protected:
    void DoDataExchange(CDataExchange *pDX) override { DDX_Text(pDX, IDC_NAME, m_name); }
};

// Opens the inner dialog from its own command handler, so the inner loop runs while the outer
// dialog's command is still being handled. m_prepareInner must be set before the button is
// pressed, since calling an empty std::function throws.
class OuterDialog : public ScriptedDialog {
public:
    OuterDialog() : ScriptedDialog(IDD_OUTER) {}
    std::function<void(InnerDialog &)> m_prepareInner;
    // Stays 0 until the inner loop has ended. IDOK and IDCANCEL are both nonzero, so the outer
    // script can wait for a change.
    INT_PTR m_innerResult { 0 };
    CString m_innerName;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Other commands go to the base class; without that, OK and Cancel of the outer dialog
        // would do nothing.
        if (LOWORD(wParam) != IDC_NESTED || HIWORD(wParam) != BN_CLICKED)
            return ScriptedDialog::OnCommand(wParam, lParam);
        InnerDialog inner(this);
        m_prepareInner(inner);
        m_innerResult = inner.DoModal();
        // The inner window no longer exists here, but the object does, with the value its OK
        // saved.
        m_innerName = inner.m_name;
        return TRUE;
    }
};

} // namespace

TEST(DialogModal, FrameworkDialogsNestAndEachEndsWithItsOwnResult)
{
    OuterDialog outer;
    bool outerDisabled = false;
    outer.m_prepareInner = [&](InnerDialog &inner) {
        inner.m_name = L"first";
        inner.m_script.Add([&](HWND dlg) {
            // Must be read while the inner loop runs, because the owner is enabled again when that
            // loop ends.
            outerDisabled = !outer.IsWindowEnabled();
            EXPECT_EQ(ItemText(dlg, IDC_NAME), L"first");
            SetDlgItemTextW(dlg, IDC_NAME, L"second");
            PressKey(VK_RETURN);
        });
    };
    outer.m_script.Add([](HWND) { PressAlt(L'm'); });
    // Holds the outer script until OnCommand has stored the result, so that the Escape below is
    // meant for the outer dialog and not for an inner one still open.
    outer.m_script.AddWait([&](HWND) { return outer.m_innerResult != 0; });
    outer.m_script.Add([](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(dlg));
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(outer.m_innerResult, IDOK);
    EXPECT_EQ(outer.m_innerName, L"second");
    EXPECT_TRUE(outerDisabled);
}

namespace {

class ChoicesDialog : public ScriptedDialog {
public:
    ChoicesDialog() : ScriptedDialog(IDD_CHOICES) {}
    CString m_combo { L"Tri" };
    CString m_exact { L"Tri" };
    // A list index, not a string: 1 is the second item, and -1 stands for no selection.
    int m_listIndex { 1 };
    // This object's window is created by the dialog itself, while m_list below is attached to a
    // control the template made.
    CWnd m_placed;
    CWnd m_list;

protected:
    BOOL OnInitDialog() override
    {
        // "Triangle" goes in before "Tri" so that the two lookups part ways: a search by beginning
        // stops at index 1, an exact one goes on to index 2.
        for (const wchar_t *shape : { L"Circle", L"Triangle", L"Tri" }) {
            SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
            SendDlgItemMessage(IDC_DROPLIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
            SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
        }
        // The new list box takes over the placeholder's id, so GetDlgItem with IDC_PLACEHOLDER
        // finds it from here on.
        AfxCreateInPlaceOf(m_placed, this, IDC_PLACEHOLDER, L"ListBox", WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY);
        return ScriptedDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_CBString(pDX, IDC_COMBO, m_combo);
        DDX_CBStringExact(pDX, IDC_DROPLIST, m_exact);
        DDX_LBIndex(pDX, IDC_LIST, m_listIndex);
        // Attaches m_list at the first exchange. Later exchanges, such as the one OK runs, find it
        // attached and leave it so.
        DDX_Control(pDX, IDC_LIST, m_list);
    }
};

// Asks whether a control class is registered, so that tests needing it can skip. The contents of
// wc are not used.
bool HasClass(LPCWSTR name)
{
    WNDCLASSW wc {};
    return GetClassInfoW(nullptr, name, &wc) != FALSE;
}

} // namespace

TEST(DialogData, ListAndComboSelectionsMoveBothWays)
{
    if (!HasClass(L"ComboBox"))
        GTEST_SKIP() << "no combo box class yet";
    ChoicesDialog dialog;
    dialog.m_script.Add([&](HWND dlg) {
        // "Tri" selects the first item starting with it; exactly, the item that is it.
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_COMBO, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_DROPLIST, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_LIST, LB_GETCURSEL, 0, 0), 1);
        // The template's DLGINIT items come after the ones the dialog added.
        ASSERT_EQ(SendDlgItemMessageW(dlg, IDC_DROPLIST, CB_GETCOUNT, 0, 0), 5);
        wchar_t item[16] {};
        SendDlgItemMessageW(dlg, IDC_DROPLIST, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ(item, L"Caf\u00e9s");
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_COMBO, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(dialog.m_list.m_hWnd, GetDlgItem(dlg, IDC_LIST));
        // The edit of a drop-down combo box holds any text, the list's or not.
        SetDlgItemTextW(dlg, IDC_COMBO, L"Hexagon");
        SendDlgItemMessageW(dlg, IDC_DROPLIST, CB_SETCURSEL, 1, 0);
        // -1 clears the selection, and the exchange must bring it back as -1.
        SendDlgItemMessageW(dlg, IDC_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // A hand-made exchange object in the saving direction (TRUE) lets one DDX function be
        // tried alone, without the dialog's DoDataExchange. index starts at -1, so the 1 expected
        // below has to come from the combo box.
        CDataExchange dx(&dialog, TRUE);
        int index = -1;
        DDX_CBIndex(&dx, IDC_DROPLIST, index);
        EXPECT_EQ(index, 1);
        PressKey(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_combo, L"Hexagon");
    EXPECT_EQ(dialog.m_exact, L"Triangle");
    EXPECT_EQ(dialog.m_listIndex, -1);
}

TEST(DialogControls, ControlTakesThePlaceholdersPlace)
{
    if (!HasClass(L"ComboBox"))
        GTEST_SKIP() << "no combo box class yet";
    ChoicesDialog dialog;
    dialog.m_script.Add([](HWND) {});
    ASSERT_TRUE(dialog.Create(IDD_CHOICES));
    HWND placed = dialog.m_placed.m_hWnd;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(GetDlgItem(dialog.m_hWnd, IDC_PLACEHOLDER), placed);
    wchar_t cls[32];
    GetClassNameW(placed, cls, 32);
    EXPECT_STREQ(cls, L"ListBox");
    // The placeholder's rectangle and its place after the list in the tab order.
    RECT rect;
    GetWindowRect(placed, &rect);
    // The rectangle is passed as two points and moved from screen to client coordinates, in which
    // the template's positions count.
    MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
    // In dialog units as left, top, right, bottom, so 80 wide and 30 high. MapDialogRect turns it
    // into pixels with the dialog's own font, which keeps the test independent of font sizes.
    RECT expected { 110, 55, 190, 85 };
    dialog.MapDialogRect(&expected);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
    EXPECT_EQ(GetWindow(GetDlgItem(dialog.m_hWnd, IDC_LIST), GW_HWNDNEXT), placed);
    dialog.DestroyWindow();
}

TEST(DialogModeless, CreateShowsNothingUntilAskedAndEndDialogHides)
{
    DataDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_DATA));
    EXPECT_EQ(dialog.m_initCalls, 1);
    // FromHandlePermanent finds only windows bound to a lasting C++ object, so this shows that
    // Create attached the handle to dialog itself.
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    // The low word is the button's id, the high word the flag saying that there is one.
    EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
    EXPECT_EQ(ItemText(dialog.m_hWnd, IDC_COUNT), L"12");
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.IsWindowVisible());

    // Focus moves the dialog's way.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_NAME));
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_NAME)->m_hWnd);
    // An edit reached the dialog's way has its text selected.
    DWORD start = 1, end = 0;
    dialog.SendDlgItemMessage(IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // "Ellipse" has 7 characters, so 0 to 7 is the whole text.
    EXPECT_EQ(end, 7u);
    dialog.NextDlgCtrl();
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_COUNT)->m_hWnd);
    dialog.PrevDlgCtrl();
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_NAME)->m_hWnd);

    dialog.SetDlgItemText(IDC_COUNT, L"31");
    // TRUE reads the controls into the members and returns FALSE if validation fails; 31 lies
    // within the 0 to 100 allowed.
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_count, 31);
    CString text;
    EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME, text), 7);
    EXPECT_EQ(text, L"Ellipse");
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_RED, IDC_BLUE), IDC_GREEN);

    dialog.EndDialog(IDOK);
    // There is no modal loop to end here, so EndDialog merely hides the window. Destroying it
    // remains the caller's task.
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// Moves itself while it initialises.
class PlacedDialog : public CDialog {
public:
    using CDialog::CDialog;

protected:
    // Runs inside Create. The 0, 0 size is ignored because of SWP_NOSIZE, so the window only
    // moves, and the placement test expects the 30, 40 to survive the automatic centring.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
};

TEST(DialogPlacement, UnplacedDialogsOpenCentredOverTheirOwner)
{
    CWnd owner;
    // CRect takes edges, not a size: the owner reaches from 100, 80 to 700, 480, with its centre
    // at 400, 280.
    ASSERT_TRUE(owner.CreateEx(0, L"#32770", L"Owner", WS_POPUP | WS_VISIBLE, CRect(100, 80, 700, 480), nullptr, 0));
    CRect o;
    owner.GetWindowRect(&o);
    // At the template's origin with no centring style, as from the menus.
    CDialog unplaced;
    ASSERT_TRUE(unplaced.Create(IDD_LAYOUT_LARGE, &owner));
    CRect d;
    unplaced.GetWindowRect(&d);
    // One pixel of tolerance, as halving an odd difference has to round.
    EXPECT_NEAR(d.CenterPoint().x, o.CenterPoint().x, 1);
    EXPECT_NEAR(d.CenterPoint().y, o.CenterPoint().y, 1);
    unplaced.DestroyWindow();
    // A position the template gives or the dialog takes itself is kept.
    CDialog given(IDD_LAYOUT_EX);
    ASSERT_TRUE(given.Create(IDD_LAYOUT_EX, &owner));
    given.GetWindowRect(&d);
    CPoint origin(0, 0);
    // A template's position counts from the owner's client area, so the comparison needs that
    // area's origin on the screen.
    owner.ClientToScreen(&origin);
    EXPECT_GT(d.left, origin.x);
    EXPECT_NE(d.CenterPoint().x, o.CenterPoint().x);
    given.DestroyWindow();
    PlacedDialog placed;
    ASSERT_TRUE(placed.Create(IDD_LAYOUT_LARGE, &owner));
    placed.GetWindowRect(&d);
    EXPECT_EQ(d.TopLeft(), CPoint(30, 40));
    placed.DestroyWindow();
    owner.DestroyWindow();
}

TEST(DialogModeless, MissingTemplateFailsAndLeavesNoWindow)
{
    CDialog dialog;
    EXPECT_FALSE(dialog.Create(4711));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    CDialog modal(IDD_BAD_ITEMS);
    // -1 says that no dialog could be made, which sets it apart from the id of a button that ended
    // one.
    EXPECT_EQ(modal.DoModal(), -1);
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

// Fills a dialog made from the template and saves its picture. The file is checked for being
// written and larger than 1000 bytes, not for what it shows.
TEST(DialogPicture, EveryControlKindLaidOutFromTheTemplate)
{
    if (!HasClass(L"ComboBox") || !HasClass(L"ScrollBar"))
        GTEST_SKIP() << "not every control class yet";
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_ALL_CONTROLS));
    // A plain CDialog adds no strings of its own, so they go in after Create and before the
    // selections below, which need items to select.
    for (const wchar_t *shape : { L"Circle", L"Square", L"Star" }) {
        dialog.SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
        dialog.SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
        dialog.SendDlgItemMessage(IDC_DROPLIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shape));
    }
    dialog.SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 1, 0);
    dialog.SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 0, 0);
    dialog.SendDlgItemMessage(IDC_DROPLIST, CB_SETCURSEL, 2, 0);
    dialog.CheckRadioButton(IDC_RED, IDC_BLUE, IDC_GREEN);
    dialog.CheckDlgButton(IDC_OUTLINE, BST_CHECKED);
    dialog.CheckDlgButton(IDC_STATE3, BST_INDETERMINATE);
    dialog.SetDlgItemText(IDC_NAME, L"Ellipse 1");
    // An edit breaks lines at CR LF, so both characters are given.
    dialog.SetDlgItemText(IDC_MULTI, L"First line\r\nSecond line");
    dialog.ShowWindow(SW_SHOW);
    const std::filesystem::path file = std::filesystem::path(VN_TEST_OUTPUT) / "dialog-every-control.png";
    ASSERT_TRUE(VnSaveWindowImage(dialog.m_hWnd, file.wstring().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    dialog.DestroyWindow();
}

namespace {

// Forms and bars exchange data like dialogs: the item helpers and data
// exchange belong to every window.
class CNameForm : public CWnd {
public:
    CString m_name { L"Ellipse 1" };
    int m_sides { 5 };
    // The ids 10 and 11 are shared with the test, which must create its edits under the same
    // numbers before it calls UpdateData.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, 10, m_name);
        DDX_Text(pDX, 11, m_sides);
    }
};

TEST(FrameworkWindows, AnyWindowExchangesDataWithItsControls)
{
    CNameForm form;
    ASSERT_TRUE(form.CreateEx(0, AfxRegisterWndClass(0), L"Form", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    // Edit 10 sits at y = 0 and edit 11 at y = 30, so with a height of 24 they do not overlap.
    for (int id : { 10, 11 })
        ASSERT_TRUE(::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 30 * (id - 10), 100, 24, form.m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr));
    // A plain window gets no initial exchange as a dialog does, so the first load has to be asked
    // for.
    ASSERT_TRUE(form.UpdateData(FALSE));
    CString text;
    form.GetDlgItemText(10, text);
    EXPECT_EQ(text, L"Ellipse 1");
    EXPECT_EQ(form.GetDlgItemInt(11), 5u);

    form.SetDlgItemText(10, L"Star");
    form.SetDlgItemInt(11, 7);
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_name, L"Star");
    EXPECT_EQ(form.m_sides, 7);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, L"Sans"));
    CWnd *edit = form.GetDlgItem(10);
    edit->SetFont(&font);
    ASSERT_TRUE(edit->GetFont());
    // Compared by handle, since GetFont may return another CFont object wrapped around the same
    // font.
    EXPECT_EQ(edit->GetFont()->GetSafeHandle(), font.GetSafeHandle());
    // The edit is destroyed before font goes out of scope and deletes the font the edit uses.
    form.DestroyWindow();
}

} // namespace
