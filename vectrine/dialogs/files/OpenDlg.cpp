#include "dialogs/files/OpenDlg.h"

#include "app/VectrineApp.h"
#include "importexport/import/CADImporter.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/CadImportRes.h>
#include <Vectrine/PdfImportRes.h>

#include <Common/VersionString.h>

COpenDlg::COpenDlg(CWnd* pParentWnd, BOOL bOpen)
    : CFileDialog(bOpen, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, pParentWnd)
{
    // The option sits below the dialog's own controls.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_OPEN_OPTIONS);
}

INT_PTR COpenDlg::DoModal()
{
    // Every template's documents, the template files, everything.
    CString filter;
    if (CWinApp* pApp = AfxGetApp()) {
        for (POSITION pos = pApp->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* pTemplate = pApp->GetNextDocTemplate(pos);
            CString name, ext;
            if (pTemplate->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty()
                && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
                filter += name + L"|*" + ext + L"|";
        }
    }
    // CAD drawings, which open as new drawings.
    CString cad;
    if (cad.LoadString(IDS_CAD_DRAWING_FILTER)) {
        CString patterns;
        CString extensions(CCADImporter::GetExtensions());
        int at = 0;
        for (CString item = extensions.Tokenize(L";", at); at >= 0; item = extensions.Tokenize(L";", at))
            patterns += (patterns.IsEmpty() ? L"*." : L";*.") + item;
        filter += cad + L" (" + patterns + L")|" + patterns + L"|";
    }
    // PDF documents, which open as new drawings too.
    CString pdf;
    if (pdf.LoadString(IDS_PDF_DOCUMENT_FILTER))
        filter += pdf + L" (*.pdf)|*.pdf|";
    filter += LoadVersionString(IDS_TEMPLATE_FILTER) + L"|*." + LoadVersionString(IDS_TEMPLATE_EXTENSION) + L"|";
    CString all;
    if (!all.LoadString(AFX_IDS_ALLFILTER))
        AfxLoadFrameworkString(AFX_IDS_ALLFILTER, all);
    filter += all + L"|*.*||";
    m_filterText.assign(filter.GetString(), filter.GetString() + filter.GetLength() + 1);
    for (wchar_t& c : m_filterText)
        if (c == L'|')
            c = 0;
    m_ofn.lpstrFilter = m_filterText.data();
    m_ofn.nFilterIndex = 1;
    if (!m_strTitle.LoadString(AFX_IDS_OPENFILE))
        AfxLoadFrameworkString(AFX_IDS_OPENFILE, m_strTitle);
    m_ofn.lpstrTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetString();
    m_bOpenAsCopy = false;
    return CFileDialog::DoModal();
}

BOOL COpenDlg::OnFileNameOK()
{
    m_bOpenAsCopy = GetSafeHwnd() != nullptr && IsDlgButtonChecked(IDC_OPEN_AS_COPY) == BST_CHECKED;
    return FALSE;
}
