// The open dialog: the program's documents, templates, PDF files and CAD
// drawings, with a preview of the selected document's stored thumbnail, its
// animation frames playing, or a PDF's first page, and the choice to open the file as an untitled document.
// Choosing the templates type goes to the user's templates folder and ticks
// that choice; another type goes back to the folder shown before.
#pragma once

#include "browser/FileDialogs.h"

class CAnimationCtrl;
class CAnimationInfo;
class CSummaryInfo;

class COpenDlg : public CPreviewDlg
{
    DECLARE_DYNAMIC(COpenDlg)
public:
    // bEnableOpenAsUntitled: whether the choice can be made.
    COpenDlg(CWnd* pParentWnd, BOOL bEnableOpenAsUntitled = TRUE);
    ~COpenDlg() override;

    void EnableOpenAsUntitled(BOOL bEnable);
    // The summary (with its thumbnail) and the animation frames of the
    // preview path, both empty for a file that is not a document.
    void ReadPreviewInfo();
    // The pattern text of a type from its last '.' on, in lower case, cut
    // before the first character that is neither '.' nor a letter or digit
    // ("*.vnd;*.vna;*.pdf" gives ".pdf", "*.*" gives ".").
    static CString GetDefaultExtension(LPCTSTR lpszFilter, int nType);
    // The user's choice after OK.
    bool IsOpenAsCopy() const { return m_bOpenAsUntitled != FALSE; }
    // The picture the pane shows (null: nothing).
    const CGdiFile* GetShownPreview() const;
    // The control that plays a document's animation frames in the pane's
    // place; it holds the window there while an animation is shown.
    CAnimationCtrl& GetAnimationCtrl() const { return *m_pAnimation; }
    bool IsAnimationShown() const;

    void UpdatePreview() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTypeChange() override;

private:
    // Gives the preview's window to the animation control or back to the
    // picture pane.
    void ShowAnimation(bool animation);

    CSummaryInfo* m_pSummaryInfo;
    CAnimationInfo* m_pAnimationInfo;
    CAnimationCtrl* m_pAnimation;
    int m_bOpenAsUntitled { FALSE };
    BOOL m_bEnableOpenAsUntitled;
    CString m_savedFolder;
};

// The user's templates folder and the templates' extension (no dot).
CString GetTemplatesFolder();
CString GetTemplatesExtension();
// Shows the folder in the file dialog whose frame this is; false without a
// shell browser.
bool BrowseFileDialogTo(CWnd* pFrame, const CString& folder);
