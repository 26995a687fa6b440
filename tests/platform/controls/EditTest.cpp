// Edits: typing rules (number, limit, read-only, case), text and change
// codes, selection and replacement, undo, the line calls of multi-line edits.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>

using namespace ctltest;

namespace {

// GetWindowTextLengthW leaves out the terminating null, so the buffer is one longer; the second
// resize then trims to the count GetWindowTextW really copied. For "abc" the buffer holds 4
// characters and 3 come back.
std::wstring Text(HWND edit)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Sends WM_CHAR straight to the edit. SendMessageW returns only after the edit has handled the
// character, so callers can check text and codes at once without pumping. No key-down or key-up
// goes with it; the test of widget keys covers that route.
void Type(HWND edit, const std::wstring &chars)
{
    for (wchar_t ch : chars)
        SendMessageW(edit, WM_CHAR, ch, 1);
}

int Count(const std::vector<int> &codes, int code) { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

TEST(EditTest, NumberEditRefusesOtherCharactersAndTheLimitStopsTyping)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", ES_NUMBER | WS_BORDER, 3);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    // With a limit of 3, "1", "2" and "3" go in, "a" and "-" are refused by ES_NUMBER, and "4"
    // meets the limit. That makes three EN_UPDATE and EN_CHANGE pairs and a single EN_MAXTEXT: a
    // refused letter must not count as hitting the limit.
    Type(edit, L"1a2-34");
    EXPECT_EQ(Text(edit), L"123");
    const std::vector<int> codes = parent.Codes(edit);
    EXPECT_EQ(Count(codes, EN_CHANGE), 3);
    EXPECT_EQ(Count(codes, EN_UPDATE), 3);
    EXPECT_EQ(Count(codes, EN_MAXTEXT), 1);
    // The limit does not bind the program's own text.
    SetWindowTextW(edit, L"12345x");
    EXPECT_EQ(Text(edit), L"12345x");
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
}

TEST(EditTest, KeysTypedOnTheWidgetComeThroughTheQueue)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", ES_NUMBER, 3);
    SetFocus(edit);
    Pump();
    QWidget *widget = WidgetOf(edit);
    ASSERT_TRUE(widget);
    // These keys start at the Qt widget, so the character reaches the edit by way of the message
    // queue. Pumping after each key lets it arrive before the next one is sent. "x" is refused,
    // which leaves "42" and two changes.
    for (const QString &key : { QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("2") }) {
        QKeyEvent press(QEvent::KeyPress, key.at(0).toUpper().unicode(), Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, key.at(0).toUpper().unicode(), Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        Pump();
    }
    EXPECT_EQ(Text(edit), L"42");
    EXPECT_EQ(qobject_cast<QLineEdit *>(widget)->text(), QStringLiteral("42"));
    EXPECT_EQ(Count(parent.Codes(edit), EN_CHANGE), 2);
    // Focus was set before any typing, so its code must stand first in the record.
    EXPECT_EQ(parent.Codes(edit).front(), EN_SETFOCUS);
}

TEST(EditTest, SetTextSendsChangeAndClearsTheModifiedFlag)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", 0, 4, L"start");
    EXPECT_EQ(Text(edit), L"start");
    Type(edit, L"x");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // Drops the codes left by typing "x", so that the exact comparison below sees only what
    // SetWindowTextW causes.
    parent.Clear();
    SetWindowTextW(edit, L"new");
    EXPECT_EQ(parent.Codes(edit), (std::vector<int> { EN_UPDATE, EN_CHANGE }));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(qobject_cast<QLineEdit *>(WidgetOf(edit))->text(), QStringLiteral("new"));
    // A single-line edit keeps its first line only.
    SetWindowTextW(edit, L"one\r\ntwo");
    EXPECT_EQ(Text(edit), L"one");
}

TEST(EditTest, ReadOnlyAndCaseStyles)
{
    Parent parent;
    HWND upper = parent.Make(L"Edit", ES_UPPERCASE, 1);
    HWND lower = parent.Make(L"Edit", ES_LOWERCASE, 2);
    HWND fixed = parent.Make(L"Edit", ES_READONLY, 3, L"keep");
    Type(upper, L"aBc");
    Type(lower, L"aBc");
    // Both an insertion and a backspace are tried, since read-only has to stop removal as well as
    // typing. Neither may send a code to the parent.
    Type(fixed, L"zz\b");
    EXPECT_EQ(Text(upper), L"ABC");
    EXPECT_EQ(Text(lower), L"abc");
    EXPECT_EQ(Text(fixed), L"keep");
    EXPECT_TRUE(parent.Codes(fixed).empty());
    SendMessageW(fixed, EM_SETREADONLY, FALSE, 0);
    // Puts the caret after the four characters of "keep", so that the typed "s" is appended and
    // gives "keeps".
    SendMessageW(fixed, EM_SETSEL, 4, 4);
    Type(fixed, L"s");
    EXPECT_EQ(Text(fixed), L"keeps");
    EXPECT_FALSE(qobject_cast<QLineEdit *>(WidgetOf(fixed))->isReadOnly());
}

TEST(EditTest, SelectionReplaceAndUndo)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", 0, 5, L"abcdef");
    // The ends are given backwards on purpose: EM_GETSEL must still answer with the smaller first,
    // 1 and then 4.
    SendMessageW(edit, EM_SETSEL, 4, 1);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);
    // TRUE makes the replacement undoable, which the EM_UNDO steps below rely on. "bcd" (1 to 4)
    // gives way to "XY", so "abcdef" becomes "aXYef" and the caret lands at 1 + 2 = 3.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"XY"));
    EXPECT_EQ(Text(edit), L"aXYef");
    // Without pointers EM_GETSEL answers in its return value, start in the low word and end in the
    // high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(3, 3));
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), L"abcdef");
    // Undo again gives back the replacement.
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), L"aXYef");
    // To the end, and the widget shows the selection.
    SendMessageW(edit, EM_SETSEL, 2, -1);
    // An end of -1 stands for the end of the text, here 5, so "Yef" is selected.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(2, 5));
    EXPECT_EQ(qobject_cast<QLineEdit *>(WidgetOf(edit))->selectedText(), QStringLiteral("Yef"));
    // Backspace over the selection removes it.
    Type(edit, L"\b");
    EXPECT_EQ(Text(edit), L"aX");
    // The limit cuts what is replaced in.
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    parent.Clear();
    // The caret is at 2 after the backspace. "aX" leaves room for two more characters under the
    // limit of 4, so "12" goes in, "345" is dropped and one EN_MAXTEXT tells of it.
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"12345"));
    EXPECT_EQ(Text(edit), L"aX12");
    EXPECT_EQ(Count(parent.Codes(edit), EN_MAXTEXT), 1);
}

TEST(EditTest, MultiLineLineCalls)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 6, L"", 10, 10, 200, 100);
    SetWindowTextW(edit, L"ab\r\ncdef\r\n\r\ng");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
    struct { int line; LRESULT index; } starts[] = { { 0, 0 }, { 1, 4 }, { 2, 10 }, { 3, 12 }, { 4, -1 } };
    for (const auto &s : starts)
        EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(s.line), 0), s.index) << "line " << s.line;
    // EM_LINELENGTH takes a character index, not a line number. Index 5 lies in "cdef", giving 4;
    // index 10 is the empty line, giving 0.
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 5, 0), 4);
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 10, 0), 0);
    // Index 9 is the "\n" that ends "cdef", and a line break still belongs to the line it closes.
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 9, 0), 1);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 12, 0), 3);
    wchar_t buffer[8] {};
    *reinterpret_cast<WORD *>(buffer) = 8;
    // The buffer's first WORD tells the edit how many characters fit. The copied text overwrites
    // it, so it must be set again before the next call. No terminator is added, hence the explicit
    // length when the string is built.
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::wstring(buffer, 4), L"cdef");
    *reinterpret_cast<WORD *>(buffer) = 2;
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 9, reinterpret_cast<LPARAM>(buffer)), 0);

    // Return breaks the line as "\r\n"; the widget shows plain lines and
    // its caret sits where the record's does.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    Type(edit, L"\r");
    EXPECT_EQ(Text(edit), L"ab\r\n\r\ncdef\r\n\r\ng");
    auto *plain = qobject_cast<QPlainTextEdit *>(WidgetOf(edit));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("ab\n\ncdef\n\ng"));
    // The record's caret is at 4, after "ab\r\n", while Qt counts the break as one character and
    // so stands at 3.
    EXPECT_EQ(plain->textCursor().position(), 3);
    // Backspace takes the whole line break.
    Type(edit, L"\b");
    EXPECT_EQ(Text(edit), L"ab\r\ncdef\r\n\r\ng");
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

TEST(EditTest, EditsMadeByQtComeBackWithChangeCodes)
{
    Parent parent;
    HWND edit = parent.Make(L"Edit", 0, 7, L"hello");
    auto *line = qobject_cast<QLineEdit *>(WidgetOf(edit));
    ASSERT_TRUE(line);
    line->setCursorPosition(5);
    // Changes the text from Qt's side, with no window message sent by the test. The edit's own
    // text, its modified flag and the parent's codes must follow without a pump.
    line->backspace();
    EXPECT_EQ(Text(edit), L"hell");
    EXPECT_EQ(Count(parent.Codes(edit), EN_CHANGE), 1);
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // Past the limit, Qt's change is turned back.
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    // "hell" already fills the limit of 4, so the "o" must vanish from the widget too, or the two
    // texts would differ.
    line->insert(QStringLiteral("o"));
    EXPECT_EQ(Text(edit), L"hell");
    EXPECT_EQ(line->text(), QStringLiteral("hell"));
    EXPECT_EQ(Count(parent.Codes(edit), EN_MAXTEXT), 1);
}

} // namespace
