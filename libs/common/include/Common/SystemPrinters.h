// The printers the program prints to. The page setup chooses the current
// one; until it does there is none, and callers use their own defaults.
#pragma once

#include "Common/Printer.h"

#include <memory>

class QCSystemPrinters
{
public:
    static QCSystemPrinters& Instance();

    // Null when no printer is chosen.
    QCPrinter* GetCurPrinter() const { return m_pCurrent.get(); }
    void SetCurPrinter(const QCPrinter* printer);

private:
    QCSystemPrinters() = default;
    std::unique_ptr<QCPrinter> m_pCurrent;
};
