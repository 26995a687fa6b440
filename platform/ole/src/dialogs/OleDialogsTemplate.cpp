// Dialog templates of the OLE dialogs, written in memory in the binary form
// the dialog manager reads.
#include "OleDialogs.h"
#include <windows.h>
#include <vntext.h>

namespace oleimpl {

DialogTemplateWriter::DialogTemplateWriter(DWORD style, short cx, short cy, const std::wstring &caption)
{
    Dword(style | DS_SETFONT);
    Dword(0);          // extended style
    m_words.push_back(0);  // item count, counted as items are added
    m_words.push_back(0);  // x, y: centred by DS_CENTER
    m_words.push_back(0);
    m_words.push_back(static_cast<WORD>(cx));
    m_words.push_back(static_cast<WORD>(cy));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the dialog class
    Text(caption);
    m_words.push_back(8);
    Text(L"MS Shell Dlg");
}

void DialogTemplateWriter::Add(Class cls, DWORD style, short x, short y, short cx, short cy, int id, const std::wstring &text)
{
    if (m_words.size() % 2) m_words.push_back(0);  // items start on DWORD boundaries
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    m_words.push_back(static_cast<WORD>(x));
    m_words.push_back(static_cast<WORD>(y));
    m_words.push_back(static_cast<WORD>(cx));
    m_words.push_back(static_cast<WORD>(cy));
    m_words.push_back(static_cast<WORD>(id));
    m_words.push_back(0xFFFF);
    m_words.push_back(cls);
    Text(text);
    m_words.push_back(0);  // no creation data
    ++m_words[4];
}

void DialogTemplateWriter::Dword(DWORD value)
{
    m_words.push_back(static_cast<WORD>(value & 0xFFFF));
    m_words.push_back(static_cast<WORD>(value >> 16));
}

// Templates hold UTF-16.
void DialogTemplateWriter::Text(const std::wstring &text)
{
    for (char16_t unit : VnWideToUtf16(text))
        if (unit != 0) m_words.push_back(unit);  // the template's own terminator ends it
    m_words.push_back(0);
}

bool CanShowDialog(LPFNOLEUIHOOK lpfnHook) { return lpfnHook != nullptr || VnHasDisplay(); }

std::wstring FormatWithName(LPCWSTR text, const std::wstring &arg)
{
    std::wstring out;
    if (text == nullptr) return out;
    for (const wchar_t *p = text; *p; ++p) {
        if (p[0] == L'%' && p[1] == L's') {
            out += arg;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace oleimpl
