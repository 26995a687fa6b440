// A dialog template built in code, in the binary form the dialog manager
// reads: the library's settings dialogs and property pages are made this way.
#pragma once
#include <windows.h>
#include <vntext.h>
#include <string>
#include <vector>

namespace vn::media {

class DialogTemplate {
public:
    // A modal dialog with a caption, by default; a page is a child (WS_CHILD | DS_CONTROL).
    DialogTemplate(short cx, short cy, const std::wstring &caption,
                   DWORD style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU)
    {
        Dword(style | DS_SETFONT);
        Dword(0);
        m_words.insert(m_words.end(), { 0, 0, 0, WORD(cx), WORD(cy), 0, 0 });
        Text(caption);
        m_words.push_back(8);
        Text(L"MS Shell Dlg");
    }
    // cls is the system class's atom (0x80 button, 0x81 edit, 0x82 static,
    // 0x85 combo box); a class by name for the others (trackbars).
    void Add(WORD cls, DWORD style, short x, short y, short cx, short cy, int id, const std::wstring &text)
    {
        Item(style, x, y, cx, cy, id);
        m_words.insert(m_words.end(), { 0xFFFF, cls });
        Finish(text);
    }
    void Add(const std::wstring &cls, DWORD style, short x, short y, short cx, short cy, int id, const std::wstring &text)
    {
        Item(style, x, y, cx, cy, id);
        Text(cls);
        Finish(text);
    }
    const void *Data() const { return m_words.data(); }

private:
    void Item(DWORD style, short x, short y, short cx, short cy, int id)
    {
        if (m_words.size() % 2) m_words.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        m_words.insert(m_words.end(), { WORD(x), WORD(y), WORD(cx), WORD(cy), WORD(id) });
    }
    void Finish(const std::wstring &text)
    {
        Text(text);
        m_words.push_back(0);
        ++m_words[4];
    }
    void Dword(DWORD v) { m_words.insert(m_words.end(), { WORD(v & 0xFFFF), WORD(v >> 16) }); }
    void Text(const std::wstring &text)
    {
        for (char16_t unit : VnWideToUtf16(text))
            if (unit) m_words.push_back(unit);
        m_words.push_back(0);
    }
    std::vector<WORD> m_words;
};

} // namespace vn::media
