// Files, the clipboard and the portfolio: autosave, what a copy to the
// clipboard holds, the file dialogs' choices and the portfolio's questions.
#pragma once

#include <afx.h>

class CFilePrefs
{
public:
    // Changing either goes to the preference listeners (the autosave
    // timers of all documents restart).
    BOOL IsAutosaveEnabled() const { return m_bAutosaveEnabled; }
    int GetAutosaveInterval() const { return m_nAutosaveInterval; }
    void SetAutosaveEnabled(BOOL on);
    void SetAutosaveInterval(int minutes);

    BOOL IsClearClipboardOnExit() const { return m_bClearClipboardOnExit; }
    void SetClearClipboardOnExit(BOOL on) { m_bClearClipboardOnExit = on; }
    int GetOleResolution() const { return m_nOleResolution; }
    void SetOleResolution(int dpi) { m_nOleResolution = dpi; }
    int GetFillBands() const { return m_nFillBands; }
    void SetFillBands(int bands) { m_nFillBands = bands; }

    const CString& GetAutocadExtns() const { return m_strAutocadExtns; }
    // Extensions without dots, separated by blanks ("dwg dxf").
    void SetAutocadExtns(LPCTSTR extensions) { m_strAutocadExtns = extensions; }
    int GetFileOpenFilter() const { return m_nFileOpenFilter; }
    void SetFileOpenFilter(int filter) { m_nFileOpenFilter = filter; }

    BOOL IsPortfolioConfirmCategoryDelete() const { return m_bPortfolioConfirmCategoryDelete; }
    BOOL IsPortfolioConfirmDesignDelete() const { return m_bPortfolioConfirmDesignDelete; }
    BOOL IsPortfolioPromptForNames() const { return m_bPortfolioPromptForNames; }
    void SetPortfolioConfirmCategoryDelete(BOOL on) { m_bPortfolioConfirmCategoryDelete = on; }
    void SetPortfolioConfirmDesignDelete(BOOL on) { m_bPortfolioConfirmDesignDelete = on; }
    void SetPortfolioPromptForNames(BOOL on) { m_bPortfolioPromptForNames = on; }
    BOOL IsPortfolioShowNames() const { return m_bPortfolioShowNames; }
    const CString& GetPortfolioPath() const { return m_strPortfolioPath; }
    const CString& GetGallerySelLocation() const { return m_strGallerySelLocation; }
    void SetGallerySelLocation(LPCTSTR location) { m_strGallerySelLocation = location; }

private:
    friend class CPreferences;

    // The options as they are now, to the listeners.
    void NotifyAutosave() const;

    BOOL m_bAutosaveEnabled { FALSE };
    int m_nAutosaveInterval { 0 };
    BOOL m_bClearClipboardOnExit { TRUE };
    int m_nOleResolution { 96 };
    int m_nFillBands { 0 };
    CString m_strAutocadExtns;
    int m_nFileOpenFilter { 0 };
    BOOL m_bPortfolioConfirmCategoryDelete { FALSE };
    BOOL m_bPortfolioConfirmDesignDelete { FALSE };
    BOOL m_bPortfolioPromptForNames { FALSE };
    BOOL m_bPortfolioShowNames { FALSE };
    CString m_strPortfolioPath;
    CString m_strGallerySelLocation;
};
