// A printer as the program's page setup sees it, and the paper sizes of
// the printing system's paper codes.
#pragma once

#include "CommonForward.h"

#include <afx.h>
#include <atltypes.h>

class QCPrinter
{
public:
    QCPrinter(const CString& name, int paperCode) : m_strName(name), m_nPaperCode(paperCode) {}

    const CString& GetName() const { return m_strName; }
    int GetPaperCode() const { return m_nPaperCode; }
    void SetPaperCode(int paperCode) { m_nPaperCode = paperCode; }
    // The printer's paper in document units.
    CSize GetPaperSize() const { return GetPaperSizeFor(m_nPaperCode, 1000.0); }

    // The portrait size of a paper code in points times the factor; 0 x 0
    // for a code that names no paper.
    static CSize GetPaperSizeFor(int paperCode, double factor);

private:
    CString m_strName;
    int m_nPaperCode { 0 };
};
