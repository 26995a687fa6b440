// Readers of the resource layouts: dialog templates (classic and extended),
// menu templates (classic and extended), accelerator tables, MFC toolbar
// resources and icon/cursor group directories. Each reads field by field,
// checks every length against the resource size and returns false on bytes
// that do not fit the layout.
#pragma once
#include "libloaderapi.h"

#include <string>
#include <vector>

namespace VnRes {

// A "sz_Or_Ord" field: an ordinal or a text.
struct NameOrOrdinal {
    WORD ordinal { 0 };
    std::wstring text;
    bool isOrdinal { false };
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItem {
    DWORD helpId { 0 };
    DWORD exStyle { 0 };
    DWORD style { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    DWORD id { 0 };
    NameOrOrdinal windowClass; // ordinal: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                               // 0x84 scroll bar, 0x85 combo box
    NameOrOrdinal title;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended { false };
    DWORD helpId { 0 };
    DWORD exStyle { 0 };
    DWORD style { 0 };
    short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::wstring title;
    bool hasFont { false };
    WORD pointSize { 0 };
    WORD weight { 0 };
    BYTE italic { 0 };
    BYTE charset { 0 };
    std::wstring faceName;
    std::vector<DialogItem> items;
};

struct MenuItem {
    DWORD type { 0 };   // MF_ flags (classic) or MFT_ type (extended)
    DWORD state { 0 };  // MFS_ state (extended)
    DWORD id { 0 };
    std::wstring text;
    DWORD helpId { 0 }; // popups of extended menus
    bool popup { false };
    bool separator { false };
    std::vector<MenuItem> children;
};

struct MenuTemplate {
    bool extended { false };
    DWORD helpId { 0 };
    std::vector<MenuItem> items;
};

struct ToolbarResource {
    WORD version { 0 };
    WORD width { 0 };
    WORD height { 0 };
    std::vector<WORD> ids; // 0 = separator
};

struct GroupIconEntry {
    WORD width { 0 };  // icons: 0 means 256; cursors: pixels
    WORD height { 0 }; // cursors: twice the picture height
    BYTE colorCount { 0 };
    WORD planes { 0 };
    WORD bitCount { 0 };
    DWORD bytesInRes { 0 };
    WORD id { 0 }; // RT_ICON / RT_CURSOR name
};

bool ParseDialogTemplate(const void *data, size_t size, DialogTemplate &out);
bool ParseMenuTemplate(const void *data, size_t size, MenuTemplate &out);
bool ParseAcceleratorTable(const void *data, size_t size, std::vector<ACCEL> &out);
bool ParseToolbar(const void *data, size_t size, ToolbarResource &out);
bool ParseGroupIcon(const void *data, size_t size, bool cursor, std::vector<GroupIconEntry> &out);

} // namespace VnRes
