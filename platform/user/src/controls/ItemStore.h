// The items of a list box and of a combo box's list, which the two keep
// alike: strings (or, owner-drawn without strings, the owner's data), item
// data, the heights of variable owner-drawn items and the selection. A
// sorted list places a new item by its text, or by asking the parent
// (WM_COMPAREITEM) when it has none; finding is by prefix or whole text,
// without case. The store reads the style bits of its kind of control
// (LBS_ or CBS_) and answers with its codes (LB_ERRSPACE, LBN_ERRSPACE ...).
#pragma once
#include "ControlWindow.h"
#include <string>
#include <vector>

namespace vn::user::ctl {

struct Item {
    std::wstring text;
    ULONG_PTR data { 0 };
    bool selected { false };
    UINT height { 0 };
};

class ItemStore {
public:
    // ODT_LISTBOX or ODT_COMBOBOX.
    explicit ItemStore(UINT ctlType) : m_type(ctlType) {}

    // What a control's style says of its items.
    struct Kind {
        bool ownerDraw { false };
        bool hasStrings { true };
        bool variable { false }; // owner-drawn items of their own heights
        bool sorted { false };
    };
    Kind KindOf(DWORD style) const;
    UINT CtlType() const { return m_type; }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(WPARAM index) const { return index < m_items.size(); }
    Item &operator[](WPARAM index) { return m_items[index]; }
    const Item &operator[](WPARAM index) const { return m_items[index]; }
    // The item of a row, null past the ends.
    const Item *At(int row) const { return row >= 0 && Valid(static_cast<WPARAM>(row)) ? &m_items[row] : nullptr; }
    std::vector<Item>::iterator begin() { return m_items.begin(); }
    std::vector<Item>::iterator end() { return m_items.end(); }
    std::vector<Item>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Item>::const_iterator end() const { return m_items.end(); }

    // The height of rows that have none of their own.
    UINT ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(UINT height) { m_itemHeight = height; }
    int RowHeight(DWORD style, int row) const;

    // A new item from the string (or the owner's data) in lParam: at index
    // (the end when -1 or past it), or in its sorted place. Variable
    // owner-drawn items are measured by the parent. The new item's index, or
    // the control's ERRSPACE answer when there is no room, the parent told.
    LRESULT Insert(HWND hwnd, int index, LPARAM lParam, bool sorted);
    // Takes an item out; the parent of an owner-drawn control hears of it
    // (WM_DELETEITEM) by Deleted once the control has shown the change.
    Item Remove(int index);
    std::vector<Item> RemoveAll();
    void Deleted(HWND hwnd, int index, const Item &item) const;
    void Deleted(HWND hwnd, const std::vector<Item> &items) const;

    // LB_INITSTORAGE: room for more items; the capacity, or ERRSPACE.
    LRESULT Reserve(WPARAM more);
    // LB_GETTEXT and LB_GETTEXTLEN (CB_GETLBTEXT ...): without strings the
    // "text" is the item data. ERR for no such item.
    LRESULT Text(HWND hwnd, WPARAM index, LPARAM buffer) const;
    LRESULT TextLength(HWND hwnd, WPARAM index) const;
    // LB_FINDSTRING and LB_FINDSTRINGEXACT: from the item after start,
    // wrapping round; without strings the item data in lParam is looked for.
    // -1 for none.
    int Find(HWND hwnd, int start, LPARAM lParam, bool exact) const;
    int FindText(int start, const std::wstring &text, bool exact, bool hasStrings, ULONG_PTR data) const;

    // Selection: one item (or none, -1) of a single-selection list.
    void SelectOnly(int index);
    int FirstSelected() const;
    int SelectedCount() const;

private:
    // Where a new item goes in a sorted list: after every item not greater.
    int SortedPosition(HWND hwnd, const Item &item, bool hasStrings) const;
    bool IsListBox() const { return m_type == ODT_LISTBOX; }

    UINT m_type;
    std::vector<Item> m_items;
    UINT m_itemHeight { 16 };
};

// Handlers of the messages list boxes and combo boxes answer alike, for a
// record keeping its items in `items`.
template <class State> struct ItemMessages {
    using Msg = typename ControlWindow<State>::Msg;
    static LRESULT Count(const Msg &m) { return m.state.items.Count(); }
    static LRESULT Reserve(const Msg &m) { return m.state.items.Reserve(m.wParam); }
    static LRESULT Text(const Msg &m) { return m.state.items.Text(m.hwnd, m.wParam, m.lParam); }
    static LRESULT TextLength(const Msg &m) { return m.state.items.TextLength(m.hwnd, m.wParam); }
    // LB_GETITEMDATA, CB_GETITEMDATA; LB_ERR and CB_ERR are one number.
    static LRESULT Data(const Msg &m)
    {
        return m.state.items.Valid(m.wParam) ? static_cast<LRESULT>(m.state.items[m.wParam].data) : LB_ERR;
    }
};

} // namespace vn::user::ctl
