// A printer as the program's page setup sees it, and the paper sizes of
// the printing system's paper codes.
#pragma once

#include "CommonForward.h"

#include <afx.h>
#include <atltypes.h>

#include <vector>

// A paper a printer offers: its name, its code and its size in document
// units (72000 to the inch).
struct PrinterPaper {
    CString name;
    int code { 0 };
    CSize size;
};

class QCPrinter
{
public:
    QCPrinter(const CString& name, int paperCode) : m_strName(name), m_nPaperCode(paperCode) {}

    const CString& GetName() const { return m_strName; }
    int GetPaperCode() const { return m_nPaperCode; }
    void SetPaperCode(int paperCode) { m_nPaperCode = paperCode; }
    // The printer's paper in document units.
    CSize GetPaperSize() const { return GetPaperSizeFor(m_nPaperCode, 1000.0); }

    // The papers the printer offers, in its order (none until the printing
    // system tells them).
    void SetPapers(std::vector<PrinterPaper> papers);
    // The papers' names, each at most 63 characters as the printing system
    // gives them, and their codes, in the same order; the counts.
    int GetPaperNames(std::vector<CString>& names) const;
    int GetSupportedPapers(std::vector<int>& codes) const;
    // The size of the printer's paper of that code in document units; the
    // standard size for a code the printer does not list.
    CSize GetPaperSizeGenuine(int paperCode) const;

    // The portrait size of a paper code in points times the factor; 0 x 0
    // for a code that names no paper.
    static CSize GetPaperSizeFor(int paperCode, double factor);
    // The printing system's name of a paper code ("A4"); empty for a code
    // that names no paper.
    static CString GetPaperNameFor(int paperCode);

    static constexpr int kPaperNameLength = 64;

private:
    CString m_strName;
    int m_nPaperCode { 0 };
    std::vector<PrinterPaper> m_papers;
};
