/*
 * Runs the print sheet for the view's document and acts on the user's answer: print, keep the
 * settings, or nothing. Both handlers meet in RunPrintSheet, which lets PrepareSheet fill the
 * sheet before it is shown. OnFilePrint first makes sure that a printer device can be had, while
 * OnPreviewPrint goes straight to the sheet and afterwards broadcasts the change of print
 * settings.
 */
#include "commands/targets/PrintCt.h"

#include "Vectrine/PrintRes.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"
#include "model/document/VnDocPrintInfo.h"

#include <memory>

IMPLEMENT_DYNAMIC(CPrintCt, CBaseCt)

BEGIN_MESSAGE_MAP(CPrintCt, CBaseCt)
    ON_COMMAND(ID_FILE_PRINT, &CPrintCt::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CPrintCt::OnFilePrint)
    ON_COMMAND(ID_PREVIEW_FILE_PRINT, &CPrintCt::OnPreviewPrint)
END_MESSAGE_MAP()

namespace {

// Whether anything can print: a chosen or system printer, or the PDF device
// that every installation has.
bool HavePrinter()
{
    // The device context is only a probe: getting one proves that a printer answers, and it is
    // deleted again below.
    HDC hdc = CPrintPropertySheet::CreateCurrentPrinterDC();
    if (hdc == nullptr) {
        CPrintPropertySheet pdf;
        hdc = pdf.CreatePrinterDC();
    }
    if (hdc == nullptr)
        return false;
    ::DeleteDC(hdc);
    return true;
}

} // namespace

void CPrintCt::PrepareSheet(CPrintPropertySheet& sheet)
{
    sheet.TakeCurrentPrinter();
    CSelection* pSelection = GetSelection();
    int pageId = m_pView != nullptr ? m_pView->GetCurrentPageId() : 0;
    if (pSelection != nullptr && pSelection->GetCount() > 0) {
        sheet.SetSelectionExists(true);
        // A selection may lie on another spread than the view's current page, so its spread
        // decides the page.
        pageId = m_pDoc->GetDocModel().GetFirstPageIdForSpreadId(pSelection->GetSpreadIndex());
    }
    // Page ids count from 0 and the sheet from 1: id 4 becomes page 5, and a negative id falls
    // back to page 1.
    sheet.SetCurrentPage(pageId < 0 ? 1 : pageId + 1);
    sheet.SetPageCount(m_pDoc->GetPageCount());
    sheet.SetSeparations(m_pDoc->GetPrintInfo().GetSeparations());
}

bool CPrintCt::RunPrintSheet()
{
    if (m_pDoc == nullptr)
        return false;
    CPrintPropertySheet sheet(*m_pDoc, AfxGetMainWnd());
    PrepareSheet(sheet);
    const INT_PTR result = sheet.DoModal();
    if (result == IDOK) {
        CSelection* pSelection = GetSelection();
        // An empty selection is passed as null, just like a missing one.
        Print(sheet, pSelection != nullptr && pSelection->GetCount() > 0 ? pSelection : nullptr);
        return true;
    }
    if (result == CPrintPropertySheet::kSaveSettings) {
        std::unique_ptr<CVnDocPrintInfo> copy(m_pDoc->GetPrintInfo().Clone());
        sheet.StoreInPrintInfo(*copy);
        m_pDoc->GetPrintInfo() = *copy;
        sheet.MakeCurrentPrinter();
        if (CPreferences::Instance()->IsSaveOnExit())
            CVnDocPrintInfo::SetApplicationDefault(m_pDoc->GetPrintInfo());
        // True here as after printing, so the preview refreshes in both cases.
        return true;
    }
    return false;
}

void CPrintCt::OnFilePrint()
{
    if (m_pDoc == nullptr)
        return;
    if (!HavePrinter()) {
        AfxMessageBox(CResourceString(IDS_PRINT_NO_PRINTER).Get(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    RunPrintSheet();
}

void CPrintCt::OnPreviewPrint()
{
    if (m_pDoc == nullptr || !RunPrintSheet())
        return;
    // The preview rebuilds its sheets from the settings just used.
    CWaitCursor wait;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::PrintSettings);
    m_pDoc->CloseCmdGroup();
}
