// The dialog manager: templates laid out by their font's units, keyboard
// navigation, default buttons, nested modal loops and damaged templates.
#include "DialogScript.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vnresformat.h>

namespace {

// Drives the dialog manager with templates from the module's resources and from memory, and checks
// placement, keys, results and refusals. The scripted modal tests queue steps beforehand;
// WM_INITDIALOG starts them, and the dialog procedure offers later messages to the script before
// it looks for commands, so the steps run inside the modal loop. Dialog procedures are plain
// functions and reach their test's data through globals such as g_run and g_nested, which must
// point to live objects before the dialog is made. Modeless tests call the functions directly and
// destroy the windows themselves.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
// dialog's client area, so it can be compared with template positions.
RECT ChildRect(HWND dialog, int id)
{
    RECT rect {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// Converts edges, not sizes, so that rounding falls as it does in MapDialogRect. With a base width
// of 6, x = 1 and cx = 1 give the edges 2 (from 1.5) and 3, a width of 1; converting cx alone
// would give 2.
RECT Dlu(int x, int y, int cx, int cy, LONG units)
{
    const int bx = LOWORD(units), by = HIWORD(units);
    return { MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(x + cx, bx, 4), MulDiv(y + cy, by, 8) };
}

// Compares edge by edge, so a failure names the edge that is off.
void ExpectRect(const RECT &actual, const RECT &expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// What a scripted modal dialog saw.
struct ScriptedRun {
    DialogScript script;
    // Holds the IDOK and IDCANCEL commands in the order they came; other ids are not recorded.
    std::vector<UINT> commands;
    // When false, a command is recorded but the dialog stays open.
    bool endOnCommand { true };
};
// Set for the length of one modal run and null otherwise.
ScriptedRun *g_run = nullptr;

// Messages can arrive before WM_INITDIALOG, so g_run must be set before the dialog is made, not
// when it initialises. The script comes before the command check, so a message it takes is not
// also read as a command.
INT_PTR CALLBACK ScriptedProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        g_run->script.Start(hDlg);
        return TRUE;
    }
    if (g_run->script.Handle(hDlg, message))
        return TRUE;
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL)
            return FALSE;  // the controls' own notifications
        g_run->commands.push_back(id);
        // The id of the button becomes the result of the modal call, which lets a test tell OK
        // from Cancel by the return value.
        if (g_run->endOnCommand)
            EndDialog(hDlg, static_cast<INT_PTR>(id));
        return TRUE;
    }
    return FALSE;
}

// Runs a modal dialog on ScriptedProc and returns its result. It must not be nested: the inner
// call would leave g_run null for the outer dialog, which is why the nested test below keeps its
// inner script elsewhere.
INT_PTR RunScripted(int templateId, ScriptedRun &run, HWND owner = nullptr)
{
    g_run = &run;
    const INT_PTR result = DialogBoxParamW(Module(), MAKEINTRESOURCEW(templateId), owner, &ScriptedProc, 0);
    g_run = nullptr;
    return result;
}

} // namespace

TEST(DialogLayout, BothTemplateFormsPlaceControlsAtTheirDialogUnits)
{
    for (int id : { IDD_LAYOUT_EX, IDD_LAYOUT_CLASSIC }) {
        SCOPED_TRACE(id);
        // No owner and no dialog procedure: the layout is the dialog manager's work alone.
        HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        // Both fonts are the classic 8-point dialog font, whose units the system's are.
        const LONG units = GetDialogBaseUnits();
        // Keeps tiny or zero units from shrinking the expected rectangles until they match by
        // accident.
        ASSERT_GT(LOWORD(units), 2);
        ASSERT_GT(HIWORD(units), 6);
        EXPECT_EQ(ClassOf(dialog), L"#32770");
        EXPECT_FALSE(IsWindowVisible(dialog));

        RECT client;
        GetClientRect(dialog, &client);
        // The template's size is that of the client area; frame and caption come on top of it.
        ExpectRect(client, Dlu(0, 0, 200, 120, units));
        ExpectRect(ChildRect(dialog, IDC_NAME), Dlu(50, 7, 100, 14, units));
        ExpectRect(ChildRect(dialog, IDCANCEL), Dlu(143, 100, 50, 14, units));
        // Edges this time, not a size: 50 + 100 = 150 and 7 + 14 = 21, so the result must equal
        // the rectangle of IDC_NAME above.
        RECT mapped { 50, 7, 150, 21 };
        ASSERT_TRUE(MapDialogRect(dialog, &mapped));
        ExpectRect(mapped, Dlu(50, 7, 100, 14, units));

        // A popup without an owner counts its position from the screen's corner.
        RECT window;
        GetWindowRect(dialog, &window);
        EXPECT_EQ(window.left, MulDiv(10, LOWORD(units), 4));
        EXPECT_EQ(window.top, MulDiv(20, HIWORD(units), 8));

        // Tab order is template order.
        HWND first = GetWindow(dialog, GW_CHILD);
        EXPECT_EQ(GetDlgCtrlID(first), IDC_LABEL);
        EXPECT_EQ(GetDlgCtrlID(GetWindow(first, GW_HWNDNEXT)), IDC_NAME);
        // Null after Cancel means that it is the last control in the order.
        EXPECT_EQ(GetWindow(GetDlgItem(dialog, IDCANCEL), GW_HWNDNEXT), nullptr);

        wchar_t text[32];
        GetWindowTextW(GetDlgItem(dialog, IDC_LABEL), text, 32);
        EXPECT_STREQ(text, L"&Name:");
        EXPECT_EQ(ClassOf(GetDlgItem(dialog, IDC_NAME)), L"Edit");
        EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
        if (id == IDD_LAYOUT_EX) {
            EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
            EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_NAME), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        }
        DestroyWindow(dialog);
    }
}

TEST(DialogLayout, LargerFontGivesLargerUnits)
{
    HWND small = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_LAYOUT_EX), nullptr, nullptr, 0);
    HWND large = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_LAYOUT_LARGE), nullptr, nullptr, 0);
    ASSERT_TRUE(small && large);
    const RECT a = ChildRect(small, IDC_NAME), b = ChildRect(large, IDC_NAME);
    // Twice the points: close to twice the size.
    EXPECT_GT(b.right - b.left, (a.right - a.left) * 3 / 2);
    // Glyph sizes do not scale exactly with the point size, so half as much again is asked for,
    // not the full double.
    EXPECT_GT(b.bottom - b.top, (a.bottom - a.top) * 3 / 2);
    DestroyWindow(small);
    DestroyWindow(large);
}

TEST(DialogLayout, CenteredDialogSitsOverItsOwner)
{
    // The last two numbers are a width and a height here, so the owner ends at 700, 480.
    HWND owner = CreateWindowExW(0, L"#32770", L"Owner", WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr, nullptr,
                                 Module(), nullptr);
    ASSERT_NE(owner, nullptr);
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_CENTERED), owner, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
    // An owned window goes with its owner, so the dialog needs no call of its own.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(dialog));
}

// Each id is tried both ways because the failure looks different: a modeless call returns null, a
// modal one -1. A missing resource and a null template must end the same way as a damaged one.
TEST(DialogTemplates, DamagedTemplatesFailWithoutCrashing)
{
    for (int id : { IDD_BAD_EMPTY, IDD_BAD_HEADER, IDD_BAD_TITLE, IDD_BAD_ITEMS, IDD_BAD_FONT, IDD_BAD_ITEM_DATA,
                    IDD_BAD_COUNT, 999 /* none such */ }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, nullptr, 0), nullptr);
        EXPECT_EQ(DialogBoxParamW(Module(), MAKEINTRESOURCEW(id), nullptr, nullptr, 0), -1);
    }
    EXPECT_EQ(CreateDialogIndirectParamW(Module(), nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(Module(), nullptr, nullptr, nullptr, 0), -1);
}

// The lenient template still gives a dialog: the control of the unknown class is left out, and the
// OK button is made all the same.
TEST(DialogTemplates, MissingControlClassFailsUnlessTheTemplateAllowsIt)
{
    EXPECT_EQ(CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_MISSING_CLASS), nullptr, nullptr, 0), nullptr);
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_MISSING_CLASS_OK), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetDlgItem(dialog, IDC_NOTE), nullptr);
    EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
    DestroyWindow(dialog);
}

// Each case opens the dialog afresh, first confirms that the focus is in the edit, then runs its
// keys and compares the result of the modal call.
TEST(DialogKeys, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    struct Case {
        const char *name;
        std::function<void(HWND)> keys;
        INT_PTR result;
    };
    const Case cases[] = {
        { "Enter in an edit", [](HWND) { PressKey(VK_RETURN); }, IDOK },
        { "Escape", [](HWND) { PressKey(VK_ESCAPE); }, IDCANCEL },
        { "Enter on a focused push button",
          [](HWND dlg) {
              // With TRUE, wParam is a window handle. The message moves the default button along
              // with the focus, so the Enter that follows presses Cancel instead of OK.
              SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
              PressKey(VK_RETURN);
          },
          IDCANCEL },
        { "Enter with the default button disabled, then Escape",
          [](HWND dlg) {
              // Enter must do nothing while its button is disabled. The single command expected at
              // the end shows this: had Enter sent one, the result would not be IDCANCEL.
              EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
              PressKey(VK_RETURN);
              PressKey(VK_ESCAPE);
          },
          IDCANCEL },
        { "Enter after DM_SETDEFID",
          [](HWND dlg) {
              // The focus stays in the edit; just the button that Enter stands for changes.
              SendMessageW(dlg, DM_SETDEFID, IDCANCEL, 0);
              PressKey(VK_RETURN);
          },
          IDCANCEL },
        { "The close box", [](HWND dlg) { PostMessageW(dlg, WM_CLOSE, 0, 0); }, IDCANCEL },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRun run;
        run.script.Add([](HWND dlg) { EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME) << "the first tab stop"; (void)dlg; });
        run.script.Add(c.keys);
        EXPECT_EQ(RunScripted(IDD_NAVIGATE, run), c.result);
        // One command in total, so no key press was answered twice.
        EXPECT_EQ(run.commands.size(), 1u);
    }
}

TEST(DialogKeys, DefaultButtonIsTheTemplatesUntilSetAndFollowsFocus)
{
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_NAVIGATE), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    // The answer packs the button's id into the low word and DC_HASDEFID into the high word.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
    // The button type shares the style with other bits, so it is masked out before comparing.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // The former default must lose its look, or two buttons would appear to answer Enter.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // A focused push button is the one Enter presses, and looks it.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    DestroyWindow(dialog);
}

// Each step notes the focus before it presses the key. Five forward steps thus list five stops,
// and the fifth Tab wraps to the edit, where the backward walk begins. That is why both lists
// start with IDC_NAME.
TEST(DialogKeys, TabAndShiftTabWalkTheTabStopsInTemplateOrder)
{
    ScriptedRun run;
    std::vector<int> forward, backward;
    for (int i = 0; i < 5; ++i)
        run.script.Add([&](HWND) {
            forward.push_back(GetDlgCtrlID(GetFocus()));
            PressKey(VK_TAB);
        });
    for (int i = 0; i < 5; ++i)
        run.script.Add([&](HWND) {
            backward.push_back(GetDlgCtrlID(GetFocus()));
            PressShiftKey(VK_TAB);
        });
    run.script.Add([](HWND) { PressKey(VK_ESCAPE); });
    EXPECT_EQ(RunScripted(IDD_NAVIGATE, run), IDCANCEL);
    // Shift must be up again, or the key state would carry over into later tests.
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    // The static label and the radio buttons after the group's first are no tab stops.
    EXPECT_EQ(forward, (std::vector<int> { IDC_NAME, IDC_RED, IDC_OUTLINE, IDOK, IDCANCEL }));
    EXPECT_EQ(backward, (std::vector<int> { IDC_NAME, IDCANCEL, IDOK, IDC_OUTLINE, IDC_RED }));
}

TEST(DialogKeys, ArrowsMoveTheCheckThroughARadioGroup)
{
    ScriptedRun run;
    std::vector<int> focus;
    std::vector<int> checked;
    // Records the focused control and the checked button at the same moment, so the two lists can
    // be compared place by place. 0 means that none is checked.
    auto note = [&](HWND dlg) {
        focus.push_back(GetDlgCtrlID(GetFocus()));
        int which = 0;
        for (int id : { IDC_RED, IDC_GREEN, IDC_BLUE })
            if (IsDlgButtonChecked(dlg, id) == BST_CHECKED)
                which = which ? -1 : id;  // -1: more than one
        checked.push_back(which);
    };
    // Fixes the starting point: red is checked and has the focus, whatever the template says.
    run.script.Add([](HWND dlg) {
        CheckRadioButton(dlg, IDC_RED, IDC_BLUE, IDC_RED);
        SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_RED)), TRUE);
    });
    // From red, Down gives green, Right blue, Down wraps to red and Up wraps back to blue.
    // Pressing and noting are separate steps, so the modal loop can handle the key in between.
    for (int vk : { VK_DOWN, VK_RIGHT, VK_DOWN, VK_UP }) {
        run.script.Add([vk](HWND) { PressKey(vk); });
        run.script.Add(note);
    }
    run.script.Add([](HWND) { PressKey(VK_ESCAPE); });
    EXPECT_EQ(RunScripted(IDD_NAVIGATE, run), IDCANCEL);
    // Down wraps inside the group: the check box after it starts a group of its own.
    EXPECT_EQ(focus, (std::vector<int> { IDC_GREEN, IDC_BLUE, IDC_RED, IDC_BLUE }));
    EXPECT_EQ(checked, (std::vector<int> { IDC_GREEN, IDC_BLUE, IDC_RED, IDC_BLUE }));
}

TEST(DialogKeys, MnemonicsReachTheirControls)
{
    ScriptedRun run;
    run.script.Add([](HWND dlg) {
        // Puts the focus on OK first, so that finding it on the check box in the next step shows
        // that the mnemonic moved it.
        SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDOK)), TRUE);
        PressAlt(L'o');
    });
    run.script.Add([](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_OUTLINE), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_OUTLINE);
        PressAlt(L'G');
    });
    run.script.Add([](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_GREEN), static_cast<UINT>(BST_CHECKED));
        // A label's mnemonic gives the focus to the control after it.
        PressAlt(L'n');
    });
    run.script.Add([](HWND) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(RunScripted(IDD_NAVIGATE, run), IDCANCEL);
    // The result alone would not show that the checks in the later steps were reached.
    EXPECT_TRUE(run.script.Finished());
}

namespace {

struct Nested {
    // Stays 0 until the inner dialog ends. Cancelling it gives 0 as well, so the inner script must
    // end with OK, or the outer script would go on waiting.
    INT_PTR innerResult { 0 };
    bool outerDisabledMeanwhile { false };
    DialogScript inner;
};
Nested *g_nested = nullptr;

// Uses a script of its own, not the one in g_run, because both dialogs are alive at once and each
// needs its own place in its steps.
INT_PTR CALLBACK InnerProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        g_nested->inner.Start(hDlg);
        return TRUE;
    }
    if (g_nested->inner.Handle(hDlg, message))
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // 42 is neither IDOK nor IDCANCEL, so the inner result cannot be mistaken for the outer
        // one.
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 42 : 0);
        return TRUE;
    }
    return FALSE;
}

// Adds the button that opens the inner dialog and passes everything else to ScriptedProc.
// DialogBoxParamW does not return until the inner dialog ends; meanwhile its loop dispatches the
// outer window's messages too, so this procedure is entered again while the first call still
// waits.
INT_PTR CALLBACK OuterProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_NESTED) {
        g_nested->innerResult = DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_INNER), hDlg, &InnerProc, 0);
        return TRUE;
    }
    return ScriptedProc(hDlg, message, wParam, lParam);
}

} // namespace

TEST(DialogModal, NestedModalDialogsEachEndWithTheirOwnResult)
{
    Nested nested;
    g_nested = &nested;
    ScriptedRun run;
    HWND outer = nullptr;
    run.script.Add([&](HWND dlg) {
        outer = dlg;
        PressAlt(L'm');  // the "More..." button opens the inner dialog
    });
    nested.inner.Add([&](HWND inner) {
        nested.outerDisabledMeanwhile = !IsWindowEnabled(outer);
        // The focus must have moved to a direct child of the inner dialog, or the Enter below
        // would go elsewhere.
        EXPECT_EQ(GetParent(GetFocus()), inner);
        SetDlgItemTextW(inner, IDC_NAME, L"inside");
        PressKey(VK_RETURN);
    });
    // Waits for the stored result, so the next step finds the inner dialog ended and its owner
    // enabled again.
    run.script.AddWait([&](HWND) { return nested.innerResult != 0; });
    run.script.Add([&](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(dlg));
        PressKey(VK_ESCAPE);
    });
    // Set by hand because RunScripted would install ScriptedProc, while this dialog needs
    // OuterProc.
    g_run = &run;
    const INT_PTR result = DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_OUTER), nullptr, &OuterProc, 0);
    g_run = nullptr;
    g_nested = nullptr;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(nested.innerResult, 42);
    EXPECT_TRUE(nested.outerDisabledMeanwhile);
    EXPECT_TRUE(nested.inner.Finished());
    EXPECT_FALSE(IsWindow(outer));
}

namespace {

// Filled by HostProc. It outlives a single dialog, so the test clears it before use.
std::vector<UINT> g_hostCommands;

// Builds the page while the host initialises: the size stays that of the page's own template, and
// the placeholder gives the position. OK and Cancel are recorded without closing, so the test can
// go on using the host after Enter.
INT_PTR CALLBACK HostProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        HWND page = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_PAGE), hDlg, nullptr, 0);
        RECT place {};
        GetWindowRect(GetDlgItem(hDlg, IDC_PAGE), &place);
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<LPPOINT>(&place), 2);
        // In the placeholder's place, in its tab position too.
        SetWindowPos(page, GetDlgItem(hDlg, IDC_PAGE), place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        // The placeholder keeps IDC_PAGE, so the page needs another id for GetDlgItem to tell them
        // apart.
        SetWindowLongPtrW(page, GWLP_ID, IDC_PAGE + 100);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        g_hostCommands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST(DialogChildren, ChildDialogTakesPartInItsHostsTabOrder)
{
    g_hostCommands.clear();
    HWND host = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_HOST), nullptr, &HostProc, 0);
    ASSERT_NE(host, nullptr);
    HWND page = GetDlgItem(host, IDC_PAGE + 100);
    ASSERT_NE(page, nullptr);
    // This style makes the tab search go into the page's controls instead of treating the page as
    // one stop.
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // WS_CAPTION is made of two bits, one of which is WS_BORDER. Comparing with the whole mask
    // keeps a plain border from counting as a caption.
    EXPECT_FALSE((GetWindowLongW(page, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
    HWND hostEdit = GetDlgItem(host, IDC_HOST_EDIT);
    HWND pageEdit = GetDlgItem(page, IDC_PAGE_EDIT);
    HWND ok = GetDlgItem(host, IDOK);
    // Seen from the host, the order is host edit, page edit, OK; the four calls walk it forwards
    // and back again.
    EXPECT_EQ(GetNextDlgTabItem(host, hostEdit, FALSE), pageEdit);
    EXPECT_EQ(GetNextDlgTabItem(host, pageEdit, FALSE), ok);
    EXPECT_EQ(GetNextDlgTabItem(host, ok, TRUE), pageEdit);
    EXPECT_EQ(GetNextDlgTabItem(host, pageEdit, TRUE), hostEdit);

    // Keys in the page work for the host: Enter presses its default button.
    SetFocus(pageEdit);
    // The message is handed over directly, without a queue or a loop, and it goes to the page, not
    // the host.
    MSG msg { pageEdit, WM_KEYDOWN, VK_RETURN, 1, 0, {} };
    EXPECT_TRUE(IsDialogMessageW(page, &msg));
    EXPECT_EQ(g_hostCommands, (std::vector<UINT> { IDOK }));
    msg.wParam = VK_TAB;
    EXPECT_TRUE(IsDialogMessageW(page, &msg));
    // The page has no further stop, so Tab leaves it for the host's next one.
    EXPECT_EQ(GetFocus(), ok);
    // A message of another window is not the dialog's.
    MSG other { nullptr, WM_KEYDOWN, VK_TAB, 1, 0, {} };
    EXPECT_FALSE(IsDialogMessageW(host, &other));
    DestroyWindow(host);
}

TEST(DialogItems, GetDlgItemIntReadsWholeNumbersOnly)
{
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_LAYOUT_EX), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const wchar_t *text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // The limits are tried on both sides. Unsigned, 4294967295 is the largest value and 4294967296
    // fails. Signed, 2147483648 is one too many, while -2147483648 still fits and comes back as
    // the bit pattern 0x80000000. Spaces around a number are allowed, a letter after it is not.
    const Case cases[] = {
        { L"42", FALSE, 42, TRUE },
        { L"  -7 ", TRUE, static_cast<UINT>(-7), TRUE },
        { L"+5", TRUE, 5, TRUE },
        { L"-7", FALSE, 0, FALSE },
        { L"12a", TRUE, 0, FALSE },
        { L"", TRUE, 0, FALSE },
        { L"-", TRUE, 0, FALSE },
        { L"4294967295", FALSE, 4294967295u, TRUE },
        { L"4294967296", FALSE, 0, FALSE },
        { L"2147483648", TRUE, 0, FALSE },
        { L"-2147483648", TRUE, 0x80000000u, TRUE },
        { L"99999999999999999999999", TRUE, 0, FALSE },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        ASSERT_TRUE(SetDlgItemTextW(dialog, IDC_NAME, c.text));
        // Starts as the opposite of what is expected, so a call that leaves the flag alone fails
        // the check.
        BOOL translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    // The value travels as a UINT; TRUE has it written with its sign, which makes three
    // characters.
    SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-12), TRUE);
    wchar_t text[16];
    EXPECT_EQ(GetDlgItemTextW(dialog, IDC_NAME, text, 16), 3u);
    EXPECT_STREQ(text, L"-12");
    // text still holds "-12" from the call before, so the empty string below shows that a missing
    // control clears the buffer.
    EXPECT_EQ(GetDlgItemTextW(dialog, 4711, text, 16), 0u);
    EXPECT_STREQ(text, L"");
    DestroyWindow(dialog);
}

TEST(DialogItems, ButtonHelpersCheckAndReport)
{
    HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(IDD_NAVIGATE), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_BLUE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RED), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BLUE), static_cast<UINT>(BST_CHECKED));
    CheckDlgButton(dialog, IDC_OUTLINE, BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_OUTLINE, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The group is a ring: after blue comes red, and before red comes blue.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_BLUE), FALSE), GetDlgItem(dialog, IDC_RED));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_RED), TRUE), GetDlgItem(dialog, IDC_BLUE));
    EXPECT_FALSE(CheckDlgButton(dialog, 4711, BST_CHECKED));
    DestroyWindow(dialog);
}

namespace {

// A classic template made in memory: a caption and one push button.
std::vector<WORD> MemoryTemplate()
{
    std::vector<WORD> t;
    // Low word first, as a DWORD lies in memory on a little-endian machine.
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    // Writes one 16-bit unit per character and a closing zero, whatever the width of wchar_t. This
    // is enough for the plain letters used here.
    auto text = [&t](const wchar_t *s) {
        for (; *s; ++s)
            t.push_back(static_cast<WORD>(*s));
        t.push_back(0);
    };
    // Style and then extended style, the order of the classic form. The style asks for no font, so
    // none may follow the title.
    dword(WS_POPUP | WS_CAPTION);
    dword(0);
    t.push_back(1);                                  // one item
    // Position and size in dialog units: at 0, 0 and 100 by 50.
    for (WORD v : { 0, 0, 100, 50 })
        t.push_back(v);
    t.push_back(0);                                  // no menu
    t.push_back(0);                                  // the dialog class
    text(L"In memory");
    // The vector counts WORDs, so an odd size is off a DWORD boundary. Here the header takes 11
    // words and the title 10 with its zero, 21 in all, so one word of padding is added.
    if (t.size() % 2)
        t.push_back(0);                              // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    dword(0);
    for (WORD v : { 25, 30, 50, 14 })
        t.push_back(v);
    t.push_back(IDOK);
    // Announces that a class number follows in place of a class name.
    t.push_back(0xFFFF);
    t.push_back(0x0080);                             // Button
    text(L"OK");
    t.push_back(0);                                  // no creation data
    return t;
}

// Reset by the test before the modal call, so a value left over cannot pass for the one handed in.
LPARAM g_initParam = 0;

INT_PTR CALLBACK RecordInitProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_initParam = lParam;
        // Posted, not sent, so the dialog finishes initialising and the modal loop itself delivers
        // the command that ends it.
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(hDlg, 7);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST(DialogTemplates, TemplatesInMemoryMakeDialogsToo)
{
    // Kept in a variable because both calls read from tpl.data(), and the memory must last through
    // them.
    const std::vector<WORD> tpl = MemoryTemplate();
    HWND dialog = CreateDialogIndirectParamW(Module(), tpl.data(), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    wchar_t text[32];
    GetWindowTextW(dialog, text, 32);
    EXPECT_STREQ(text, L"In memory");
    GetWindowTextW(GetDlgItem(dialog, IDOK), text, 32);
    EXPECT_STREQ(text, L"OK");
    EXPECT_EQ(ClassOf(GetDlgItem(dialog, IDOK)), L"Button");
    DestroyWindow(dialog);

    g_initParam = 0;
    // The 1234 must reach WM_INITDIALOG as its lParam, and the 7 given to EndDialog must come back
    // as the result.
    EXPECT_EQ(DialogBoxIndirectParamW(Module(), tpl.data(), nullptr, &RecordInitProc, 1234), 7);
    EXPECT_EQ(g_initParam, 1234);
}

TEST(DialogTemplates, EveryTruncationOfATemplateIsRefused)
{
    // The reader the dialog manager makes its dialogs with, on each shorter
    // copy of a template with every kind of field (each copy its own
    // allocation, so a read past the end would show).
    for (int id : { IDD_ALL_CONTROLS, IDD_LAYOUT_CLASSIC }) {
        SCOPED_TRACE(id);
        HRSRC found = FindResourceW(Module(), MAKEINTRESOURCEW(id), RT_DIALOG);
        ASSERT_NE(found, nullptr);
        // Points into the module's own resource data, so there is nothing to free.
        const auto *bytes = static_cast<const BYTE *>(LockResource(LoadResource(Module(), found)));
        const size_t size = SizeofResource(Module(), found);
        VnRes::DialogTemplate tpl;
        // The whole template has to parse first; otherwise the refusals below would prove nothing
        // about cutting it short.
        ASSERT_TRUE(VnRes::ParseDialogTemplate(bytes, size, tpl));
        for (size_t n = 0; n < size; ++n) {
            // For n = 0 the copy is empty and data() may be null, so the reader has to go by the
            // size.
            std::vector<BYTE> part(bytes, bytes + n);
            EXPECT_FALSE(VnRes::ParseDialogTemplate(part.data(), part.size(), tpl)) << n << " of " << size;
        }
    }
}
