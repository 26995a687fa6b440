// The "Edit" class over QLineEdit (single line) and QPlainTextEdit
// (ES_MULTILINE). The record holds the text as the program sees it (lines
// broken by "\r\n"), the selection, the limit, the modified flag and one
// level of undo; the widget shows it. Typed characters come as WM_CHAR
// through the queue and follow the edit's rules here (read-only, ES_NUMBER,
// case, limit); what Qt edits itself (deleting, pasting by its keys) is read
// back and checked against the limit.
#include "Controls.h"
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <climits>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace edt {

// Keeps each edit's text, selection and settings in its record and makes the Qt widget mirror
// them. Messages enter through EditProc, whose table picks a handler. Typing, cutting, clearing
// and pasting by message all go through ReplaceSelection, which changes the record, then calls
// StoreText, Push and Changed in that order. Edits Qt makes itself travel the other way: the
// widget's signals call Pull, which copies the result into the record or has Push put the old text
// back. The syncing counter keeps the two directions apart. Record positions count "\r\n" as two
// characters and Qt's count a break as one, so they are converted at each crossing.
constexpr UINT kDefaultLimit = 0x7FFFFFFE;

// Both selection ends must stay within text.size(), because ReplaceSelection subtracts and indexes
// with them unchecked. Whatever replaces the text therefore sets the selection in the same step,
// and OnSetSel clamps what the program asks for.
struct EditState : ControlRecord {
    std::wstring text;
    DWORD selStart { 0 };
    DWORD selEnd { 0 };
    // Counted in characters of the record's text, so a line break uses up two. It restrains
    // typing, pasting and EM_REPLACESEL, but not WM_SETTEXT or the text given at creation, so the
    // text can already be longer than this.
    UINT limit { kDefaultLimit };
    bool modified { false };
    bool canUndo { false };
    // The text and selection before the last undoable change; they mean something only while
    // canUndo is set.
    std::wstring undoText;
    DWORD undoStart { 0 };
    DWORD undoEnd { 0 };
    wchar_t passwordChar { L'*' };
    DWORD margins { 0 };
    int syncing { 0 };           // the widget is being set from the record
};

// Looks the record up afresh on each call; callers here check for null before using it.
EditState *State(HWND hwnd) { return RecordOf<EditState>(hwnd); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// Positions between the program's text ("\r\n") and Qt's ("\n").
int ToQtPos(const std::wstring &text, DWORD pos)
{
    // Skips the '\r' of each pair and counts its '\n'. In "ab\r\ncd" position 4, before 'c',
    // becomes 3; position 3, inside the break, becomes 2, the end of the first line. Positions
    // past the end give the Qt length.
    int q = 0;
    for (DWORD i = 0; i < pos && i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            ++q;
    return q;
}

DWORD FromQtPos(const std::wstring &text, int pos)
{
    // The reverse walk steps over a pair at once, so the result never falls inside a break: in
    // "ab\r\ncd" Qt position 3 becomes 4. It stops at the end of the text, which keeps positions
    // from the widget valid for the record.
    DWORD i = 0;
    for (int q = 0; q < pos && i < text.size(); ++q)
        i += (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ? 2 : 1;
    return i;
}

QString ToQtText(const std::wstring &text, bool multi)
{
    QString q = ToQ(text);
    if (multi)
        q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::wstring FromQtText(const QString &text, bool multi)
{
    if (!multi)
        return FromQ(text);
    QString q = text;
    // Existing pairs are folded to "\n" first; otherwise the next replacement would turn "\r\n"
    // into "\r\r\n". Clipboard text passes through here too and may use either form.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(u'\n', QStringLiteral("\r\n"));
    return FromQ(q);
}

// Line starts of the text, the first at 0.
std::vector<DWORD> LineStarts(const std::wstring &text)
{
    std::vector<DWORD> starts { 0 };
    // Only a full "\r\n" starts a line; a lone '\r' or '\n' is an ordinary character. A text
    // ending in a break gets a last, empty line: "a\r\n" gives 0 and 3. Writing i + 1 < size, not
    // i < size - 1, keeps an empty text from wrapping around.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == L'\r' && text[i + 1] == L'\n')
            starts.push_back(static_cast<DWORD>(i + 2));
    return starts;
}

int LineOf(const std::wstring &text, DWORD pos)
{
    const std::vector<DWORD> starts = LineStarts(text);
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

DWORD LineLength(const std::wstring &text, int line)
{
    const std::vector<DWORD> starts = LineStarts(text);
    if (line < 0 || static_cast<size_t>(line) >= starts.size())
        return 0;
    const DWORD start = starts[static_cast<size_t>(line)];
    const DWORD end = static_cast<size_t>(line) + 1 < starts.size() ? starts[static_cast<size_t>(line) + 1] - 2
                                                                    : static_cast<DWORD>(text.size());
    return end - start;
}

// The record's text and selection shown by the widget.
void Push(HWND hwnd)
{
    EditState *state = State(hwnd);
    QWidget *widget = LiveWidget(hwnd);
    if (!state || !widget)
        return;
    // The setters below emit their signals at once, and those call Pull. Without the counter, Pull
    // would read the caret as setText left it, before the selection is restored, and write that
    // into the record.
    ++state->syncing;
    const bool multi = Multi(hwnd);
    const int start = ToQtPos(state->text, state->selStart), end = ToQtPos(state->text, state->selEnd);
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        const QString text = ToQ(state->text);
        // Setting the same text again would make Qt drop its own undo history and move the caret
        // and scroll position, so it is set only when it differs. The selection is set in either
        // case.
        if (line->text() != text)
            line->setText(text);
        line->setSelection(start, end - start);
        // An empty selection doesn't place the caret, so it is set separately.
        if (start == end)
            line->setCursorPosition(end);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = ToQtText(state->text, multi);
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(start);
        // Moving with KeepAnchor leaves the anchor at start, which is what makes the range a
        // selection.
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
    --state->syncing;
}

// The text as the window layer keeps it (GetWindowText from other threads).
void StoreText(HWND hwnd, const std::wstring &text) { DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

void SaveUndo(EditState &state)
{
    // Must run before the text is changed. Each call overwrites the one before, so after typing
    // "abc" an undo takes back only the 'c'.
    state.undoText = state.text;
    state.undoStart = state.selStart;
    state.undoEnd = state.selEnd;
    state.canUndo = true;
}

void Changed(HWND hwnd)
{
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

// Replaces the selection as typing or EM_REPLACESEL does: the limit cuts
// what does not fit and tells the parent.
void ReplaceSelection(HWND hwnd, std::wstring insert, bool undoable)
{
    EditState *state = State(hwnd);
    if (!state)
        return;
    const DWORD start = std::min(state->selStart, state->selEnd);
    const DWORD end = std::max(state->selStart, state->selEnd);
    // What remains once the selection is gone decides the room. With limit 5, text "hello" and two
    // characters selected, 3 are kept and 2 fit, so inserting "abc" puts in "ab" and sends
    // EN_MAXTEXT. The comparison also covers a text already over the limit, where the subtraction
    // would wrap.
    const size_t kept = state->text.size() - (end - start);
    const size_t room = state->limit > kept ? state->limit - kept : 0;
    bool full = false;
    if (insert.size() > room) {
        insert.resize(room);
        full = true;
    }
    // Nothing to insert and nothing selected means no change: no undo step, no modified flag and
    // no EN_CHANGE. A selection is still deleted when no inserted character fits.
    if (!insert.empty() || start != end) {
        if (undoable)
            SaveUndo(*state);
        state->text.replace(start, end - start, insert);
        // The caret ends up behind the inserted text, with nothing selected.
        state->selStart = state->selEnd = start + static_cast<DWORD>(insert.size());
        state->modified = true;
        StoreText(hwnd, state->text);
        Push(hwnd);
        Changed(hwnd);
    }
    // Works from the local flag, not the record, because the notifications above give the parent a
    // chance to act on the control first.
    if (full)
        Notify(hwnd, EN_MAXTEXT);
}

// A character typed into the edit (WM_CHAR).
void TypeChar(HWND hwnd, wchar_t ch)
{
    EditState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    if (!state)
        return;
    if (style & ES_READONLY) {
        // Beeps only for input that would have changed the text; other control characters are
        // dropped silently.
        if (ch >= 0x20 || ch == L'\b')
            MessageBeep(0);
        return;
    }
    if (ch == L'\b') {
        // With no selection, backspace first selects what it is to delete and then takes the same
        // path as deleting a selection. At position 0 the selection stays empty and
        // ReplaceSelection does nothing.
        if (state->selStart == state->selEnd && state->selStart > 0) {
            // Backspace over a line break takes both of its characters.
            const DWORD at = state->selStart;
            // In "ab\r\n" with the caret at 4 the selection becomes 2 to 4. Removing only the '\n'
            // would leave a lone '\r' that LineStarts doesn't count as a break.
            state->selStart = (at >= 2 && state->text[at - 2] == L'\r' && state->text[at - 1] == L'\n') ? at - 2 : at - 1;
        }
        ReplaceSelection(hwnd, L"", true);
        return;
    }
    if (ch == L'\r' || ch == L'\n') {
        if (style & ES_MULTILINE)
            ReplaceSelection(hwnd, L"\r\n", true);
        return;
    }
    if (ch == L'\t' && (style & ES_MULTILINE)) {
        ReplaceSelection(hwnd, L"\t", true);
        return;
    }
    // Control characters that Ctrl with a letter produces end here; the shortcut itself is the
    // widget's to carry out, through OnKey.
    if (ch < 0x20)
        return;
    if ((style & ES_NUMBER) && !(ch >= L'0' && ch <= L'9')) {
        MessageBeep(0);
        return;
    }
    if (style & ES_UPPERCASE)
        ch = static_cast<wchar_t>(towupper(static_cast<wint_t>(ch)));
    else if (style & ES_LOWERCASE)
        ch = static_cast<wchar_t>(towlower(static_cast<wint_t>(ch)));
    ReplaceSelection(hwnd, std::wstring(1, ch), true);
}

// What Qt changed itself (its own keys, pasting, dropping) comes back to the record.
void Pull(HWND hwnd)
{
    EditState *state = State(hwnd);
    QWidget *widget = LiveWidget(hwnd);
    // Signals raised by Push carry nothing new and are ignored.
    if (!state || !widget || state->syncing)
        return;
    const bool multi = Multi(hwnd);
    QString qtext;
    int start = 0, end = 0;
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        qtext = line->text();
        if (line->hasSelectedText()) {
            // selectionStart is the lower end whichever way the user dragged, so the record gets
            // start before end and doesn't keep the direction.
            start = line->selectionStart();
            end = start + static_cast<int>(line->selectedText().size());
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        qtext = plain->toPlainText();
        start = plain->textCursor().selectionStart();
        end = plain->textCursor().selectionEnd();
    }
    const std::wstring text = FromQtText(qtext, multi);
    // One edit in Qt may raise several signals. The first to show the new text records it and
    // notifies; later ones find the text equal and update only the selection, so the parent gets
    // one EN_CHANGE.
    if (text != state->text) {
        // Growing past the limit is refused whole, not cut, and Push puts the record's text back.
        // Shrinking is let through even above the limit: with limit 5 and 10 characters set by the
        // program, deleting one to leave 9 is accepted.
        if (text.size() > state->limit && text.size() > state->text.size()) {
            Push(hwnd);
            Notify(hwnd, EN_MAXTEXT);
            return;
        }
        SaveUndo(*state);
        state->text = text;
        state->selStart = FromQtPos(text, start);
        state->selEnd = FromQtPos(text, end);
        state->modified = true;
        // No Push here, since the widget already shows this text.
        StoreText(hwnd, text);
        Changed(hwnd);
        return;
    }
    state->selStart = FromQtPos(text, start);
    state->selEnd = FromQtPos(text, end);
}

void ApplyStyle(HWND hwnd)
{
    QWidget *widget = LiveWidget(hwnd);
    EditState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        line->setReadOnly((style & ES_READONLY) != 0);
        // passwordChar only decides whether the text is masked; the mark drawn is Qt's own. A zero
        // character shows plain text even with ES_PASSWORD set.
        line->setEchoMode((style & ES_PASSWORD) && state && state->passwordChar ? QLineEdit::Password : QLineEdit::Normal);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setReadOnly((style & ES_READONLY) != 0);
    }
}

QWidget *MakeEditWidget(Window &window, QWidget *parent)
{
    // The signal handlers capture the window handle and not the record, so Pull looks the record
    // up each time. Text, read-only state and echo mode are not set here; OnCreate does that
    // through ApplyStyle and Push.
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    const bool frame = (style & WS_BORDER) || (window.exStyle & WS_EX_CLIENTEDGE);
    QWidget *widget;
    if (style & ES_MULTILINE) {
        auto *plain = new QPlainTextEdit(parent);
        // A multi-line edit wraps at its width unless a style lets it scroll sideways.
        plain->setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        plain->setTabChangesFocus(false);
        if (!frame)
            plain->setFrameStyle(QFrame::NoFrame);
        // The widget is also the context object, so Qt drops the connection when the widget is
        // destroyed.
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [hwnd] { Pull(hwnd); });
        QObject::connect(plain, &QPlainTextEdit::cursorPositionChanged, plain, [hwnd] { Pull(hwnd); });
        widget = plain;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(frame);
        line->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
        QObject::connect(line, &QLineEdit::textChanged, line, [hwnd] { Pull(hwnd); });
        QObject::connect(line, &QLineEdit::selectionChanged, line, [hwnd] { Pull(hwnd); });
        QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [hwnd] { Pull(hwnd); });
        widget = line;
    }
    RouteKeys(hwnd, widget);
    return widget;
}

// Keys Qt handles itself in an edit: moving, deleting forwards, its control
// shortcuts. Characters, backspace, return and tab come as WM_CHAR.
bool QtHandlesKey(WPARAM vk)
{
    if (vk == VK_BACK || vk == VK_RETURN || vk == VK_TAB || vk == VK_ESCAPE)
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Letters, digits and space are text unless Ctrl is held; then they are shortcuts for Qt, such
    // as Ctrl+A. GetKeyState is negative while the key is down.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE)
        return control;
    return true;
}

void CopyText(HWND hwnd, const std::wstring &text)
{
    // Qt's clipboard may be used only on the GUI thread of a QApplication. An empty text is
    // skipped so that copying without a selection leaves the clipboard as it was, and password
    // text is never put there.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && OnGuiThread() && !text.empty()
        && !(StyleOf(hwnd) & ES_PASSWORD))
        QApplication::clipboard()->setText(ToQ(text));
}

using Control = ControlWindow<EditState>;
using Msg = Control::Msg;

LRESULT OnNcCreate(const Msg &m)
{
    std::wstring &text = m.state.text;
    const auto *cs = m.Pointer<const CREATESTRUCTW>();
    // lpszName may be a resource ordinal in place of a pointer, which must not be read as a
    // string.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        text = cs->lpszName;
    // A single-line edit keeps only what comes before the first break. Without a break
    // find_first_of gives npos, and substr then returns the whole text.
    if (!(cs && (cs->style & ES_MULTILINE)))
        text = text.substr(0, text.find_first_of(L"\r\n"));
    m.Default();
    // Stored after the default handling, so that the shortened text is the one that stays.
    StoreText(m.hwnd, text);
    return TRUE;
}

LRESULT OnCreate(const Msg &m)
{
    ApplyStyle(m.hwnd);
    Push(m.hwnd);
    return 0;
}

LRESULT OnSetText(const Msg &m)
{
    EditState &state = m.state;
    const DWORD style = m.Style();
    std::wstring text = m.lParam ? reinterpret_cast<LPCWSTR>(m.lParam) : L"";
    if (!(style & ES_MULTILINE))
        text = text.substr(0, text.find_first_of(L"\r\n"));
    state.text = text;
    // Goes with the new text: the old positions might lie past its end, and the old undo text no
    // longer belongs to it. The limit isn't applied here.
    state.selStart = state.selEnd = 0;
    state.modified = false;
    state.canUndo = false;
    StoreText(m.hwnd, text);
    Push(m.hwnd);
    Changed(m.hwnd);
    return TRUE;
}

LRESULT OnGetText(const Msg &m)
{
    // wParam is the buffer size with its terminator; zero would wrap in wParam - 1 below. With
    // size 4, "hello" is copied as "hel" and a zero, and 3 is returned.
    if (!m.lParam || m.wParam == 0)
        return 0;
    const size_t n = std::min<size_t>(m.state.text.size(), m.wParam - 1);
    wmemcpy(reinterpret_cast<LPWSTR>(m.lParam), m.state.text.data(), n);
    reinterpret_cast<LPWSTR>(m.lParam)[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnGetDlgCode(const Msg &m)
{
    const DWORD style = m.Style();
    LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (style & ES_MULTILINE) {
        code |= DLGC_WANTALLKEYS;
        // Tab and Escape stay the dialog's, and Return too unless ES_WANTRETURN.
        const auto *msg = m.Pointer<const MSG>();
        // The dialog may pass the message it is about to handle, so the answer can differ by key;
        // without one, the edit claims all keys.
        if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
            && (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE
                || (msg->wParam == VK_RETURN && !(style & ES_WANTRETURN))))
            code &= ~DLGC_WANTALLKEYS;
    }
    return code;
}

LRESULT OnSetFocus(const Msg &m)
{
    Notify(m.hwnd, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(const Msg &m)
{
    Notify(m.hwnd, EN_KILLFOCUS);
    return 0;
}

LRESULT OnChar(const Msg &m)
{
    TypeChar(m.hwnd, static_cast<wchar_t>(m.wParam));
    return 0;
}

LRESULT OnKey(const Msg &m)
{
    // Delivered without text: the character comes separately as WM_CHAR, and giving it to the
    // widget here as well would insert it twice.
    if (QtHandlesKey(m.wParam))
        DeliverKey(LiveWidget(m.hwnd), m.message, m.wParam, m.lParam, false);
    return 0;
}

LRESULT OnGetSel(const Msg &m)
{
    EditState &state = m.state;
    const DWORD start = std::min(state.selStart, state.selEnd), end = std::max(state.selStart, state.selEnd);
    if (m.wParam)
        *reinterpret_cast<DWORD *>(m.wParam) = start;
    if (m.lParam)
        *m.Pointer<DWORD>() = end;
    // The return value has only 16 bits for each end, so larger positions show as 0xFFFF; the
    // pointers above receive the full values.
    return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
}

LRESULT OnSetSel(const Msg &m)
{
    EditState &state = m.state;
    const auto size = static_cast<DWORD>(state.text.size());
    const int start = static_cast<int>(m.wParam), end = static_cast<int>(m.lParam);
    // Start -1 drops the selection and leaves the caret at its end. Otherwise a negative end means
    // the end of the text, so 0 and -1 select everything, and reversed ends such as 4 and 2 become
    // 2 to 4.
    if (start == -1) {
        state.selStart = state.selEnd;
    } else {
        state.selStart = std::min<DWORD>(static_cast<DWORD>(std::max(start, 0)), size);
        state.selEnd = end < 0 ? size : std::min<DWORD>(static_cast<DWORD>(end), size);
        if (state.selStart > state.selEnd)
            std::swap(state.selStart, state.selEnd);
    }
    Push(m.hwnd);
    return 0;
}

LRESULT OnReplaceSel(const Msg &m)
{
    // Read-only is not checked, so the program can still change a text the user can't.
    ReplaceSelection(m.hwnd, m.lParam ? reinterpret_cast<LPCWSTR>(m.lParam) : L"", m.wParam != 0);
    return 0;
}

LRESULT OnLimitText(const Msg &m)
{
    // Zero asks for the default limit. Text already present is not shortened.
    m.state.limit = m.wParam ? static_cast<UINT>(std::min<WPARAM>(m.wParam, kDefaultLimit)) : kDefaultLimit;
    return 0;
}

LRESULT OnSetModify(const Msg &m)
{
    m.state.modified = m.wParam != 0;
    return 0;
}

LRESULT OnSetReadOnly(const Msg &m)
{
    const DWORD style = m.Style();
    // The style bit is what typing, cutting, clearing and pasting check here, while the widget has
    // its own flag for the keys Qt handles. ApplyStyle brings the two into line.
    SetWindowLongW(m.hwnd, GWL_STYLE, static_cast<LONG>(m.wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
    ApplyStyle(m.hwnd);
    return TRUE;
}

LRESULT OnUndo(const Msg &m)
{
    EditState &state = m.state;
    if (!state.canUndo)
        return FALSE;
    // Undoing again gives back what was undone.
    std::swap(state.text, state.undoText);
    // The selection is exchanged along with the text it belongs to, so its positions stay in
    // range. canUndo stays set, which is what lets the next undo swap everything back.
    std::swap(state.selStart, state.undoStart);
    std::swap(state.selEnd, state.undoEnd);
    state.modified = true;
    StoreText(m.hwnd, state.text);
    Push(m.hwnd);
    Changed(m.hwnd);
    return TRUE;
}

LRESULT OnEmptyUndoBuffer(const Msg &m)
{
    m.state.canUndo = false;
    m.state.undoText.clear();
    return 0;
}

LRESULT OnGetLineCount(const Msg &m)
{
    const DWORD style = m.Style();
    return (style & ES_MULTILINE) ? static_cast<LRESULT>(LineStarts(m.state.text).size()) : 1;
}

LRESULT OnLineIndex(const Msg &m)
{
    EditState &state = m.state;
    const DWORD style = m.Style();
    if (!(style & ES_MULTILINE))
        return static_cast<int>(m.wParam) <= 0 ? 0 : -1;
    const std::vector<DWORD> starts = LineStarts(state.text);
    // Line -1 asks for the line holding the end of the selection; a line past the last gives -1.
    const int line = static_cast<int>(m.wParam) == -1 ? LineOf(state.text, state.selEnd) : static_cast<int>(m.wParam);
    return line >= 0 && static_cast<size_t>(line) < starts.size() ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
}

LRESULT OnLineFromChar(const Msg &m)
{
    EditState &state = m.state;
    const DWORD style = m.Style();
    if (!(style & ES_MULTILINE))
        return 0;
    const int index = static_cast<int>(m.wParam);
    // A negative index asks for the line where the selection starts; one past the end is clamped
    // and gives the last line.
    return LineOf(state.text, index < 0 ? std::min(state.selStart, state.selEnd)
                                         : std::min<DWORD>(static_cast<DWORD>(index), static_cast<DWORD>(state.text.size())));
}

LRESULT OnLineLength(const Msg &m)
{
    EditState &state = m.state;
    // The parameter is a character position, not a line number.
    const int index = static_cast<int>(m.wParam);
    if (index < 0) {
        // The unselected characters on the lines the selection touches.
        const DWORD start = std::min(state.selStart, state.selEnd), end = std::max(state.selStart, state.selEnd);
        const int first = LineOf(state.text, start), last = LineOf(state.text, end);
        const std::vector<DWORD> starts = LineStarts(state.text);
        // In "hello\r\nworld" with 2 to 9 selected, before is 2 ("he") and after is 7 + 5 - 9 = 3
        // ("rld"), so the answer is 5. The break isn't counted.
        const DWORD before = start - starts[static_cast<size_t>(first)];
        const DWORD after = starts[static_cast<size_t>(last)] + LineLength(state.text, last) - end;
        return static_cast<LRESULT>(before + after);
    }
    if (static_cast<size_t>(index) > state.text.size())
        return 0;
    return LineLength(state.text, LineOf(state.text, static_cast<DWORD>(index)));
}

LRESULT OnGetLine(const Msg &m)
{
    EditState &state = m.state;
    const DWORD style = m.Style();
    if (!m.lParam)
        return 0;
    auto *buffer = reinterpret_cast<LPWSTR>(m.lParam);
    // The buffer's first word holds its size in characters.
    const WORD size = *reinterpret_cast<const WORD *>(buffer);
    const int line = (style & ES_MULTILINE) ? static_cast<int>(m.wParam) : 0;
    const std::vector<DWORD> starts = LineStarts(state.text);
    if (line < 0 || static_cast<size_t>(line) >= starts.size())
        return 0;
    const DWORD length = std::min<DWORD>(LineLength(state.text, line), size);
    wmemcpy(buffer, state.text.data() + starts[static_cast<size_t>(line)], length);
    // The terminator is written only if there is room: with size 3, "hello" gives "hel" without
    // one, and callers must go by the returned count.
    if (length < size)
        buffer[length] = 0;
    return length;
}

LRESULT OnGetFirstVisibleLine(const Msg &m)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(m.hwnd)))
        return plain->cursorForPosition(QPoint(0, 0)).blockNumber();
    return 0;
}

LRESULT OnLineScroll(const Msg &m)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(m.hwnd)))
        if (QScrollBar *bar = plain->verticalScrollBar())
            bar->setValue(bar->value() + static_cast<int>(m.lParam));
    return TRUE;
}

LRESULT OnScrollCaret(const Msg &m)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(m.hwnd)))
        plain->ensureCursorVisible();
    return TRUE;
}

LRESULT OnSetPasswordChar(const Msg &m)
{
    const DWORD style = m.Style();
    // Has to be set before ApplyStyle, which reads it along with the style bit to choose the echo
    // mode.
    m.state.passwordChar = static_cast<wchar_t>(m.wParam);
    SetWindowLongW(m.hwnd, GWL_STYLE, static_cast<LONG>(m.wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
    ApplyStyle(m.hwnd);
    return 0;
}

LRESULT OnGetPasswordChar(const Msg &m)
{
    const DWORD style = m.Style();
    return (style & ES_PASSWORD) ? m.state.passwordChar : 0;
}

LRESULT OnSetMargins(const Msg &m)
{
    EditState &state = m.state;
    // Only the sides flagged in wParam change. With margins 2 and 3, EC_LEFTMARGIN and an lParam
    // of 4 and 9 give 4 and 3. EC_USEFONTINFO is stored as 0.
    const WORD left = (m.wParam & EC_LEFTMARGIN) ? LOWORD(m.lParam) : LOWORD(state.margins);
    const WORD right = (m.wParam & EC_RIGHTMARGIN) ? HIWORD(m.lParam) : HIWORD(state.margins);
    state.margins = MAKELONG(left == EC_USEFONTINFO ? 0 : left, right == EC_USEFONTINFO ? 0 : right);
    if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(m.hwnd)))
        line->setTextMargins(LOWORD(state.margins), 0, HIWORD(state.margins), 0);
    return 0;
}

LRESULT OnGetRect(const Msg &m)
{
    if (m.lParam) {
        RECT *rect = m.Pointer<RECT>();
        GetClientRect(m.hwnd, rect);
        rect->left += LOWORD(m.state.margins);
        rect->right -= HIWORD(m.state.margins);
    }
    return 0;
}

LRESULT OnPosFromChar(const Msg &m)
{
    // Where the character is drawn, from the widget's own layout.
    if (m.wParam > m.state.text.size())
        return -1;
    const int pos = ToQtPos(m.state.text, static_cast<DWORD>(m.wParam));
    QPoint at;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(m.hwnd))) {
        // textCursor returns a copy, so moving it to measure a position leaves the visible caret
        // alone.
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(pos);
        // cursorRect is in the viewport's coordinates and has to be mapped to the widget's;
        // OnCharFromPos maps the other way.
        at = plain->viewport()->mapTo(plain, plain->cursorRect(cursor).topLeft());
    } else if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(m.hwnd))) {
        const QMargins margins = line->textMargins();
        // Measures displayText, what is actually drawn, so a masked password is measured by its
        // marks and not by its letters.
        at = QPoint(margins.left() + (line->hasFrame() ? 2 : 0) + 1
                        + line->fontMetrics().horizontalAdvance(line->displayText().left(pos)),
                    (line->height() - line->fontMetrics().height()) / 2);
    } else {
        return -1;
    }
    return MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
}

LRESULT OnCharFromPos(const Msg &m)
{
    const QPoint pt(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    int pos = 0;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(m.hwnd)))
        pos = plain->cursorForPosition(plain->viewport()->mapFrom(plain, pt)).position();
    else if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(m.hwnd)))
        pos = line->cursorPositionAt(pt);
    else
        return -1;
    const DWORD index = FromQtPos(m.state.text, pos);
    // The character index goes in the low word and its line in the high word, each cut to 16 bits.
    return MAKELONG(static_cast<WORD>(index), static_cast<WORD>(LineOf(m.state.text, index)));
}

LRESULT OnCopyOrCut(const Msg &m)
{
    EditState &state = m.state;
    const DWORD style = m.Style();
    const DWORD start = std::min(state.selStart, state.selEnd), end = std::max(state.selStart, state.selEnd);
    CopyText(m.hwnd, state.text.substr(start, end - start));
    // On a read-only edit WM_CUT only copies. Without a selection ReplaceSelection changes
    // nothing.
    if (m.message == WM_CUT && !(style & ES_READONLY))
        ReplaceSelection(m.hwnd, L"", true);
    return 0;
}

LRESULT OnClear(const Msg &m)
{
    const DWORD style = m.Style();
    if (!(style & ES_READONLY))
        ReplaceSelection(m.hwnd, L"", true);
    return 0;
}

LRESULT OnPaste(const Msg &m)
{
    const DWORD style = m.Style();
    if (!(style & ES_READONLY) && qobject_cast<QApplication *>(QCoreApplication::instance()) && OnGuiThread()) {
        std::wstring text = FromQtText(QApplication::clipboard()->text(), (style & ES_MULTILINE) != 0);
        // A single-line edit takes only the first line of the clipboard: "one\r\ntwo" pastes
        // "one".
        if (!(style & ES_MULTILINE))
            text = text.substr(0, text.find_first_of(L"\r\n"));
        ReplaceSelection(m.hwnd, text, true);
    }
    return 0;
}

LRESULT OnStyleChanged(const Msg &m)
{
    ApplyStyle(m.hwnd);
    return 0;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Built on the first message and shared by all edits; it holds no state of its own, since each
    // handler gets the window's record through Msg. Handlers listed twice either treat both
    // messages alike or tell them apart by m.message.
    static const Control control {
        { WM_NCCREATE, &OnNcCreate },
        { WM_CREATE, &OnCreate },
        { WM_SETTEXT, &OnSetText },
        { WM_GETTEXT, &OnGetText },
        { WM_GETTEXTLENGTH, [](const Msg &m) -> LRESULT { return static_cast<LRESULT>(m.state.text.size()); } },
        { WM_GETDLGCODE, &OnGetDlgCode },
        { WM_SETFOCUS, &OnSetFocus },
        { WM_KILLFOCUS, &OnKillFocus },
        { WM_CHAR, &OnChar },
        { WM_KEYDOWN, &OnKey },
        { WM_KEYUP, &OnKey },
        { EM_GETSEL, &OnGetSel },
        { EM_SETSEL, &OnSetSel },
        { EM_REPLACESEL, &OnReplaceSel },
        { EM_LIMITTEXT, &OnLimitText },
        { EM_GETLIMITTEXT, [](const Msg &m) -> LRESULT { return m.state.limit; } },
        { EM_GETMODIFY, [](const Msg &m) -> LRESULT { return m.state.modified; } },
        { EM_SETMODIFY, &OnSetModify },
        { EM_SETREADONLY, &OnSetReadOnly },
        { EM_CANUNDO, [](const Msg &m) -> LRESULT { return m.state.canUndo; } },
        { EM_UNDO, &OnUndo },
        { WM_UNDO, &OnUndo },
        { EM_EMPTYUNDOBUFFER, &OnEmptyUndoBuffer },
        { EM_GETLINECOUNT, &OnGetLineCount },
        { EM_LINEINDEX, &OnLineIndex },
        { EM_LINEFROMCHAR, &OnLineFromChar },
        { EM_LINELENGTH, &OnLineLength },
        { EM_GETLINE, &OnGetLine },
        { EM_GETFIRSTVISIBLELINE, &OnGetFirstVisibleLine },
        { EM_LINESCROLL, &OnLineScroll },
        { EM_SCROLLCARET, &OnScrollCaret },
        { EM_SETPASSWORDCHAR, &OnSetPasswordChar },
        { EM_GETPASSWORDCHAR, &OnGetPasswordChar },
        { EM_SETMARGINS, &OnSetMargins },
        { EM_GETMARGINS, [](const Msg &m) -> LRESULT { return m.state.margins; } },
        { EM_GETRECT, &OnGetRect },
        { EM_POSFROMCHAR, &OnPosFromChar },
        { EM_CHARFROMPOS, &OnCharFromPos },
        { WM_COPY, &OnCopyOrCut },
        { WM_CUT, &OnCopyOrCut },
        { WM_CLEAR, &OnClear },
        { WM_PASTE, &OnPaste },
        { WM_STYLECHANGED, &OnStyleChanged },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace edt

using namespace edt;

void RegisterEditClass()
{
    // The extra window bytes have room for one pointer-sized value, where the record is hung;
    // MakeEditWidget is the factory for the control's widget.
    RegisterSystemClass(L"Edit", &EditProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_IBEAM),
                        nullptr, &MakeEditWidget);
}

} // namespace vn::user::ctl
