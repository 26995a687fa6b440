// The "ComboBox" class over a QComboBox: drop-down lists are read-only
// combos, drop-downs and simple combos are editable ones (a simple combo's
// list is shown as a drop-down). The record holds the items (the store it
// shares with list boxes, whose one selected item is the current one) and
// the edit text; the widget shows them and hands back what the user picks
// or types, with the CBN_ codes a combo box sends.
#include "Controls.h"
#include "ItemStore.h"
#include <winuser_comboinfo.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

namespace vn::user::ctl {

// Named rather than anonymous: the controls share one unity source.
namespace cbx {

// Messages act on a ComboState record first, and the QComboBox is then brought in line with it, so
// the state stays right even with no widget to show it. Program changes run through Insert,
// Delete, Reset and Select into Push, with syncing raised and signals blocked so they do not echo
// back as user actions. User changes travel the other way: Qt signals update the record, then the
// parent is notified. The flags dropped, closing and chosen decide which closing codes are sent.
// WM_NCCREATE sets default heights before WM_CREATE measures owner-drawn ones and shrinks the
// window to its closed height.
struct ComboState : ControlRecord {
    ItemStore items { ODT_COMBOBOX };
    std::wstring editText;
    // The selection field alone, without a frame: ClosedHeight adds 6 to it, so 18 asks for a
    // closed window at least 24 tall.
    UINT fieldHeight { 18 };
    int limit { 0 };
    bool extendedUI { false };
    // Zero means no width was asked for: showPopup then leaves the list's minimum width alone.
    int droppedWidth { 0 };
    bool dropped { false };
    bool chosen { false };        // an item was picked while the list was down
    bool closing { false };       // the list went up; its codes are still to come
    int listHeight { 0 };         // the height asked for, which includes the drop-down list
    // Above zero while this code changes the widget itself; UserSelected and the textEdited
    // handler ignore signals during that time. It is a counter, so each increment needs its
    // matching decrement on the way out.
    int syncing { 0 };
};

ComboState *State(HWND hwnd) { return RecordOf<ComboState>(hwnd); }
// Handed to the item delegate, which calls it for each size or paint request instead of keeping a
// pointer, because the record can go while the widget still exists. Null means there is no record.
const ItemStore *StoreOf(HWND hwnd)
{
    const ComboState *state = State(hwnd);
    return state ? &state->items : nullptr;
}

// The two low style bits hold a number, not separate flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. Testing for CBS_SIMPLE with a plain & would also match a drop-down list.
UINT Kind(DWORD style) { return style & 3; }
bool Editable(DWORD style) { return Kind(style) == CBS_SIMPLE || Kind(style) == CBS_DROPDOWN; }
bool OwnerDraw(const ComboState &state, DWORD style) { return state.items.KindOf(style).ownerDraw; }

// Null off the GUI thread or when the window has no combo widget, so callers check the result and
// still update the record.
QComboBox *ComboOf(HWND hwnd) { return qobject_cast<QComboBox *>(LiveWidget(hwnd)); }

void Closed(HWND hwnd);

class ComboWidget final : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget *parent) : QComboBox(parent), m_hwnd(hwnd) {}

    // CBN_DROPDOWN goes out before the list is shown, so a parent that fills the combo in its
    // handler has the new items in place when Qt lays the list out. A second call while the list
    // is down does nothing.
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
        // The base class runs first, whatever the state, so the list does go up; the codes are
        // prepared only if the record says it was down.
        QComboBox::hidePopup();
        ComboState *state = State(m_hwnd);
        if (!state || !state->dropped)
            return;
        state->dropped = false;
        // From here until Closed runs, a pick still counts as coming from the list, although
        // dropped is already false. UserSelected and the activated handler both test for this.
        state->closing = true;
        // Qt reports the pick (activated) after hiding the list: the codes
        // for the close follow once it has.
        const HWND hwnd = m_hwnd;
        // The timer has the widget as its context, so it does not fire once the widget is gone.
        // The lambda takes the window handle and looks the record up again for the same reason.
        QTimer::singleShot(0, this, [hwnd] { Closed(hwnd); });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ComboState *state = State(m_hwnd);
        // Only a combo without a line edit has its field drawn by the parent; an editable one
        // shows its text through the line edit, and Qt paints the rest.
        if (!state || !OwnerDraw(*state, StyleOf(m_hwnd)) || isEditable()) {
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
        // The image is as large as the whole widget, so the rectangle given to the parent uses the
        // widget's own coordinates. Only the field's part is clipped for drawing and copied back.
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().base().color());
        // ODS_COMBOBOXEDIT tells the parent it is drawing the selection field and not a row of the
        // list.
        UINT itemState = ODS_COMBOBOXEDIT;
        if (hasFocus())
            itemState |= ODS_SELECTED | ODS_FOCUS;
        if (!isEnabled())
            itemState |= ODS_DISABLED;
        // QRect's right and bottom are the last pixels inside, while a RECT's are one past them: a
        // field at left 3 and 100 wide has right() 102, and the RECT gets 103.
        const RECT rc { field.left(), field.top(), field.right() + 1, field.bottom() + 1 };
        // With nothing selected this is -1, which reaches the parent as item number 0xFFFFFFFF
        // with item data 0.
        const int current = state->items.FirstSelected();
        const ULONG_PTR data = current >= 0 ? state->items[static_cast<size_t>(current)].data : 0;
        DrawItem(m_hwnd, image, field, ODT_COMBOBOX, static_cast<UINT>(current), ODA_DRAWENTIRE, itemState, rc, data);
        painter.drawImage(field.topLeft(), image, field);
    }

private:
    HWND m_hwnd;
};

// Sends the codes that end a drop-down: CBN_SELENDCANCEL if nothing was picked, then CBN_CLOSEUP.
// A pick of a new item gives CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP over the whole
// run.
void Closed(HWND hwnd)
{
    ComboState *state = State(hwnd);
    if (!state)
        return;
    if (!state->closing)
        return;
    // Cleared before any notification, so a second call made from the parent's handler finds
    // nothing left to send.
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
    // This comes before the edit text because Qt writes the current item's text into the line edit
    // of an editable combo. In the other order, text the user typed would be replaced by the
    // item's.
    combo->setCurrentIndex(state->items.FirstSelected());
    if (QLineEdit *edit = combo->lineEdit()) {
        QSignalBlocker blockEdit(edit);
        const QString text = ToQ(state->editText);
        // Setting text moves the cursor to the end and drops the selection, so an unchanged text
        // is left alone.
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
    // With a field of 18 this gives 24; if the widget's size hint is 27, the result is 27, so Qt
    // has room for its frame and text.
    int height = static_cast<int>(state.fieldHeight) + 6;
    if (QComboBox *combo = ComboOf(hwnd))
        height = std::max(height, combo->sizeHint().height());
    return height;
}

std::wstring CurrentText(const ComboState &state)
{
    const Item *current = state.items.At(state.items.FirstSelected());
    return current ? current->text : L"";
}

// Selection made by the program: unlike UserSelected it sends no codes. In a drop-down list whose
// items hold no strings, the edit text stays as it was.
void Select(HWND hwnd, ComboState &state, int index)
{
    state.items.SelectOnly(index);
    if (Editable(StyleOf(hwnd)) || state.items.KindOf(StyleOf(hwnd)).hasStrings)
        state.editText = CurrentText(state);
    Push(hwnd);
}

// The user moved to another item, in the list or by keys on the closed combo.
// A choice made on the closed combo ends the selection at once: the owner
// hears CBN_SELENDOK before CBN_SELCHANGE, as for a pick from the list.
void UserSelected(HWND hwnd, int index)
{
    ComboState *state = State(hwnd);
    if (!state || state->syncing)
        return;
    // The record is changed before the parent hears of it, so a handler that asks for the
    // selection or the text gets the new one.
    state->items.SelectOnly(index);
    state->editText = CurrentText(*state);
    const bool listShown = state->dropped || state->closing;
    // On a closed combo each move sends both codes. With the list shown, chosen lets CBN_SELENDOK
    // out once, and later moves before the close send only CBN_SELCHANGE.
    if (!listShown || !state->chosen) {
        if (listShown)
            state->chosen = true;
        Notify(hwnd, CBN_SELENDOK);
    }
    Notify(hwnd, CBN_SELCHANGE);
}

LRESULT Insert(HWND hwnd, ComboState &state, int index, LPARAM lParam, bool sorted)
{
    // The store decides the final position, which in a sorted combo need not be the one asked for.
    // A negative answer is an error and is returned before the widget is touched.
    const LRESULT at = state.items.Insert(hwnd, index, lParam, sorted);
    if (at < 0)
        return at;
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(combo);
        combo->insertItem(static_cast<int>(at), ToQ(state.items[static_cast<size_t>(at)].text));
        --state.syncing;
        // Qt makes the first item put into an empty combo current by itself; Push puts back the
        // record's own selection, which may be none.
        Push(hwnd);
    }
    return at;
}

void Delete(HWND hwnd, ComboState &state, int index)
{
    // The removed item is kept in a local copy, because it has left the store by the time Deleted
    // needs it at the end. By then store and widget agree, so a parent that reacts sees a
    // consistent combo.
    const Item item = state.items.Remove(index);
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(combo);
        combo->removeItem(index);
        --state.syncing;
        Push(hwnd);
    }
    state.items.Deleted(hwnd, index, item);
}

// Clears the edit text along with the items, then follows the same order as Delete: store, widget,
// and the removed items reported last.
void Reset(HWND hwnd, ComboState &state)
{
    const std::vector<Item> old = state.items.RemoveAll();
    state.editText.clear();
    if (QComboBox *combo = ComboOf(hwnd)) {
        ++state.syncing;
        QSignalBlocker block(combo);
        combo->clear();
        --state.syncing;
        Push(hwnd);
    }
    state.items.Deleted(hwnd, old);
}

QWidget *MakeComboWidget(Window &window, QWidget *parent)
{
    const HWND hwnd = window.handle;
    const DWORD style = window.style;
    auto *combo = new ComboWidget(hwnd, parent);
    // Must come before the line edit is used below: Qt creates it only for an editable combo, and
    // lineEdit() is null otherwise.
    combo->setEditable(Editable(style));
    // Without this Qt would add typed text to the list when Return is pressed, giving the widget a
    // row the store does not have.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(30);
    // MakeItemDelegate returns a plain QObject; the cast holds because the object it creates
    // derives from QStyledItemDelegate. The combo is passed as its parent and so owns it.
    combo->setItemDelegate(static_cast<QAbstractItemDelegate *>(MakeItemDelegate(hwnd, &StoreOf, combo)));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [hwnd](int index) { UserSelected(hwnd, index); });
    // Qt also fires this when the user picks the item that is already current, where
    // currentIndexChanged stays silent. That pick then sends CBN_SELENDOK without CBN_SELCHANGE,
    // and Closed does not take it for a cancel.
    QObject::connect(combo, &QComboBox::activated, combo, [hwnd](int) {
        ComboState *state = State(hwnd);
        if (state && (state->dropped || state->closing) && !state->chosen) {
            state->chosen = true;
            Notify(hwnd, CBN_SELENDOK);
        }
    });
    if (QLineEdit *edit = combo->lineEdit()) {
        // Qt gives an editable combo a completer that extends what the user types; without it, the
        // text is only what was typed.
        combo->setCompleter(nullptr);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString &text) {
            ComboState *state = State(hwnd);
            if (!state || state->syncing)
                return;
            // Stored before the two codes go out, so a parent that reads the text in either
            // handler gets what was just typed.
            state->editText = FromQ(text);
            Notify(hwnd, CBN_EDITUPDATE);
            Notify(hwnd, CBN_EDITCHANGE);
        });
        RouteKeys(hwnd, edit);
        WatchFocus(hwnd, edit);
    }
    RouteKeys(hwnd, combo);
    // A widget made anew for a combo that holds items already (moved to
    // another parent) shows them and the selection from the start.
    if (ComboState *state = State(hwnd)) {
        ++state->syncing;
        QSignalBlocker block(combo);
        for (size_t i = 0; i < static_cast<size_t>(state->items.Count()); ++i)
            combo->addItem(ToQ(state->items[i].text));
        // Adding the first item made it current, so the recorded selection is set after the loop;
        // -1 clears it again. The edit text follows for the reason given in Push.
        combo->setCurrentIndex(state->items.FirstSelected());
        if (QLineEdit *edit = combo->lineEdit())
            edit->setText(ToQ(state->editText));
        --state->syncing;
    }
    return combo;
}

using Control = ControlWindow<ComboState>;
using Msg = Control::Msg;

using Items = ItemMessages<ComboState>;

LRESULT OnNcCreate(const Msg &m)
{
    ComboState &state = m.state;
    state.items.SetItemHeight(static_cast<UINT>(DefaultItemHeight()));
    // Two more than an item: where DefaultItemHeight answers 16, the field becomes 18.
    state.fieldHeight = state.items.ItemHeight() + 2;
    const auto *cs = m.Pointer<const CREATESTRUCTW>();
    // The name can be a resource number in place of a pointer, which must not be read as a string.
    // Only editable combos take their first text from it.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && Editable(static_cast<DWORD>(cs->style)))
        state.editText = cs->lpszName;
    return m.Default();
}

LRESULT OnCreate(const Msg &m)
{
    ComboState &state = m.state;
    const DWORD style = m.Style();
    // Owner-draw combos measure their selection field, then (fixed) their items.
    if (OwnerDraw(state, style)) {
        // Item number -1 asks the parent about the selection field. Items of a fixed combo share
        // one height, asked for once as item 0; variable ones are not measured here.
        state.fieldHeight = MeasureItem(m.hwnd, ODT_COMBOBOX, static_cast<UINT>(-1), 0, state.fieldHeight);
        if (style & CBS_OWNERDRAWFIXED)
            state.items.SetItemHeight(MeasureItem(m.hwnd, ODT_COMBOBOX, 0, 0, state.items.ItemHeight()));
    }
    Push(m.hwnd);
    if (Kind(style) != CBS_SIMPLE) {
        RECT rect;
        GetWindowRect(m.hwnd, &rect);
        // Taken before the window shrinks. A combo created 200 tall keeps 200 here while its
        // window goes down to the closed height; the resize does not overwrite it, since
        // OnWindowPosChanging ignores a height equal to the closed one.
        state.listHeight = rect.bottom - rect.top;
        SetWindowPos(m.hwnd, nullptr, 0, 0, rect.right - rect.left, ClosedHeight(m.hwnd, state),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT OnWindowPosChanging(const Msg &m)
{
    // Any new height is read as the height with the list down, and the window itself stays
    // closed-size. With a closed height of 24, a request for 150 stores 150 and sets 24.
    auto *pos = m.Pointer<WINDOWPOS>();
    if (pos && !(pos->flags & SWP_NOSIZE) && Kind(m.Style()) != CBS_SIMPLE) {
        const int closed = ClosedHeight(m.hwnd, m.state);
        if (pos->cy != closed)
            m.state.listHeight = pos->cy;
        pos->cy = closed;
    }
    return m.Default();
}

// Runs at WM_DESTROY, while the window still leads to its record, so the removed items can still
// be reported for an owner-drawn combo.
LRESULT OnDestroy(const Msg &m)
{
    if (OwnerDraw(m.state, m.Style()))
        Reset(m.hwnd, m.state);
    return 0;
}

LRESULT OnGetDlgCode(const Msg &m)
{
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (Editable(m.Style()) ? DLGC_HASSETSEL : 0);
}

LRESULT OnKey(const Msg &m)
{
    DeliverKey(LiveWidget(m.hwnd), m.message, m.wParam, m.lParam, false);
    return 0;
}

LRESULT OnSetText(const Msg &m)
{
    const DWORD style = m.Style();
    const std::wstring text = m.lParam ? reinterpret_cast<LPCWSTR>(m.lParam) : L"";
    if (!Editable(style)) {
        // A drop-down list shows only its items.
        const int found = m.state.items.FindText(-1, text, true, m.state.items.KindOf(style).hasStrings, 0);
        // Returning here skips both the selection and DefWindowProc, so text that matches no item
        // changes nothing.
        if (found < 0)
            return CB_ERR;
        Select(m.hwnd, m.state, found);
    } else {
        m.state.editText = text;
        Push(m.hwnd);
    }
    m.Default();
    return TRUE;
}

LRESULT OnGetText(const Msg &m)
{
    const std::wstring text = Editable(m.Style()) ? m.state.editText : CurrentText(m.state);
    if (m.message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    if (!m.lParam || m.wParam == 0)
        return 0;
    // The buffer size counts the terminator: for "Monday" and a buffer of 4, three characters and
    // a null are written and 3 is returned. WM_GETTEXTLENGTH answers 6.
    const size_t n = std::min<size_t>(text.size(), m.wParam - 1);
    wmemcpy(reinterpret_cast<LPWSTR>(m.lParam), text.data(), n);
    reinterpret_cast<LPWSTR>(m.lParam)[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT OnAddString(const Msg &m) { return Insert(m.hwnd, m.state, -1, m.lParam, (m.Style() & CBS_SORT) != 0); }

LRESULT OnInsertString(const Msg &m)
{
    // -1 is let through to mean the end of the list, and an index equal to the count also appends.
    // With three items, 3 is accepted and 4 refused. The sort style is not applied to this
    // message.
    if (static_cast<int>(m.wParam) != -1 && static_cast<int>(m.wParam) > m.state.items.Count())
        return CB_ERR;
    return Insert(m.hwnd, m.state, static_cast<int>(m.wParam), m.lParam, false);
}

LRESULT OnDeleteString(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam))
        return CB_ERR;
    Delete(m.hwnd, m.state, static_cast<int>(m.wParam));
    return m.state.items.Count();
}

LRESULT OnResetContent(const Msg &m)
{
    Reset(m.hwnd, m.state);
    return CB_OKAY;
}

LRESULT OnGetCurSel(const Msg &m)
{
    const int current = m.state.items.FirstSelected();
    return current < 0 ? CB_ERR : current;
}

LRESULT OnSetCurSel(const Msg &m)
{
    Select(m.hwnd, m.state, static_cast<int>(m.wParam));
    // Answers with what is selected afterwards, so a request that leaves nothing selected returns
    // CB_ERR.
    return OnGetCurSel(m);
}

// CB_FINDSTRING, CB_FINDSTRINGEXACT, and CB_SELECTSTRING, which selects what it finds.
LRESULT OnFindString(const Msg &m)
{
    const int found = m.state.items.Find(m.hwnd, static_cast<int>(m.wParam), m.lParam, m.message == CB_FINDSTRINGEXACT);
    if (found >= 0 && m.message == CB_SELECTSTRING)
        Select(m.hwnd, m.state, found);
    return found < 0 ? CB_ERR : found;
}

LRESULT OnSetItemData(const Msg &m)
{
    if (!m.state.items.Valid(m.wParam))
        return CB_ERR;
    m.state.items[m.wParam].data = static_cast<ULONG_PTR>(m.lParam);
    return TRUE;
}

LRESULT OnSetItemHeight(const Msg &m)
{
    ComboState &state = m.state;
    const DWORD style = m.Style();
    const UINT height = LOWORD(m.lParam);
    // Accepts 1 to 255 from the low word. An index of -1 sets the selection field, a valid index
    // in a variable combo sets that item alone, and in other combos the index is ignored and all
    // items share the height.
    if (height == 0 || height > 255)
        return CB_ERR;
    if (static_cast<int>(m.wParam) == -1)
        state.fieldHeight = height;
    else if ((style & CBS_OWNERDRAWVARIABLE) && state.items.Valid(m.wParam))
        state.items[m.wParam].height = height;
    else if (style & CBS_OWNERDRAWVARIABLE)
        return CB_ERR;
    else
        state.items.SetItemHeight(height);
    if (QComboBox *combo = ComboOf(m.hwnd))
        combo->view()->doItemsLayout();
    return 0;
}

LRESULT OnGetItemHeight(const Msg &m)
{
    const ComboState &state = m.state;
    if (static_cast<int>(m.wParam) == -1)
        return state.fieldHeight;
    if ((m.Style() & CBS_OWNERDRAWVARIABLE) && state.items.Valid(m.wParam))
        return state.items[m.wParam].height;
    return state.items.ItemHeight();
}

LRESULT OnShowDropDown(const Msg &m)
{
    ComboState &state = m.state;
    // With a widget, showPopup and hidePopup change the flags and send the codes, so nothing is
    // set here; asking for the state it is already in does nothing.
    if (QComboBox *combo = ComboOf(m.hwnd)) {
        if (m.wParam && !state.dropped)
            combo->showPopup();
        else if (!m.wParam && state.dropped)
            combo->hidePopup();
    } else if (state.dropped != (m.wParam != 0)) {
        // No widget: the state and the codes still follow.
        state.dropped = m.wParam != 0;
        // Closed acts only when this is set. It is called directly, as there is no Qt pick to wait
        // for.
        state.closing = !state.dropped;
        if (state.dropped)
            Notify(m.hwnd, CBN_DROPDOWN);
        else
            Closed(m.hwnd);
    }
    return TRUE;
}

LRESULT OnGetDroppedControlRect(const Msg &m)
{
    RECT *rect = m.Pointer<RECT>();
    if (!rect)
        return CB_ERR;
    GetWindowRect(m.hwnd, rect);
    // A simple combo never stores a list height, so it answers with its window's own rectangle. A
    // closed window 24 tall with 200 stored gives a bottom 200 below the top.
    rect->bottom = rect->top + std::max<LONG>(m.state.listHeight, rect->bottom - rect->top);
    return TRUE;
}

// The geometry the style gives the widget at its present size (which holds
// while resize events wait for a hidden widget to show).
LRESULT OnGetComboBoxInfo(const Msg &m)
{
    COMBOBOXINFO *info = m.Pointer<COMBOBOXINFO>();
    QComboBox *combo = ComboOf(m.hwnd);
    if (!info || info->cbSize != sizeof(COMBOBOXINFO) || !combo)
        return FALSE;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    if (const QLineEdit *edit = combo->lineEdit()) {
        // The line edit lies over the field and keeps its text two pixels
        // in from either side, inside its own text margins.
        constexpr int kEditMargin = 2;
        // A field at left 3 and 100 wide, with no text margins, becomes left 5 and 96 wide.
        field = field.marginsRemoved(edit->textMargins()).adjusted(kEditMargin, 0, -kEditMargin, 0);
    }
    const QRect button = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    const auto toRect = [](const QRect &r) { return RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() }; };
    info->rcItem = toRect(field);
    info->rcButton = toRect(button);
    info->stateButton = m.state.dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = m.hwnd;
    // The edit field and the list are parts of the one Qt widget and have no window handles to
    // report.
    info->hwndItem = nullptr;
    info->hwndList = nullptr;
    return TRUE;
}

LRESULT OnLimitText(const Msg &m)
{
    m.state.limit = static_cast<int>(m.wParam);
    // Zero lifts the limit back to 32767, Qt's own default. Larger requests are capped so that the
    // value fits a positive int.
    if (QComboBox *combo = ComboOf(m.hwnd); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(m.wParam ? static_cast<int>(std::min<WPARAM>(m.wParam, 0x7FFFFFFE)) : 32767);
    return TRUE;
}

LRESULT OnSetEditSel(const Msg &m)
{
    if (!Editable(m.Style()))
        return CB_ERR;
    if (QComboBox *combo = ComboOf(m.hwnd); combo && combo->lineEdit()) {
        const int length = static_cast<int>(combo->lineEdit()->text().size());
        // Both halves are signed 16-bit values. A start of -1 removes the selection and an end of
        // -1 means the end of the text: with five characters, 2 and -1 select the last three.
        int start = static_cast<short>(LOWORD(m.lParam)), end = static_cast<short>(HIWORD(m.lParam));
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

LRESULT OnGetEditSel(const Msg &m)
{
    DWORD start = 0, end = 0;
    if (QComboBox *combo = ComboOf(m.hwnd); combo && combo->lineEdit()) {
        QLineEdit *edit = combo->lineEdit();
        // With nothing selected, start and end both give the cursor position. The two pointers
        // receive full values, while the return value has room for only 16 bits of each.
        start = static_cast<DWORD>(edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
        end = start + static_cast<DWORD>(edit->selectedText().size());
    }
    if (m.wParam)
        *reinterpret_cast<DWORD *>(m.wParam) = start;
    if (m.lParam)
        *m.Pointer<DWORD>() = end;
    return MAKELONG(start, end);
}

LRESULT OnSetExtendedUi(const Msg &m)
{
    m.state.extendedUI = m.wParam != 0;
    return CB_OKAY;
}

LRESULT OnSetDroppedWidth(const Msg &m)
{
    // Only stored here; the list takes it as a minimum width the next time it opens.
    m.state.droppedWidth = static_cast<int>(m.wParam);
    return m.state.droppedWidth;
}

LRESULT OnGetDroppedWidth(const Msg &m)
{
    RECT rect;
    GetWindowRect(m.hwnd, &rect);
    return std::max<LRESULT>(m.state.droppedWidth, rect.right - rect.left);
}

LRESULT OnSetTopIndex(const Msg &m) { return m.state.items.Valid(m.wParam) ? 0 : CB_ERR; }

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const Control control {
        { WM_NCCREATE, &OnNcCreate },
        { WM_CREATE, &OnCreate },
        { WM_WINDOWPOSCHANGING, &OnWindowPosChanging },
        { WM_DESTROY, &OnDestroy },
        { WM_GETDLGCODE, &OnGetDlgCode },
        { WM_SETFOCUS, [](const Msg &m) -> LRESULT { Notify(m.hwnd, CBN_SETFOCUS); return 0; } },
        { WM_KILLFOCUS, [](const Msg &m) -> LRESULT { Notify(m.hwnd, CBN_KILLFOCUS); return 0; } },
        { WM_KEYDOWN, &OnKey },
        { WM_KEYUP, &OnKey },
        { WM_CHAR, &OnKey },
        { WM_SETTEXT, &OnSetText },
        { WM_GETTEXT, &OnGetText },
        { WM_GETTEXTLENGTH, &OnGetText },
        { CB_ADDSTRING, &OnAddString },
        { CB_INSERTSTRING, &OnInsertString },
        { CB_DELETESTRING, &OnDeleteString },
        { CB_RESETCONTENT, &OnResetContent },
        { CB_GETCOUNT, &Items::Count },
        { CB_INITSTORAGE, &Items::Reserve },
        { CB_GETCURSEL, &OnGetCurSel },
        { CB_SETCURSEL, &OnSetCurSel },
        { CB_GETLBTEXT, &Items::Text },
        { CB_GETLBTEXTLEN, &Items::TextLength },
        { CB_FINDSTRING, &OnFindString },
        { CB_FINDSTRINGEXACT, &OnFindString },
        { CB_SELECTSTRING, &OnFindString },
        { CB_SETITEMDATA, &OnSetItemData },
        { CB_GETITEMDATA, &Items::Data },
        { CB_SETITEMHEIGHT, &OnSetItemHeight },
        { CB_GETITEMHEIGHT, &OnGetItemHeight },
        { CB_SHOWDROPDOWN, &OnShowDropDown },
        { CB_GETDROPPEDSTATE, [](const Msg &m) -> LRESULT { return m.state.dropped; } },
        { CB_GETDROPPEDCONTROLRECT, &OnGetDroppedControlRect },
        { CB_GETCOMBOBOXINFO, &OnGetComboBoxInfo },
        { CB_LIMITTEXT, &OnLimitText },
        { CB_SETEDITSEL, &OnSetEditSel },
        { CB_GETEDITSEL, &OnGetEditSel },
        { CB_SETEXTENDEDUI, &OnSetExtendedUi },
        { CB_GETEXTENDEDUI, [](const Msg &m) -> LRESULT { return m.state.extendedUI; } },
        { CB_SETDROPPEDWIDTH, &OnSetDroppedWidth },
        { CB_GETDROPPEDWIDTH, &OnGetDroppedWidth },
        { CB_GETTOPINDEX, [](const Msg &) -> LRESULT { return 0; } },
        { CB_SETTOPINDEX, &OnSetTopIndex },
        { CB_DIR, [](const Msg &) -> LRESULT { return CB_ERR; } },
    };
    return control.Dispatch(hwnd, message, wParam, lParam);
}

} // namespace cbx

using namespace cbx;

void RegisterComboBoxClass()
{
    // The extra window bytes must hold a pointer: RecordOf reads the record from offset 0 of them.
    RegisterSystemClass(L"ComboBox", &ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_ARROW), nullptr, &MakeComboWidget);
}

} // namespace vn::user::ctl

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi)
{
    // The caller must fill in cbSize first, since OnGetComboBoxInfo refuses any other size.
    // Success needs exactly TRUE, so other answers count as failure.
    return SendMessageW(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)) == TRUE;
}
