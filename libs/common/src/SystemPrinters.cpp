/*
 * Keeps one process-wide current printer as its own copy, or none for null.
 */
#include "Common/SystemPrinters.h"

QCSystemPrinters& QCSystemPrinters::Instance()
{
    static QCSystemPrinters printers;
    return printers;
}

void QCSystemPrinters::SetCurPrinter(const QCPrinter* printer)
{
    m_pCurrent = printer ? std::make_unique<QCPrinter>(*printer) : nullptr;
}
