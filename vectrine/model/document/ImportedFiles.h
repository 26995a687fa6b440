// Files of other programs that open as new drawings (PDF). Their importers
// live above the model; the import folder installs them here when the
// program's library loads.
#pragma once

#include <afxwin.h>

class CVectrineDoc;

struct ImportedFileOpener
{
    // Whether the file is of the opener's kind.
    bool (*recognise)(LPCTSTR lpszPathName);
    // Imports the file into the document; FALSE (after telling the user)
    // when nothing could be imported.
    BOOL (*open)(CVectrineDoc& doc, LPCTSTR lpszPathName);
};

// The opener of PDF files; null until one is installed.
const ImportedFileOpener* GetPdfFileOpener();
void SetPdfFileOpener(const ImportedFileOpener* pOpener);
