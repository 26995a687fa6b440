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

constexpr UINT kDefaultLimit = 0x7FFFFFFE;

struct EditState {
    std::wstring text;
    DWORD selStart { 0 };
    DWORD selEnd { 0 };
    UINT limit { kDefaultLimit };
    bool modified { false };
    bool canUndo { false };
    std::wstring undoText;
    DWORD undoStart { 0 };
    DWORD undoEnd { 0 };
    wchar_t passwordChar { L'*' };
    DWORD margins { 0 };
    int syncing { 0 };           // the widget is being set from the record
};

EditState *State(HWND hwnd) { return StateOf<EditState>(hwnd); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// Positions between the program's text ("\r\n") and Qt's ("\n").
int ToQtPos(const std::wstring &text, DWORD pos)
{
    int q = 0;
    for (DWORD i = 0; i < pos && i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            ++q;
    return q;
}

DWORD FromQtPos(const std::wstring &text, int pos)
{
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
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(u'\n', QStringLiteral("\r\n"));
    return FromQ(q);
}

// Line starts of the text, the first at 0.
std::vector<DWORD> LineStarts(const std::wstring &text)
{
    std::vector<DWORD> starts { 0 };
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
    ++state->syncing;
    const bool multi = Multi(hwnd);
    const int start = ToQtPos(state->text, state->selStart), end = ToQtPos(state->text, state->selEnd);
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        const QString text = ToQ(state->text);
        if (line->text() != text)
            line->setText(text);
        line->setSelection(start, end - start);
        if (start == end)
            line->setCursorPosition(end);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = ToQtText(state->text, multi);
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
    --state->syncing;
}

// The text as the window layer keeps it (GetWindowText from other threads).
void StoreText(HWND hwnd, const std::wstring &text) { DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

void SaveUndo(EditState &state)
{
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
    const size_t kept = state->text.size() - (end - start);
    const size_t room = state->limit > kept ? state->limit - kept : 0;
    bool full = false;
    if (insert.size() > room) {
        insert.resize(room);
        full = true;
    }
    if (!insert.empty() || start != end) {
        if (undoable)
            SaveUndo(*state);
        state->text.replace(start, end - start, insert);
        state->selStart = state->selEnd = start + static_cast<DWORD>(insert.size());
        state->modified = true;
        StoreText(hwnd, state->text);
        Push(hwnd);
        Changed(hwnd);
    }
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
        if (ch >= 0x20 || ch == L'\b')
            MessageBeep(0);
        return;
    }
    if (ch == L'\b') {
        if (state->selStart == state->selEnd && state->selStart > 0) {
            // Backspace over a line break takes both of its characters.
            const DWORD at = state->selStart;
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
    if (!state || !widget || state->syncing)
        return;
    const bool multi = Multi(hwnd);
    QString qtext;
    int start = 0, end = 0;
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        qtext = line->text();
        if (line->hasSelectedText()) {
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
    if (text != state->text) {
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
        line->setEchoMode((style & ES_PASSWORD) && state && state->passwordChar ? QLineEdit::Password : QLineEdit::Normal);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setReadOnly((style & ES_READONLY) != 0);
    }
}

QWidget *MakeEditWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    const bool frame = (style & WS_BORDER) || (window.exStyle & WS_EX_CLIENTEDGE);
    QWidget *widget;
    if (style & ES_MULTILINE) {
        auto *plain = new QPlainTextEdit(parent);
        plain->setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        plain->setTabChangesFocus(false);
        if (!frame)
            plain->setFrameStyle(QFrame::NoFrame);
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
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE)
        return control;
    return true;
}

void CopyText(HWND hwnd, const std::wstring &text)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && OnGuiThread() && !text.empty()
        && !(StyleOf(hwnd) & ES_PASSWORD))
        QApplication::clipboard()->setText(ToQ(text));
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto *created = new EditState;
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            created->text = cs->lpszName;
        if (!(cs && (cs->style & ES_MULTILINE)))
            created->text = created->text.substr(0, created->text.find_first_of(L"\r\n"));
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        DefWindowProcW(hwnd, message, wParam, lParam);
        StoreText(hwnd, created->text);
        return TRUE;
    }
    case WM_CREATE:
        ApplyStyle(hwnd);
        Push(hwnd);
        return 0;
    case WM_NCDESTROY:
        delete state;
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    default:
        break;
    }
    if (!state)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (!(style & ES_MULTILINE))
            text = text.substr(0, text.find_first_of(L"\r\n"));
        state->text = text;
        state->selStart = state->selEnd = 0;
        state->modified = false;
        state->canUndo = false;
        StoreText(hwnd, text);
        Push(hwnd);
        Changed(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        const size_t n = std::min<size_t>(state->text.size(), wParam - 1);
        wmemcpy(reinterpret_cast<LPWSTR>(lParam), state->text.data(), n);
        reinterpret_cast<LPWSTR>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state->text.size());
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (style & ES_MULTILINE) {
            code |= DLGC_WANTALLKEYS;
            // Tab and Escape stay the dialog's, and Return too unless ES_WANTRETURN.
            const auto *msg = reinterpret_cast<const MSG *>(lParam);
            if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
                && (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE
                    || (msg->wParam == VK_RETURN && !(style & ES_WANTRETURN))))
                code &= ~DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETFOCUS:
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        TypeChar(hwnd, static_cast<wchar_t>(wParam));
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (QtHandlesKey(wParam))
            DeliverKey(LiveWidget(hwnd), message, wParam, lParam, false);
        return 0;
    case EM_GETSEL: {
        const DWORD start = std::min(state->selStart, state->selEnd), end = std::max(state->selStart, state->selEnd);
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = end;
        return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL: {
        const auto size = static_cast<DWORD>(state->text.size());
        const int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
        if (start == -1) {
            state->selStart = state->selEnd;
        } else {
            state->selStart = std::min<DWORD>(static_cast<DWORD>(std::max(start, 0)), size);
            state->selEnd = end < 0 ? size : std::min<DWORD>(static_cast<DWORD>(end), size);
            if (state->selStart > state->selEnd)
                std::swap(state->selStart, state->selEnd);
        }
        Push(hwnd);
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(hwnd, lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", wParam != 0);
        return 0;
    case EM_LIMITTEXT:
        state->limit = wParam ? static_cast<UINT>(std::min<WPARAM>(wParam, kDefaultLimit)) : kDefaultLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return state->limit;
    case EM_GETMODIFY:
        return state->modified;
    case EM_SETMODIFY:
        state->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        ApplyStyle(hwnd);
        return TRUE;
    case EM_CANUNDO:
        return state->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
        if (!state->canUndo)
            return FALSE;
        // Undoing again gives back what was undone.
        std::swap(state->text, state->undoText);
        std::swap(state->selStart, state->undoStart);
        std::swap(state->selEnd, state->undoEnd);
        state->modified = true;
        StoreText(hwnd, state->text);
        Push(hwnd);
        Changed(hwnd);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        state->canUndo = false;
        state->undoText.clear();
        return 0;
    case EM_GETLINECOUNT:
        return (style & ES_MULTILINE) ? static_cast<LRESULT>(LineStarts(state->text).size()) : 1;
    case EM_LINEINDEX: {
        if (!(style & ES_MULTILINE))
            return static_cast<int>(wParam) <= 0 ? 0 : -1;
        const std::vector<DWORD> starts = LineStarts(state->text);
        const int line = static_cast<int>(wParam) == -1 ? LineOf(state->text, state->selEnd) : static_cast<int>(wParam);
        return line >= 0 && static_cast<size_t>(line) < starts.size() ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
        if (!(style & ES_MULTILINE))
            return 0;
        const int index = static_cast<int>(wParam);
        return LineOf(state->text, index < 0 ? std::min(state->selStart, state->selEnd)
                                             : std::min<DWORD>(static_cast<DWORD>(index), static_cast<DWORD>(state->text.size())));
    }
    case EM_LINELENGTH: {
        const int index = static_cast<int>(wParam);
        if (index < 0) {
            // The unselected characters on the lines the selection touches.
            const DWORD start = std::min(state->selStart, state->selEnd), end = std::max(state->selStart, state->selEnd);
            const int first = LineOf(state->text, start), last = LineOf(state->text, end);
            const std::vector<DWORD> starts = LineStarts(state->text);
            const DWORD before = start - starts[static_cast<size_t>(first)];
            const DWORD after = starts[static_cast<size_t>(last)] + LineLength(state->text, last) - end;
            return static_cast<LRESULT>(before + after);
        }
        if (static_cast<size_t>(index) > state->text.size())
            return 0;
        return LineLength(state->text, LineOf(state->text, static_cast<DWORD>(index)));
    }
    case EM_GETLINE: {
        if (!lParam)
            return 0;
        auto *buffer = reinterpret_cast<LPWSTR>(lParam);
        // The buffer's first word holds its size in characters.
        const WORD size = *reinterpret_cast<const WORD *>(buffer);
        const int line = (style & ES_MULTILINE) ? static_cast<int>(wParam) : 0;
        const std::vector<DWORD> starts = LineStarts(state->text);
        if (line < 0 || static_cast<size_t>(line) >= starts.size())
            return 0;
        const DWORD length = std::min<DWORD>(LineLength(state->text, line), size);
        wmemcpy(buffer, state->text.data() + starts[static_cast<size_t>(line)], length);
        if (length < size)
            buffer[length] = 0;
        return length;
    }
    case EM_GETFIRSTVISIBLELINE:
        if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(hwnd)))
            return plain->cursorForPosition(QPoint(0, 0)).blockNumber();
        return 0;
    case EM_LINESCROLL:
        if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(hwnd)))
            if (QScrollBar *bar = plain->verticalScrollBar())
                bar->setValue(bar->value() + static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLLCARET:
        if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(hwnd)))
            plain->ensureCursorVisible();
        return TRUE;
    case EM_SETPASSWORDCHAR:
        state->passwordChar = static_cast<wchar_t>(wParam);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
        ApplyStyle(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR:
        return (style & ES_PASSWORD) ? state->passwordChar : 0;
    case EM_SETMARGINS: {
        const WORD left = (wParam & EC_LEFTMARGIN) ? LOWORD(lParam) : LOWORD(state->margins);
        const WORD right = (wParam & EC_RIGHTMARGIN) ? HIWORD(lParam) : HIWORD(state->margins);
        state->margins = MAKELONG(left == EC_USEFONTINFO ? 0 : left, right == EC_USEFONTINFO ? 0 : right);
        if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(hwnd)))
            line->setTextMargins(LOWORD(state->margins), 0, HIWORD(state->margins), 0);
        return 0;
    }
    case EM_GETMARGINS:
        return state->margins;
    case EM_GETRECT:
        if (lParam) {
            RECT *rect = reinterpret_cast<RECT *>(lParam);
            GetClientRect(hwnd, rect);
            rect->left += LOWORD(state->margins);
            rect->right -= HIWORD(state->margins);
        }
        return 0;
    case EM_POSFROMCHAR: {
        // Where the character is drawn, from the widget's own layout.
        if (wParam > state->text.size())
            return -1;
        const int pos = ToQtPos(state->text, static_cast<DWORD>(wParam));
        QPoint at;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(hwnd))) {
            QTextCursor cursor = plain->textCursor();
            cursor.setPosition(pos);
            at = plain->viewport()->mapTo(plain, plain->cursorRect(cursor).topLeft());
        } else if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(hwnd))) {
            const QMargins margins = line->textMargins();
            at = QPoint(margins.left() + (line->hasFrame() ? 2 : 0) + 1
                            + line->fontMetrics().horizontalAdvance(line->displayText().left(pos)),
                        (line->height() - line->fontMetrics().height()) / 2);
        } else {
            return -1;
        }
        return MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
    }
    case EM_CHARFROMPOS: {
        const QPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int pos = 0;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(LiveWidget(hwnd)))
            pos = plain->cursorForPosition(plain->viewport()->mapFrom(plain, pt)).position();
        else if (auto *line = qobject_cast<QLineEdit *>(LiveWidget(hwnd)))
            pos = line->cursorPositionAt(pt);
        else
            return -1;
        const DWORD index = FromQtPos(state->text, pos);
        return MAKELONG(static_cast<WORD>(index), static_cast<WORD>(LineOf(state->text, index)));
    }
    case WM_COPY:
    case WM_CUT: {
        const DWORD start = std::min(state->selStart, state->selEnd), end = std::max(state->selStart, state->selEnd);
        CopyText(hwnd, state->text.substr(start, end - start));
        if (message == WM_CUT && !(style & ES_READONLY))
            ReplaceSelection(hwnd, L"", true);
        return 0;
    }
    case WM_CLEAR:
        if (!(style & ES_READONLY))
            ReplaceSelection(hwnd, L"", true);
        return 0;
    case WM_PASTE:
        if (!(style & ES_READONLY) && qobject_cast<QApplication *>(QCoreApplication::instance()) && OnGuiThread()) {
            std::wstring text = FromQtText(QApplication::clipboard()->text(), (style & ES_MULTILINE) != 0);
            if (!(style & ES_MULTILINE))
                text = text.substr(0, text.find_first_of(L"\r\n"));
            ReplaceSelection(hwnd, text, true);
        }
        return 0;
    case WM_STYLECHANGED:
        ApplyStyle(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace edt

using namespace edt;

void RegisterEditClass()
{
    RegisterSystemClass(L"Edit", &EditProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR), LoadCursorW(nullptr, IDC_IBEAM),
                        nullptr, &MakeEditWidget);
}

} // namespace vn::user::ctl
