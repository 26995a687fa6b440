// The program's file dialog for opening or saving: the caller gives the
// title, the filter as pairs of description and pattern, the default
// extension with its filter, and the folder and name to start from; after
// OK the chosen path.
#pragma once

#include <afxdlgs.h>

#include <vector>

class CSaveDlg : public CFileDialog
{
public:
    // Hide-read-only and overwrite-prompt, no default extension, name or
    // filter yet.
    explicit CSaveDlg(BOOL bOpenFileDialog);

    void SetTitle(const CString& title);
    // A pair of the filter; the first with select set (or the first of all)
    // is chosen when the dialog opens.
    void AddFilter(const CString& description, const CString& pattern, bool select = false);
    // Without a leading dot.
    void SetDefaultExtension(const CString& extension);
    // Each at most MAX_PATH characters; longer ones are left out.
    void SetInitialFolder(const CString& folder);
    void SetInitialName(const CString& name);

    INT_PTR DoModal() override;

    // The pattern text of a type from its last '.' on (as the open dialog
    // reads it): ".vnd", or "." for "*.*".
    CString GetDefaultExtension(int nType) const;

    // The filter as the dialog reads it, descriptions and patterns in turn.
    const std::vector<CString>& GetFilterParts() const { return m_filterParts; }

protected:
    // The typed name takes the new type's extension ("a.vnd" becomes
    // "a.vnx"; a type of "*.*" leaves "a"); in a save prompt the templates
    // type goes to the user's templates folder and another type back.
    void OnTypeChange() override;

private:
    CString m_strTitle;
    CString m_savedFolder;
    CString m_strFolder;
    std::vector<CString> m_filterParts;
    std::vector<wchar_t> m_filterText;
    DWORD m_nSelectedFilter { 0 };
};
