/*
 * Keeps the installed opener in an atomic pointer, so threads may set and read it concurrently.
 */
#include "model/document/ImportedFiles.h"

#include <atomic>

namespace {
std::atomic<const ImportedFileOpener*> s_pdfOpener { nullptr };
}

const ImportedFileOpener* GetPdfFileOpener()
{
    return s_pdfOpener.load();
}

void SetPdfFileOpener(const ImportedFileOpener* pOpener)
{
    s_pdfOpener.store(pOpener);
}
