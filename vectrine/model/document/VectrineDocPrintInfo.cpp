// The document's print settings readied for a job that renders its pages.
#include "model/document/VectrineDoc.h"

#include "model/document/VnDocPrintInfo.h"
#include "model/file/SummaryInfo.h"

#include <Story/Root.h>

#include <afxwin.h>

void CVectrineDoc::InitPrintInfo()
{
    CVnDocPrintInfo& info = GetPrintInfo();
    const CSummaryInfo* pSummary = GetSummaryInfo();
    const CString title = pSummary != nullptr ? pSummary->GetTitle() : CString();
    info.SetTitle(title.IsEmpty() ? GetTitle() : title);
    // The program's name: the first line of its document string.
    CString strings, name;
    if (strings.LoadString(128))
        AfxExtractSubString(name, strings, 0, L'\n');
    info.SetAppName(name);
    GetStoryRoot().FullUpdate(false);
}
