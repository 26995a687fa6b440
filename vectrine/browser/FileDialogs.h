// The program's file dialogs: a caption of their own, a folder and a type
// remembered per purpose, a preview of the selected file shown half a second
// after the selection settles, and the typed name's extension completed from
// the chosen type. COpenDlg and CSaveDlg (dialogs/files) build on these.
#pragma once

#include <afxdlgs.h>

#include <vector>

class CGdiFile;
class CGdiFilePane;

class CKFileDialog : public CFileDialog
{
    DECLARE_DYNAMIC(CKFileDialog)
public:
    // Hide-read-only and overwrite-prompt; titled "Open" or "Save As".
    CKFileDialog(CWnd* pParentWnd, BOOL bOpenFileDialog);

    // The folder to start in (none: the dialog's own), the filter as pairs of
    // description and pattern each followed by '|' and ended by another
    // '|', and the type chosen (counted from 1).
    void SetFolderAndFilter(LPCTSTR lpszFolder, LPCTSTR lpszFilter, int nFilterIndex);
    void SetFilterIndex(int nFilterIndex) { m_ofn.nFilterIndex = static_cast<DWORD>(nFilterIndex); }
    void SetTitle(const CString& title);
    void SetInitialFolder(LPCTSTR lpszFolder);
    void SetFileName(LPCTSTR lpszName);
    const CString& GetTitle() const { return m_title; }

    // The extension of a pattern of a type in a null-separated filter: the
    // text after the pattern's first '.', cut at the next ';' ("*.*": "*").
    static CString GetFilterExtension(LPCTSTR lpszFilter, int nType, int nPattern);
    // The chosen path; a name without an extension (and not ending in '.')
    // takes that of the selected type's first pattern.
    CString GetPathWithExtension() const;
    // The selected type counted from 0: the type list's selection while the
    // dialog shows, else the filter index less one.
    int GetSelectedType() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnFileNameOK() override;
    // The dialog's frame, around the child template; null when not showing.
    CWnd* GetFrame() const;

    CString m_folder;
    CString m_title;
    std::vector<wchar_t> m_filterText;
};

// An open dialog with a preview of the selected file.
class CPreviewDlg : public CKFileDialog
{
    DECLARE_DYNAMIC(CPreviewDlg)
public:
    explicit CPreviewDlg(CWnd* pParentWnd);
    ~CPreviewDlg() override;

    // Shows the preview of the preview path; nothing here.
    virtual void UpdatePreview();
    void RefreshPreviewPath();
    const CString& GetPreviewPath() const { return m_previewPath; }
    CGdiFilePane* GetPreviewPane() const { return m_pPane; }

    // The delay between the last change of the selection and its preview.
    static constexpr UINT kPreviewDelay = 500;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFileNameChange() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    CGdiFilePane* m_pPane;
    CString m_previewPath;
    int m_displayColours;
};

// Inserting a picture: the file's import through the filter registry is its
// preview and, after OK, the caller's picture.
class CImportDlg : public CPreviewDlg
{
    DECLARE_DYNAMIC(CImportDlg)
public:
    // bNoVector: the picture formats only, no drawings.
    CImportDlg(CWnd* pParentWnd, BOOL bNoVector);
    ~CImportDlg() override;

    void SetShowFilterOptionsBox(BOOL bShow) { m_bShowOptionsBox = bShow; }
    BOOL IsShowFilterOptions() const { return m_bShowFilterOptions; }
    int GetImportFilterIndex() const { return m_nFilterIndex; }
    // Imports the preview path, unless it holds a pattern; the registry's
    // failures show their message.
    void LoadPicture();
    // The picture of the chosen file, the caller's from now on; null when it
    // did not import.
    CGdiFile* DetachPicture();
    const CGdiFile* GetPicture() const { return m_pPicture; }

    void UpdatePreview() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTypeChange() override;

private:
    CGdiFile* m_pPicture { nullptr };
    BOOL m_bShowFilterOptions { FALSE };
    int m_nFilterIndex { 0 };
    BOOL m_bShowOptionsBox { TRUE };
};

// The save dialog of one export filter (kind 3) or of a gallery bitmap saved
// as JPEG (kind 2).
class CExportDlg : public CKFileDialog
{
    DECLARE_DYNAMIC(CExportDlg)
public:
    enum Kind { GalleryBitmap = 2, ExportFilter = 3 };
    CExportDlg(CWnd* pParentWnd, int nKind, int nExportFilter);

    int GetExportFilterIndex() const { return m_nFilterIndex; }

protected:
    BOOL OnInitDialog() override;
    void OnTypeChange() override;

private:
    int m_nFilterIndex { 0 };
    int m_nExportFilter { -1 };
    wchar_t m_defaultExtension[16] {};
};

// The import type last chosen (counted from 1), or the WMF filter's, which
// is then remembered.
int GetLastImportFilterIndex();
// The screen's palette size; 0 when it cannot be measured.
int GetDisplayColourCount();
// Whether a preview may read the file: an existing regular file that is not
// empty (never a folder, pipe, socket or device).
bool IsPreviewableFile(LPCTSTR lpszPath);
