// The popup menus of the selection contexts and the command a double-click
// runs. Command targets register their contexts as they are made; the
// mouse tools track the menu of a right-click and run the default of a
// double-click.
#pragma once

#include <afxwin.h>

#include <vector>

class CPopupMenuDef
{
public:
    // Menu values: none, a one-item menu built at run time; any other value
    // is the resource id of a menu.
    enum : UINT { kNoMenu = 0, kOneItemMenu = 1 };

    // The process-wide table.
    static CPopupMenuDef& GetCommandGroupTable();

    // A later call overwrites.
    void SetItem(UINT contextId, UINT menu, UINT item);
    // Only when the context has no menu yet; without text the item reads
    // "&Properties".
    void SetCommandItem(UINT contextId, UINT commandId, LPCWSTR text = nullptr);
    // The first registration stays.
    void SetDefault(UINT contextId, UINT commandId);

    bool HasMenu(UINT contextId) const;
    bool HasDefault(UINT contextId) const;
    UINT GetDefault(UINT contextId) const;
    // The menu value, the item and the one-item menu's text (0, 0 and
    // empty for an unknown context).
    UINT GetMenu(UINT contextId) const;
    UINT GetItem(UINT contextId) const;
    CString GetItemText(UINT contextId) const;

    // Shows the context's menu at (x + 2, y + 2) on the screen, owned by the
    // main window (the window given when there is none), and runs the
    // command chosen; false when there is none or it cannot be built.
    bool Track(UINT contextId, int x, int y, CWnd* window) const;
    // Sends the default command to the window (the main window when none
    // is given); false when the context is unknown.
    bool RunDefault(UINT contextId, CWnd* window) const;

    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        UINT contextId { 0 };
        UINT menu { kNoMenu };
        UINT item { 0 };
        UINT defaultCommand { 0 };
        CString text;
    };

    Entry* Find(UINT contextId);
    const Entry* Find(UINT contextId) const;
    Entry& FindOrAdd(UINT contextId);

    std::vector<Entry> m_entries;
};
