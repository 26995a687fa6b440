// The controls inside a dialog made from a template: the dialog manager's
// keys reach them through the queue (keys pressed on their Qt widgets go
// round IsDialogMessage first), and a dialog with every kind is drawn.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <string>

using namespace ctltest;

namespace {

// A DIALOG template in memory, as the resource compiler writes it.
class TemplateWriter {
public:
    TemplateWriter(DWORD style, short cx, short cy, const wchar_t *title)
    {
        // DS_SETFONT is forced because a point size and a face name always follow the title here;
        // without the flag they would not be read as a font.
        Dword(style | DS_SETFONT);
        Dword(0);
        // Remembers where the number of controls stands. It starts at 0 and Item raises it, so the
        // header is right after each control added.
        m_countAt = m_words.size();
        Word(0);
        for (short v : { short(0), short(0), cx, cy })
            Word(static_cast<WORD>(v));
        Word(0);  // no menu
        Word(0);  // the dialog class
        String(title);
        Word(8);
        String(L"MS Shell Dlg");
    }
    void Item(WORD atom, const wchar_t *text, int id, DWORD style, short x, short y, short cx, short cy)
    {
        // Each control's entry must begin on a 4-byte boundary. The vector counts 2-byte words, so
        // an odd size gets one word of padding: 37 words become 38.
        if (m_words.size() % 2)
            Word(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : { x, y, cx, cy })
            Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(id));
        // Says that the class follows as a number from the list below, not as a name.
        Word(0xFFFF);
        Word(atom);
        String(text);
        // The size of the creation data, none here; without this word the next entry would be read
        // from the wrong place.
        Word(0);
        ++m_words[m_countAt];
    }
    // Points into the vector, so it holds only until the next write or the writer's end.
    const void *Data() const { return m_words.data(); }

private:
    void Word(WORD w) { m_words.push_back(w); }
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void String(const wchar_t *s)
    {
        // Cuts each character to 16 bits, the template's unit, even where wchar_t is wider.
        // Characters beyond 16 bits would not survive.
        for (; *s; ++s)
            Word(static_cast<WORD>(*s));
        Word(0);
    }
    std::vector<WORD> m_words;
    size_t m_countAt { 0 };
};

enum : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85 };

// Global because the dialog procedure has no pointer to the test; SetUp empties it so that no test
// sees the commands of another.
std::vector<std::pair<UINT, WPARAM>> g_dialogCommands;

INT_PTR CALLBACK DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    // Runs inside the create call, so each test begins with "Green" selected in the list box,
    // "Blue" in the combo and radio button 20 checked.
    if (message == WM_INITDIALOG) {
        for (const wchar_t *text : { L"Red", L"Green", L"Blue" }) {
            SendDlgItemMessageW(hDlg, 50, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendDlgItemMessageW(hDlg, 60, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        SendDlgItemMessageW(hDlg, 50, LB_SETCURSEL, 1, 0);
        SendDlgItemMessageW(hDlg, 60, CB_SETCURSEL, 2, 0);
        CheckRadioButton(hDlg, 20, 22, 20);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        g_dialogCommands.emplace_back(message, wParam);
        return TRUE;
    }
    return FALSE;
}

class DialogControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_dialogCommands.clear();
        TemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 230, 170, L"Every control");
        t.Item(kStatic, L"&Name:", -1, SS_LEFT, 7, 9, 30, 8);
        t.Item(kEdit, L"", 10, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 100, 12);
        t.Item(kButton, L"Options", 40, BS_GROUPBOX, 7, 24, 100, 52);
        // WS_GROUP here opens the radio group and the one on the check box below closes it, so the
        // arrow keys stay within ids 20 to 22.
        t.Item(kButton, L"Choice &A", 20, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 34, 80, 10);
        t.Item(kButton, L"Choice &B", 21, BS_AUTORADIOBUTTON, 14, 46, 80, 10);
        t.Item(kButton, L"Choice &C", 22, BS_AUTORADIOBUTTON, 14, 58, 80, 10);
        t.Item(kButton, L"&Check", 30, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 115, 34, 60, 10);
        t.Item(kListBox, L"", 50, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 82, 80, 50);
        t.Item(kComboBox, L"", 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 95, 82, 80, 60);
        t.Item(kScrollBar, L"", 70, SBS_HORZ, 95, 100, 80, 10);
        t.Item(kStatic, L"", 80, SS_ETCHEDHORZ, 7, 138, 216, 1);
        t.Item(kButton, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 118, 148, 50, 14);
        t.Item(kButton, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 173, 148, 50, 14);
        // The template is read during this call, so the writer may be a local.
        m_dialog = CreateDialogIndirectParamW(nullptr, t.Data(), nullptr, &DialogProc, 0);
        ASSERT_TRUE(m_dialog);
        DialogPump();
    }
    void TearDown() override
    {
        DestroyWindow(m_dialog);
        Pump();
    }
    // The loop of a program with a modeless dialog.
    void DialogPump()
    {
        MSG msg;
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            // Counted afresh in each round, so the limit applies to one draining of the queue and
            // not to the three together.
            int count = 0;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A key going round and round would never end the loop.
                if (++count > 5000) {
                    ADD_FAILURE() << "messages keep coming: " << std::hex << msg.message;
                    return;
                }
                // True means the dialog manager has dealt with the message; dispatching it as well
                // would give the control the same key twice.
                if (!IsDialogMessageW(m_dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
        }
    }
    void Key(HWND control, int key, const QString &text = {})
    {
        QWidget *widget = WidgetOf(control);
        ASSERT_TRUE(widget);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // Press and release both go to the widget before the loop runs, so the keys reach the
        // dialog in order through the queue.
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        DialogPump();
    }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    HWND m_dialog {};
};

TEST_F(DialogControlsTest, TypingOnTheEditGoesThroughTheDialogAndReturnAnswersOk)
{
    SetFocus(Item(10));
    DialogPump();
    Key(Item(10), Qt::Key_A, QStringLiteral("a"));
    Key(Item(10), Qt::Key_B, QStringLiteral("b"));
    wchar_t text[16] {};
    GetDlgItemTextW(m_dialog, 10, text, 16);
    EXPECT_EQ(std::wstring(text), L"ab");
    bool changed = false;
    // Searches instead of comparing the whole list, because focus and other edit notices can stand
    // among the commands.
    for (const auto &command : g_dialogCommands)
        changed |= command.second == MAKEWPARAM(10, EN_CHANGE);
    EXPECT_TRUE(changed);
    // Return in a single-line edit is the default button's.
    g_dialogCommands.clear();
    Key(Item(10), Qt::Key_Return);
    bool ok = false;
    // Only the id in the low word is compared, so the notification code beside it does not matter.
    for (const auto &command : g_dialogCommands)
        ok |= LOWORD(command.second) == IDOK;
    EXPECT_TRUE(ok);
}

TEST_F(DialogControlsTest, ArrowKeysOnARadioButtonMoveAlongItsGroup)
{
    EXPECT_EQ(SendMessageW(Item(20), BM_GETCHECK, 0, 0), BST_CHECKED);
    SetFocus(Item(20));
    DialogPump();
    // One key has to do three things: move the focus to 21, check it and clear 20.
    Key(Item(20), Qt::Key_Down);
    EXPECT_EQ(GetFocus(), Item(21));
    EXPECT_EQ(SendMessageW(Item(21), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Item(20), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Space on the check box clicks it.
    SetFocus(Item(30));
    DialogPump();
    Key(Item(30), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(SendMessageW(Item(30), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(DialogControlsTest, ScreenshotShowsEveryControlKind)
{
    // Widened below character by character, which suits only a path in plain ASCII.
    const std::string path = std::string(VN_TEST_OUTPUT) + "/every-control.png";
    ASSERT_TRUE(VnSaveWindowImage(m_dialog, std::wstring(path.begin(), path.end()).c_str()));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    RECT rect;
    GetWindowRect(m_dialog, &rect);
    // The window rectangle includes the frame and caption, so the picture has to cover them and
    // not just the client area.
    EXPECT_EQ(image.width(), rect.right - rect.left);
    // Every control has its Qt widget, shown.
    for (int id : { 10, 20, 30, 40, 50, 60, 70, 80, IDOK })
        EXPECT_TRUE(WidgetOf(Item(id)) && WidgetOf(Item(id))->isVisible()) << "control " << id;
}

} // namespace
