// The test program's menus, accelerators and strings, as testdraw.rc has
// them, made by hand until the resource compiler builds them: the menus in
// the MENU resource form (so they go through the framework's template
// reader), the strings through the string loader hook.
#include "TestDraw.h"
#include <cstdint>
#include <map>
#include <string>

namespace {

// Built at the first call, so the hook can be used whatever the order in which static objects
// start.
const std::map<UINT, std::wstring> &Strings()
{
    // The drawing type's string is the template's newline-separated list, whose first part, the
    // window title, is empty. Command strings hold the status text, then the tool tip.
    static const std::map<UINT, std::wstring> strings {
        { IDR_MAINFRAME, L"TestDraw" },
        { IDR_DRAWTYPE, L"\nDrawing\nDrawing\nTestDraw Drawings (*.tdw)\n.tdw\nTestDraw.Drawing\nTestDraw Drawing" },
        { ID_FILE_NEW, L"Create a new drawing\nNew" },
        { ID_FILE_OPEN, L"Open an existing drawing\nOpen" },
        { ID_FILE_SAVE, L"Save the active drawing\nSave" },
        { ID_EDIT_CUT, L"Cut the selection\nCut" },
        { ID_VIEW_GRID, L"Show or hide the grid\nGrid" },
        { ID_DRAW_FILL, L"Fill the drawing\nFill" },
        { ID_INDICATOR_CAPS, L"CAP" },
        { ID_INDICATOR_NUM, L"NUM" },
        { ID_INDICATOR_SCRL, L"SCRL" },
    };
    return strings;
}

int LoadTestString(HINSTANCE, UINT nID, LPWSTR lpBuffer, int cchBufferMax)
{
    auto it = Strings().find(nID);
    if (it == Strings().end() || !lpBuffer || cchBufferMax <= 0)
        return 0;
    // One place is kept for the terminator: "TestDraw" in a buffer of 4 gives n = min(8, 3) = 3,
    // so "Tes" and a zero are stored and 3 is returned.
    const int n = std::min<int>(static_cast<int>(it->second.size()), cchBufferMax - 1);
    wmemcpy(lpBuffer, it->second.data(), static_cast<size_t>(n));
    lpBuffer[n] = 0;
    return n;
}

// MENU resource bytes: a header, then items (flags, id unless a popup,
// UTF-16 text), MF_END on each level's last item.
class MenuBytes {
public:
    // The header is two zero words: version, and the offset to the first item.
    MenuBytes() { Word(0).Word(0); }
    MenuBytes &Popup(const char16_t *text, bool last = false)
    {
        // A popup has no id word; the items that follow belong to it until one carries MF_END.
        return Word(MF_POPUP | (last ? MF_END : 0)).Text(text);
    }
    MenuBytes &Item(UINT id, const char16_t *text, UINT flags = 0, bool last = false)
    {
        return Word(flags | (last ? MF_END : 0)).Word(id).Text(text);
    }
    MenuBytes &Separator() { return Word(0).Word(0).Text(u""); }
    const BYTE *Data() const { return m_bytes.data(); }

private:
    MenuBytes &Word(unsigned w)
    {
        // Low byte first, as the resource form has it: 0x0110 becomes 10 01.
        m_bytes.push_back(static_cast<BYTE>(w));
        m_bytes.push_back(static_cast<BYTE>(w >> 8));
        return *this;
    }
    MenuBytes &Text(const char16_t *text)
    {
        for (; *text; ++text)
            Word(*text);
        // The zero word ends the string, so an empty text is a single zero word.
        return Word(0);
    }
    std::vector<BYTE> m_bytes;
};

} // namespace

void InstallTestDrawResources() { AfxSetLoadStringHook(&LoadTestString); }

// Builds the shorter menu for the bare frame, or the full one with Edit, Grid and Window for the
// drawing type.
HMENU LoadTestDrawMenu(UINT nID)
{
    MenuBytes menu;
    menu.Popup(u"&File")
        .Item(ID_FILE_NEW, u"&New\tCtrl+N")
        .Item(ID_FILE_OPEN, u"&Open...\tCtrl+O");
    if (nID == IDR_DRAWTYPE)
        menu.Item(ID_FILE_CLOSE, u"&Close").Item(ID_FILE_SAVE, u"&Save\tCtrl+S").Item(ID_FILE_SAVE_AS, u"Save &As...");
    // Exit ends the File popup with MF_END; without it the next popup would be read as part of
    // File.
    menu.Separator().Item(ID_FILE_MRU_FILE1, u"Recent File", MF_GRAYED).Separator().Item(ID_APP_EXIT, u"E&xit", 0, true);
    if (nID == IDR_DRAWTYPE)
        menu.Popup(u"&Edit")
            .Item(ID_EDIT_CUT, u"Cu&t\tCtrl+X")
            .Item(ID_DRAW_FILL, u"&Fill")
            .Item(ID_DRAW_ROUTE, u"&Route")
            .Item(ID_DRAW_ORPHAN, u"&Orphan", 0, true);
    // View is the last top-level entry in the short menu, but Window is in the full one, so the
    // end mark moves.
    menu.Popup(u"&View", nID != IDR_DRAWTYPE);
    if (nID == IDR_DRAWTYPE)
        menu.Item(ID_VIEW_GRID, u"&Grid");
    menu.Item(ID_VIEW_TOOLBAR, u"&Toolbar").Item(ID_VIEW_STATUS_BAR, u"&Status Bar", 0, true);
    if (nID == IDR_DRAWTYPE)
        menu.Popup(u"&Window", true)
            .Item(ID_WINDOW_NEW, u"&New Window")
            .Item(ID_WINDOW_CASCADE, u"&Cascade")
            .Item(ID_WINDOW_TILE_HORZ, u"&Tile", 0, true);
    return ::LoadMenuIndirectW(menu.Data());
}
