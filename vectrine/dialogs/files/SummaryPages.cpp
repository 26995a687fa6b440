/*
 * Shows the document's properties and carries the five editable texts from the summary information
 * to the page and back. The summary page copies the texts when it is built, its data exchange
 * moves them between members and edits, and OK stores them through Apply. Both pages hold a
 * reference to one summary information object, which must outlive them. A test answer replaces the
 * sheet, so the run then goes on without a window.
 */
#include "dialogs/files/SummaryPages.h"

#include "Vectrine/FileCmdsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/file/SummaryInfo.h"

namespace {

PropertiesAnswer& PropertiesTestAnswer()
{
    // Built at the first call, so an answer can be set at any moment, even before other statics
    // are ready.
    static PropertiesAnswer answer;
    return answer;
}

} // namespace

CSummaryPg::CSummaryPg(CSummaryInfo& info) : CPropertyPage(IDD_SUMMARY_PAGE, IDS_SUMMARY_CAPTION), m_info(info)
{
    m_strTitle = info.GetTitle();
    m_strSubject = info.GetSubject();
    m_strAuthor = info.GetAuthor();
    m_strKeywords = info.GetKeywords();
    m_strComments = info.GetComments();
}

void CSummaryPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SUMMARY_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_SUMMARY_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_SUMMARY_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_SUMMARY_KEYWORDS, m_strKeywords);
    DDX_Text(pDX, IDC_SUMMARY_COMMENTS, m_strComments);
}

void CSummaryPg::Apply()
{
    m_info.SetTitle(m_strTitle);
    m_info.SetSubject(m_strSubject);
    m_info.SetAuthor(m_strAuthor);
    m_info.SetKeywords(m_strKeywords);
    m_info.SetComments(m_strComments);
}

void CSummaryPg::OnOK()
{
    // The framework has already taken the edits into the members in OnKillActive, which runs
    // before OnOK, so Apply writes what was typed.
    CPropertyPage::OnOK();
    Apply();
}

CStatsPg::CStatsPg(CSummaryInfo& info) : CPropertyPage(IDD_STATS_PAGE, IDS_STATS_CAPTION), m_info(info) {}

BOOL CStatsPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetDlgItemText(IDC_STATS_CREATED, FormatFileTime(m_info.GetCreationTime()));
    SetDlgItemText(IDC_STATS_SAVED, FormatFileTime(m_info.GetSaveTime()));
    SetDlgItemText(IDC_STATS_LAST_AUTHOR, m_info.GetLastAuthor());
    CString number;
    number.Format(L"%d", m_info.GetRevisionNumber());
    SetDlgItemText(IDC_STATS_REVISION, number);
    number.Format(L"%d", m_info.GetPageCount());
    SetDlgItemText(IDC_STATS_PAGES, number);
    return TRUE;
}

void SetPropertiesTestAnswer(PropertiesAnswer answer) { PropertiesTestAnswer() = std::move(answer); }

bool RunDocumentProperties(CVectrineDoc& doc, CWnd* pParent)
{
    // Must come before the summary page is built, because its constructor copies the texts once.
    doc.RefreshSummaryInfo(false);
    CSummaryInfo* pInfo = doc.GetSummaryInfo();
    if (pInfo == nullptr)
        return false;
    CSummaryPg summary(*pInfo);
    if (PropertiesTestAnswer()) {
        if (PropertiesTestAnswer()(summary) != IDOK)
            return false;
        // No window exists here, so OnOK does not run and the texts are stored directly.
        summary.Apply();
        return true;
    }
    CStatsPg stats(*pInfo);
    // Declared after the pages: the sheet keeps only pointers to them, so they have to live longer
    // than it does.
    CPropertySheet sheet(CResourceString(IDS_FILE_PROPERTIES).Get(), pParent);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    sheet.AddPage(&summary);
    sheet.AddPage(&stats);
    return sheet.DoModal() == IDOK;
}
