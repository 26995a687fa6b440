/*
 * Takes the user from the settings sheet through the file dialog to the finished PDF. One settings
 * object runs through it all: loaded, edited by the sheet, saved, given the chosen path and then
 * read by the publisher. Leaving either dialog ends the command before anything is published.
 */
#include "importexport/pdf/PublishPdfCommand.h"

#include "importexport/pdf/PublishPdf.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <QuarnUiGdi/PublishPDFSettings.h>
#include <QuarnUiGdi/PublishPdfPropertySheet.h>

#include <afxdlgs.h>
#include <shellapi.h>

void PublishDocumentAsPdf(CVectrineDoc& doc, CWnd* pParent, int currentPage)
{
    QuarnUiGdi::PublishPDFSettings settings(L"PDF Settings");
    settings.LoadSettings();
    settings.SetDocumentPages(doc.GetDocModel().GetPageCount(), currentPage);
    QuarnUiGdi::PublishPdfPropertySheet sheet(settings, pParent, 0, 3);
    if (sheet.DoModal() != IDOK)
        return;
    // Saved before the file is chosen, so the confirmed settings are kept even if the file dialog
    // is cancelled.
    settings.SaveSettings();

    CString name = doc.GetPathName();
    if (!name.IsEmpty()) {
        // Only a dot after the last separator starts an extension: "C:\a.b\plan" has its dot at 4
        // and its slash at 6, so it becomes "C:\a.b\plan.pdf" with the folder left whole.
        const int dot = name.ReverseFind(L'.');
        const int slash = std::max(name.ReverseFind(L'/'), name.ReverseFind(L'\\'));
        if (dot > slash)
            name = name.Left(dot);
        name += L".pdf";
    }
    CFileDialog dialog(FALSE, L"pdf", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"PDF files (*.pdf)|*.pdf||",
                       pParent);
    dialog.m_ofn.lpstrTitle = L"Publish to PDF";
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    settings.m_strPath = path;
    settings.SaveSettings();

    // Each try has a publisher of its own, whose destructor releases the library object before the
    // next one is made.
    for (;;) {
        CPublishPdf publisher(doc, settings);
        if (publisher.BeginDocument(path)) {
            publisher.PublishPages();
            // Closing can still raise an error, so the file is finished before HasFailed is asked
            // and before another program opens it.
            publisher.Shutdown();
            if (!publisher.HasFailed() && settings.m_bOpenAfter)
                ::ShellExecuteW(pParent ? pParent->GetSafeHwnd() : nullptr, L"open", path, nullptr, nullptr,
                                SW_SHOWNORMAL);
            return;
        }
        // An error already shown ends the command.
        if (publisher.HasFailed())
            return;
        CString message;
        message.Format(L"Failed to open %s\nThe file may be open in another application - if so please close that "
                       L"application and press Retry.",
                       static_cast<LPCWSTR>(path));
        if (AfxMessageBox(message, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return;
    }
}
