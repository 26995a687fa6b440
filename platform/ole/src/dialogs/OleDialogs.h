// What the OLE dialogs share: templates built in memory and the rule for
// when a dialog is shown at all.
#pragma once
#include <oledlg.h>
#include <string>
#include <vector>

namespace oleimpl {

// A dialog template (DLGTEMPLATE with DS_SETFONT) written in memory, in
// dialog units. Controls are the predefined classes by ordinal.
class DialogTemplateWriter {
public:
    enum Class : WORD { Button = 0x80, Edit = 0x81, Static = 0x82, ListBox = 0x83 };

    DialogTemplateWriter(DWORD style, short cx, short cy, const std::wstring &caption);
    void Add(Class cls, DWORD style, short x, short y, short cx, short cy, int id, const std::wstring &text = {});
    const void *Data() const { return m_words.data(); }

private:
    void Dword(DWORD value);
    void Text(const std::wstring &text);
    std::vector<WORD> m_words;
};

// Shown for real when someone can see it or drive it (a hook); otherwise
// (headless, no answer) the dialog is cancelled at once.
bool CanShowDialog(LPFNOLEUIHOOK lpfnHook);

// "%s" in text replaced by arg (once per occurrence).
std::wstring FormatWithName(LPCWSTR text, const std::wstring &arg);

} // namespace oleimpl
