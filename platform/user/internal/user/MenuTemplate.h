// Readers of the binary resource forms of menus (MENU and MENUEX) and
// accelerator tables, checked against the size they come with: damaged data
// gives nothing, never a read past its end.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace vn::user {

struct ParsedMenuItem {
    UINT type { 0 };     // MFT_ bits
    UINT state { 0 };    // MFS_ bits
    UINT id { 0 };
    std::wstring text;
    bool popup { false };
    std::vector<ParsedMenuItem> children;
};

struct ParsedMenu {
    bool extended { false };
    std::vector<ParsedMenuItem> items;
};

bool ParseMenuTemplate(const BYTE *data, size_t size, ParsedMenu &menu);
// A menu made from its template; null when the template is damaged.
HMENU BuildMenuFromTemplate(const BYTE *data, size_t size);

// RT_ACCELERATOR: eight-byte entries, the last flagged 0x80.
bool ParseAcceleratorTable(const BYTE *data, size_t size, std::vector<ACCEL> &entries);

} // namespace vn::user
