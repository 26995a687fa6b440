// The items list boxes and combo boxes share (ItemStore.h).
#include "ItemStore.h"
#include "Controls.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace vn::user::ctl {

// Keeps the rows behind a list box or combo box and answers queries on them by index. The window's
// style is not cached: KindOf turns it into flags on demand, and those decide whether a row's text
// or its data value is stored, compared and returned. Insert finds the place, has the row measured
// if heights vary, and only then touches the vector. Removal hands the rows back to the caller,
// who passes them to Deleted once the control is consistent again.
ItemStore::Kind ItemStore::KindOf(DWORD style) const
{
    Kind kind;
    // The two families place their string and sort flags on different bits, so a style must be
    // read with the set of its own control.
    if (IsListBox()) {
        kind.ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        kind.hasStrings = !kind.ownerDraw || (style & LBS_HASSTRINGS);
        kind.variable = (style & LBS_OWNERDRAWVARIABLE) != 0;
        kind.sorted = (style & LBS_SORT) != 0;
    } else {
        kind.ownerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        kind.hasStrings = !kind.ownerDraw || (style & CBS_HASSTRINGS);
        kind.variable = (style & CBS_OWNERDRAWVARIABLE) != 0;
        kind.sorted = (style & CBS_SORT) != 0;
    }
    return kind;
}

int ItemStore::RowHeight(DWORD style, int row) const
{
    // A row outside the list falls back to the common height instead of indexing past the vector.
    if (KindOf(style).variable && At(row))
        return static_cast<int>(m_items[static_cast<size_t>(row)].height);
    return static_cast<int>(m_itemHeight);
}

LRESULT ItemStore::Insert(HWND hwnd, int index, LPARAM lParam, bool sorted)
{
    const Kind kind = KindOf(StyleOf(hwnd));
    try {
        Item item;
        if (kind.hasStrings)
            item.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        else
            item.data = static_cast<ULONG_PTR>(lParam);
        // Sorting overrides the caller's index; otherwise a negative index or one past the end
        // appends.
        if (sorted)
            index = SortedPosition(hwnd, item, kind.hasStrings);
        else if (index < 0 || static_cast<size_t>(index) > m_items.size())
            index = Count();
        item.height = m_itemHeight;
        if (kind.variable)
            item.height = MeasureItem(hwnd, m_type, static_cast<UINT>(index), item.data, m_itemHeight);
        // The parent, asked to compare or measure, may have changed the items.
        index = std::min(index, Count());
        m_items.insert(m_items.begin() + index, item);
    } catch (const std::bad_alloc &) {
        // An allocation that fails while copying the text or growing the vector ends here: the
        // parent gets the notification, the sender the error code.
        Notify(hwnd, IsListBox() ? LBN_ERRSPACE : CBN_ERRSPACE);
        return IsListBox() ? LB_ERRSPACE : CB_ERRSPACE;
    }
    return index;
}

Item ItemStore::Remove(int index)
{
    // The item is moved out before erase shifts the later rows down. The index is not checked
    // here, so callers must pass a valid one.
    Item item = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return item;
}

std::vector<Item> ItemStore::RemoveAll()
{
    // The swap empties the store before any notice goes out, so a parent that queries the list
    // while being told of deletions finds no rows.
    std::vector<Item> old;
    old.swap(m_items);
    return old;
}

void ItemStore::Deleted(HWND hwnd, int index, const Item &item) const
{
    if (KindOf(StyleOf(hwnd)).ownerDraw)
        DeleteItemNotice(hwnd, m_type, static_cast<UINT>(index), item.data);
}

void ItemStore::Deleted(HWND hwnd, const std::vector<Item> &items) const
{
    if (KindOf(StyleOf(hwnd)).ownerDraw)
        for (size_t i = 0; i < items.size(); ++i)
            DeleteItemNotice(hwnd, m_type, static_cast<UINT>(i), items[i].data);
}

LRESULT ItemStore::Reserve(WPARAM more)
{
    try {
        // An impossibly large request raises length_error rather than bad_alloc, hence the wider
        // catch below.
        m_items.reserve(m_items.size() + more);
    } catch (const std::exception &) {
        return IsListBox() ? LB_ERRSPACE : CB_ERRSPACE;
    }
    return static_cast<LRESULT>(m_items.capacity());
}

LRESULT ItemStore::Text(HWND hwnd, WPARAM index, LPARAM buffer) const
{
    if (!Valid(index))
        return LB_ERR;
    const Item &item = m_items[index];
    if (!KindOf(StyleOf(hwnd)).hasStrings) {
        if (buffer)
            memcpy(reinterpret_cast<void *>(buffer), &item.data, sizeof(item.data));
        return sizeof(item.data);
    }
    // The caller's buffer needs room for the text and its terminator: "abc" writes four characters
    // and returns 3. A null buffer just asks for the length.
    if (buffer) {
        wmemcpy(reinterpret_cast<LPWSTR>(buffer), item.text.data(), item.text.size());
        reinterpret_cast<LPWSTR>(buffer)[item.text.size()] = 0;
    }
    return static_cast<LRESULT>(item.text.size());
}

LRESULT ItemStore::TextLength(HWND hwnd, WPARAM index) const
{
    if (!Valid(index))
        return LB_ERR;
    return KindOf(StyleOf(hwnd)).hasStrings ? static_cast<LRESULT>(m_items[index].text.size()) : sizeof(ULONG_PTR);
}

int ItemStore::Find(HWND hwnd, int start, LPARAM lParam, bool exact) const
{
    const bool strings = KindOf(StyleOf(hwnd)).hasStrings;
    return FindText(start, strings && lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", exact, strings,
                    static_cast<ULONG_PTR>(lParam));
}

int ItemStore::FindText(int start, const std::wstring &text, bool exact, bool hasStrings, ULONG_PTR data) const
{
    const int count = Count();
    if (count == 0)
        return -1;
    if (start < -1 || start >= count)
        start = -1;
    const QString wanted = ToQ(text);
    for (int n = 1; n <= count; ++n) {
        // The starting row is looked at last: with 4 rows and start 2 the order is 3, 0, 1, 2. A
        // start of -1 gives 0, 1, 2, 3.
        const int i = (start + n) % count;
        const Item &item = m_items[static_cast<size_t>(i)];
        if (!hasStrings) {
            if (item.data == data)
                return i;
            continue;
        }
        const QString candidate = ToQ(item.text);
        if (exact ? candidate.compare(wanted, Qt::CaseInsensitive) == 0
                  : candidate.startsWith(wanted, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void ItemStore::SelectOnly(int index)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i].selected = static_cast<int>(i) == index;
}

int ItemStore::FirstSelected() const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].selected)
            return static_cast<int>(i);
    return -1;
}

int ItemStore::SelectedCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item &item) { return item.selected; }));
}

int ItemStore::SortedPosition(HWND hwnd, const Item &item, bool hasStrings) const
{
    const QString text = ToQ(item.text);
    const UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    HWND parent = GetParent(hwnd);
    // Negative: the new item goes before m_items[index].
    auto compare = [&](size_t index) -> int {
        // The parent may remove rows while answering a comparison; a vanished row counts as
        // greater, which pulls the search back down.
        if (index >= m_items.size())
            return -1;
        if (hasStrings)
            return QString::compare(text, ToQ(m_items[index].text), Qt::CaseInsensitive);
        COMPAREITEMSTRUCT cis { m_type, id, hwnd, static_cast<UINT>(-1), item.data, static_cast<UINT>(index),
                                m_items[index].data, 0 };
        // With no parent to ask, each comparison says "greater" and the new item ends up last.
        return parent ? static_cast<int>(SendMessageW(parent, WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&cis))) : 1;
    };
    // Binary search for the first row greater than the new one. Adding "b" to a, b, b, c: mid 2 is
    // equal, so low becomes 3; mid 3 is greater, so high becomes 3, and the item goes in at 3,
    // behind its equals.
    size_t low = 0, high = m_items.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (compare(mid) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return static_cast<int>(std::min(low, m_items.size()));
}

} // namespace vn::user::ctl
