// An empty dialog template made in memory, for the library's dialogs whose
// controls are made in code: a captioned modal frame; the controls and the
// size come from OnInitDialog.
#pragma once

#include <afxwin.h>

#include <vector>

namespace QuarnUiGdi {

class CDialogTemplate
{
public:
    CDialogTemplate(LPCTSTR caption, short cx, short cy)
    {
        DLGTEMPLATE header {};
        header.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        header.cx = cx;
        header.cy = cy;
        m_words.resize(sizeof(DLGTEMPLATE) / sizeof(WORD));
        std::memcpy(m_words.data(), &header, sizeof(DLGTEMPLATE));
        m_words.push_back(0);  // no menu
        m_words.push_back(0);  // the dialog class
        for (const wchar_t* p = caption; p != nullptr && *p != 0; ++p)
            m_words.push_back(static_cast<WORD>(*p));
        m_words.push_back(0);
        m_words.push_back(0);  // room for alignment
    }
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

private:
    std::vector<WORD> m_words;
};

} // namespace QuarnUiGdi
