// Publish as PDF: the settings confirmed in the publishing sheet, the file
// chosen, the document published (Retry while the file cannot be opened),
// and the result opened when the settings ask for it.
#pragma once

#include <afxwin.h>

class CVectrineDoc;

// pParent owns the sheet, the dialogs and the opened file's window; the
// current page is numbered from 1.
void PublishDocumentAsPdf(CVectrineDoc& doc, CWnd* pParent, int currentPage);
