// The document's "Properties": the "Summary" page, which edits the summary
// information's title, subject, author, keywords and comments, and the
// "Statistics" page, which shows its dates, revision and page count.
#pragma once

#include <afxdlgs.h>

#include <functional>

class CSummaryInfo;
class CVectrineDoc;

class CSummaryPg : public CPropertyPage
{
public:
    explicit CSummaryPg(CSummaryInfo& info);

    // The texts the page shows and, on OK, writes back.
    CString m_strTitle, m_strSubject, m_strAuthor, m_strKeywords, m_strComments;

    // Writes the texts into the summary information.
    void Apply();
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CSummaryInfo& m_info;
};

class CStatsPg : public CPropertyPage
{
public:
    explicit CStatsPg(CSummaryInfo& info);

protected:
    BOOL OnInitDialog() override;

private:
    CSummaryInfo& m_info;
};

// The sheet titled "Properties" over the parent, without Apply and Help
// buttons, on the document's refreshed summary information. True for OK.
bool RunDocumentProperties(CVectrineDoc& doc, CWnd* pParent);

// Tests answer the sheet without showing it: the function gets the summary
// page as filled, may change its texts, and returns how the sheet ends
// (IDOK applies the page). Null: the sheet is shown.
using PropertiesAnswer = std::function<INT_PTR(CSummaryPg&)>;
void SetPropertiesTestAnswer(PropertiesAnswer answer);
