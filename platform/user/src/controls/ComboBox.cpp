// The "ComboBox" class over a QComboBox: drop-down lists are read-only
// combos, drop-downs and simple combos are editable ones (a simple combo's
// list is shown as a drop-down). The record holds the items, the current
// item and the edit text; the widget shows them and hands back what the
// user picks or types, with the CBN_ codes a combo box sends.
#include "Controls.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <new>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace cbx {

struct ComboState {
    std::vector<Item> items;
    int current { -1 };
    std::wstring editText;
    UINT itemHeight { 16 };
    UINT fieldHeight { 18 };
    int limit { 0 };
    bool extendedUI { false };
    int droppedWidth { 0 };
    bool dropped { false };
    bool chosen { false };        // an item was picked while the list was down
    bool closing { false };       // the list went up; its codes are still to come
    int listHeight { 0 };         // the height asked for, which includes the drop-down list
    int syncing { 0 };
};

ComboState *State(HWND hwnd) { return RecordOf<ComboState>(hwnd); }

UINT Kind(DWORD style) { return style & 3; }
bool Editable(DWORD style) { return Kind(style) == CBS_SIMPLE || Kind(style) == CBS_DROPDOWN; }
bool OwnerDraw(DWORD style) { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & CBS_HASSTRINGS); }
bool Valid(const ComboState &state, WPARAM index) { return static_cast<size_t>(index) < state.items.size(); }

QComboBox *ComboOf(HWND hwnd) { return qobject_cast<QComboBox *>(LiveWidget(hwnd)); }

void Closed(HWND hwnd);

class ComboWidget final : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget *parent) : QComboBox(parent), m_hwnd(hwnd) {}

    void showPopup() override
    {
        ComboState *state = State(m_hwnd);
        if (!state || state->dropped)
            return;
        Notify(m_hwnd, CBN_DROPDOWN);
        state->dropped = true;
        state->chosen = false;
        if (state->droppedWidth > 0)
            view()->setMinimumWidth(state->droppedWidth);
        QComboBox::showPopup();
    }

    void hidePopup() override
    {
        QComboBox::hidePopup();
        ComboState *state = State(m_hwnd);
        if (!state || !state->dropped)
            return;
        state->dropped = false;
        state->closing = true;
        // Qt reports the pick (activated) after hiding the list: the codes
        // for the close follow once it has.
        const HWND hwnd = m_hwnd;
        QTimer::singleShot(0, this, [hwnd] { Closed(hwnd); });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ComboState *state = State(m_hwnd);
        if (!state || !OwnerDraw(StyleOf(m_hwnd)) || isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        // The frame is Qt's; the selection field is the parent's to draw.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().base().color());
        UINT itemState = ODS_COMBOBOXEDIT;
        if (hasFocus())
            itemState |= ODS_SELECTED | ODS_FOCUS;
        if (!isEnabled())
            itemState |= ODS_DISABLED;
        const RECT rc { field.left(), field.top(), field.right() + 1, field.bottom() + 1 };
        const int current = state->current;
        const ULONG_PTR data = Valid(*state, static_cast<WPARAM>(current)) ? state->items[static_cast<size_t>(current)].data : 0;
        DrawItem(m_hwnd, image, field, ODT_COMBOBOX, static_cast<UINT>(current), ODA_DRAWENTIRE, itemState, rc, data);
        painter.drawImage(field.topLeft(), image, field);
    }

private:
    HWND m_hwnd;
};

void Closed(HWND hwnd)
{
    ComboState *state = State(hwnd);
    if (!state)
        return;
    if (!state->closing)
        return;
    state->closing = false;
    if (!state->chosen)
        Notify(hwnd, CBN_SELENDCANCEL);
    state->chosen = false;
    Notify(hwnd, CBN_CLOSEUP);
}

// The record shown by the widget: items are kept in step as they change;
// this brings the current item and the edit text.
void Push(HWND hwnd)
{
    ComboState *state = State(hwnd);
    QComboBox *combo = ComboOf(hwnd);
    if (!state || !combo)
        return;
    ++state->syncing;
    QSignalBlocker block(combo);
    combo->setCurrentIndex(state->current);
    if (QLineEdit *edit = combo->lineEdit()) {
        QSignalBlocker blockEdit(edit);
        const QString text = ToQ(state->editText);
        if (edit->text() != text)
            edit->setText(text);
    }
    combo->update();
    --state->syncing;
}

// A drop-down combo's window is as tall as its selection field; the height
// it was given is the height of the control with its list down.
int ClosedHeight(HWND hwnd, const ComboState &state)
{
    int height = static_cast<int>(state.fieldHeight) + 6;
    if (QComboBox *combo = ComboOf(hwnd))
        height = std::max(height, combo->sizeHint().height());
    return height;
}

std::wstring CurrentText(const ComboState &state)
{
    return Valid(state, static_cast<WPARAM>(state.current)) ? state.items[static_cast<size_t>(state.current)].text : L"";
}

void Select(HWND hwnd, int index)
{
    ComboState *state = State(hwnd);
    state->current = Valid(*state, static_cast<WPARAM>(index)) ? index : -1;
    if (Editable(StyleOf(hwnd)) || HasStrings(StyleOf(hwnd)))
        state->editText = CurrentText(*state);
    Push(hwnd);
}

// The user moved to another item, in the list or by keys on the closed combo.
void UserSelected(HWND hwnd, int index)
{
    ComboState *state = State(hwnd);
    if (!state || state->syncing)
        return;
    state->current = index;
    state->editText = CurrentText(*state);
    if ((state->dropped || state->closing) && !state->chosen) {
        state->chosen = true;
        Notify(hwnd, CBN_SELENDOK);
    }
    Notify(hwnd, CBN_SELCHANGE);
}

LRESULT Insert(HWND hwnd, int index, LPARAM lParam, bool sorted)
{
    ComboState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    try {
        Item item;
        if (HasStrings(style))
            item.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        else
            item.data = static_cast<ULONG_PTR>(lParam);
        if (sorted)
            index = SortedPosition(hwnd, ODT_COMBOBOX, state->items, item, HasStrings(style));
        else if (index < 0 || static_cast<size_t>(index) > state->items.size())
            index = static_cast<int>(state->items.size());
        item.height = state->itemHeight;
        if (style & CBS_OWNERDRAWVARIABLE)
            item.height = MeasureItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(index), item.data, state->itemHeight);
        state->items.insert(state->items.begin() + index, item);
    } catch (const std::bad_alloc &) {
        Notify(hwnd, CBN_ERRSPACE);
        return CB_ERRSPACE;
    }
    if (state->current >= index)
        ++state->current;
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(combo);
        combo->insertItem(index, ToQ(state->items[static_cast<size_t>(index)].text));
        --state->syncing;
        Push(hwnd);
    }
    return index;
}

void Delete(HWND hwnd, int index)
{
    ComboState *state = State(hwnd);
    const Item item = state->items[static_cast<size_t>(index)];
    state->items.erase(state->items.begin() + index);
    if (state->current == index)
        state->current = -1;
    else if (state->current > index)
        --state->current;
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(combo);
        combo->removeItem(index);
        --state->syncing;
        Push(hwnd);
    }
    if (OwnerDraw(StyleOf(hwnd)))
        DeleteItemNotice(hwnd, ODT_COMBOBOX, static_cast<UINT>(index), item.data);
}

void Reset(HWND hwnd)
{
    ComboState *state = State(hwnd);
    std::vector<Item> old;
    old.swap(state->items);
    state->current = -1;
    state->editText.clear();
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(combo);
        combo->clear();
        --state->syncing;
        Push(hwnd);
    }
    if (OwnerDraw(StyleOf(hwnd)))
        for (size_t i = 0; i < old.size(); ++i)
            DeleteItemNotice(hwnd, ODT_COMBOBOX, static_cast<UINT>(i), old[i].data);
}

const Item *ItemAt(HWND hwnd, int row)
{
    ComboState *state = State(hwnd);
    return state && Valid(*state, static_cast<WPARAM>(row)) ? &state->items[static_cast<size_t>(row)] : nullptr;
}

int HeightAt(HWND hwnd, int row)
{
    ComboState *state = State(hwnd);
    if (!state)
        return 16;
    if ((StyleOf(hwnd) & CBS_OWNERDRAWVARIABLE) && Valid(*state, static_cast<WPARAM>(row)))
        return static_cast<int>(state->items[static_cast<size_t>(row)].height);
    return static_cast<int>(state->itemHeight);
}

bool IsOwnerDraw(HWND hwnd) { return OwnerDraw(StyleOf(hwnd)); }

QWidget *MakeComboWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    auto *combo = new ComboWidget(hwnd, parent);
    combo->setEditable(Editable(style));
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(30);
    combo->setItemDelegate(static_cast<QAbstractItemDelegate *>(
        MakeItemDelegate(hwnd, ODT_COMBOBOX, ItemView { &ItemAt, &HeightAt, &IsOwnerDraw }, combo)));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd](int index) { UserSelected(hwnd, index); });
    QObject::connect(combo, &QComboBox::activated, combo, [hwnd](int) {
        ComboState *state = State(hwnd);
        if (state && (state->dropped || state->closing) && !state->chosen) {
            state->chosen = true;
            Notify(hwnd, CBN_SELENDOK);
        }
    });
    if (QLineEdit *edit = combo->lineEdit()) {
        combo->setCompleter(nullptr);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString &text) {
            ComboState *state = State(hwnd);
            if (!state || state->syncing)
                return;
            state->editText = FromQ(text);
            Notify(hwnd, CBN_EDITUPDATE);
            Notify(hwnd, CBN_EDITCHANGE);
        });
        RouteKeys(hwnd, edit);
        WatchFocus(hwnd, edit);
    }
    RouteKeys(hwnd, combo);
    return combo;
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ComboState *state = State(hwnd);
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto *created = new ComboState;
        created->itemHeight = static_cast<UINT>(DefaultItemHeight());
        created->fieldHeight = created->itemHeight + 2;
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && Editable(static_cast<DWORD>(cs->style)))
            created->editText = cs->lpszName;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
        // Owner-draw combos measure their selection field, then (fixed) their items.
        if (state && OwnerDraw(style)) {
            state->fieldHeight = MeasureItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(-1), 0, state->fieldHeight);
            if (style & CBS_OWNERDRAWFIXED)
                state->itemHeight = MeasureItem(hwnd, ODT_COMBOBOX, 0, 0, state->itemHeight);
        }
        Push(hwnd);
        if (state && Kind(style) != CBS_SIMPLE) {
            RECT rect;
            GetWindowRect(hwnd, &rect);
            state->listHeight = rect.bottom - rect.top;
            SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, ClosedHeight(hwnd, *state),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
        if (state && pos && !(pos->flags & SWP_NOSIZE) && Kind(style) != CBS_SIMPLE) {
            const int closed = ClosedHeight(hwnd, *state);
            if (pos->cy != closed)
                state->listHeight = pos->cy;
            pos->cy = closed;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_DESTROY:
        if (state && OwnerDraw(style))
            Reset(hwnd);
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
    const int count = static_cast<int>(state->items.size());
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (Editable(style) ? DLGC_HASSETSEL : 0);
    case WM_SETFOCUS:
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        DeliverKey(LiveWidget(hwnd), message, wParam, lParam, false);
        return 0;
    case WM_SETTEXT: {
        const std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (!Editable(style)) {
            // A drop-down list shows only its items.
            const int found = FindItem(state->items, -1, text, true, HasStrings(style), 0);
            if (found < 0)
                return CB_ERR;
            Select(hwnd, found);
        } else {
            state->editText = text;
            Push(hwnd);
        }
        DefWindowProcW(hwnd, message, wParam, lParam);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        const std::wstring text = Editable(style) ? state->editText : CurrentText(*state);
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        if (!lParam || wParam == 0)
            return 0;
        const size_t n = std::min<size_t>(text.size(), wParam - 1);
        wmemcpy(reinterpret_cast<LPWSTR>(lParam), text.data(), n);
        reinterpret_cast<LPWSTR>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING:
        return Insert(hwnd, -1, lParam, (style & CBS_SORT) != 0);
    case CB_INSERTSTRING:
        if (static_cast<int>(wParam) != -1 && static_cast<int>(wParam) > count)
            return CB_ERR;
        return Insert(hwnd, static_cast<int>(wParam), lParam, false);
    case CB_DELETESTRING:
        if (!Valid(*state, wParam))
            return CB_ERR;
        Delete(hwnd, static_cast<int>(wParam));
        return static_cast<LRESULT>(state->items.size());
    case CB_RESETCONTENT:
        Reset(hwnd);
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_INITSTORAGE:
        try {
            state->items.reserve(state->items.size() + wParam);
        } catch (const std::exception &) {
            return CB_ERRSPACE;
        }
        return static_cast<LRESULT>(state->items.capacity());
    case CB_GETCURSEL:
        return state->current < 0 ? CB_ERR : state->current;
    case CB_SETCURSEL:
        Select(hwnd, static_cast<int>(wParam));
        return state->current < 0 ? CB_ERR : state->current;
    case CB_GETLBTEXT: {
        if (!Valid(*state, wParam))
            return CB_ERR;
        const Item &item = state->items[wParam];
        if (!HasStrings(style)) {
            if (lParam)
                memcpy(reinterpret_cast<void *>(lParam), &item.data, sizeof(item.data));
            return sizeof(item.data);
        }
        if (lParam) {
            wmemcpy(reinterpret_cast<LPWSTR>(lParam), item.text.data(), item.text.size());
            reinterpret_cast<LPWSTR>(lParam)[item.text.size()] = 0;
        }
        return static_cast<LRESULT>(item.text.size());
    }
    case CB_GETLBTEXTLEN:
        if (!Valid(*state, wParam))
            return CB_ERR;
        return HasStrings(style) ? static_cast<LRESULT>(state->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const bool strings = HasStrings(style);
        const int found = FindItem(state->items, static_cast<int>(wParam), strings && lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"",
                                   message == CB_FINDSTRINGEXACT, strings, static_cast<ULONG_PTR>(lParam));
        if (found >= 0 && message == CB_SELECTSTRING)
            Select(hwnd, found);
        return found < 0 ? CB_ERR : found;
    }
    case CB_SETITEMDATA:
        if (!Valid(*state, wParam))
            return CB_ERR;
        state->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case CB_GETITEMDATA:
        if (!Valid(*state, wParam))
            return CB_ERR;
        return static_cast<LRESULT>(state->items[wParam].data);
    case CB_SETITEMHEIGHT: {
        const UINT height = LOWORD(lParam);
        if (height == 0 || height > 255)
            return CB_ERR;
        if (static_cast<int>(wParam) == -1)
            state->fieldHeight = height;
        else if ((style & CBS_OWNERDRAWVARIABLE) && Valid(*state, wParam))
            state->items[wParam].height = height;
        else if (style & CBS_OWNERDRAWVARIABLE)
            return CB_ERR;
        else
            state->itemHeight = height;
        if (QComboBox *combo = ComboOf(hwnd))
            combo->view()->doItemsLayout();
        return 0;
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return state->fieldHeight;
        if ((style & CBS_OWNERDRAWVARIABLE) && Valid(*state, wParam))
            return state->items[wParam].height;
        return state->itemHeight;
    case CB_SHOWDROPDOWN:
        if (QComboBox *combo = ComboOf(hwnd)) {
            if (wParam && !state->dropped)
                combo->showPopup();
            else if (!wParam && state->dropped)
                combo->hidePopup();
        } else if (state->dropped != (wParam != 0)) {
            // No widget: the state and the codes still follow.
            state->dropped = wParam != 0;
            state->closing = !state->dropped;
            if (state->dropped)
                Notify(hwnd, CBN_DROPDOWN);
            else
                Closed(hwnd);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        if (!lParam)
            return CB_ERR;
        {
            RECT *rect = reinterpret_cast<RECT *>(lParam);
            GetWindowRect(hwnd, rect);
            rect->bottom = rect->top + std::max<LONG>(state->listHeight, rect->bottom - rect->top);
        }
        return TRUE;
    case CB_LIMITTEXT:
        state->limit = static_cast<int>(wParam);
        if (QComboBox *combo = ComboOf(hwnd); combo && combo->lineEdit())
            combo->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 32767);
        return TRUE;
    case CB_SETEDITSEL: {
        if (!Editable(style))
            return CB_ERR;
        if (QComboBox *combo = ComboOf(hwnd); combo && combo->lineEdit()) {
            const int length = static_cast<int>(combo->lineEdit()->text().size());
            int start = static_cast<short>(LOWORD(lParam)), end = static_cast<short>(HIWORD(lParam));
            if (start < 0) {
                combo->lineEdit()->deselect();
                return TRUE;
            }
            if (end < 0 || end > length)
                end = length;
            start = std::min(start, length);
            combo->lineEdit()->setSelection(start, end - start);
        }
        return TRUE;
    }
    case CB_GETEDITSEL: {
        DWORD start = 0, end = 0;
        if (QComboBox *combo = ComboOf(hwnd); combo && combo->lineEdit()) {
            QLineEdit *edit = combo->lineEdit();
            start = static_cast<DWORD>(edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
            end = start + static_cast<DWORD>(edit->selectedText().size());
        }
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = end;
        return MAKELONG(start, end);
    }
    case CB_SETEXTENDEDUI:
        state->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return state->extendedUI;
    case CB_SETDROPPEDWIDTH:
        state->droppedWidth = static_cast<int>(wParam);
        return state->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT rect;
        GetWindowRect(hwnd, &rect);
        return std::max<LRESULT>(state->droppedWidth, rect.right - rect.left);
    }
    case CB_GETTOPINDEX:
        return 0;
    case CB_SETTOPINDEX:
        return Valid(*state, wParam) ? 0 : CB_ERR;
    case CB_DIR:
        return CB_ERR;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace cbx

using namespace cbx;

void RegisterComboBoxClass()
{
    RegisterSystemClass(L"ComboBox", &ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeComboWidget);
}

} // namespace vn::user::ctl
