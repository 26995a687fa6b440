/*
 * Describes papers from two sources: a fixed table of standard codes, with sizes in points, and
 * the list a printer reports through SetPapers. The static lookups use the table alone, and
 * GetPaperSizeGenuine prefers the printer's own size before falling back to it.
 */
#include "Common/Printer.h"

#include <cmath>

namespace {

struct Paper {
    int code;
    double width;  // points
    double height;
    const wchar_t* name;
};

// Points per millimetre, at 72 points and 25.4 mm to the inch, so 210 mm is about 595.28 points.
constexpr double kMm = 72.0 / 25.4;

// The paper codes of the printing system that name a fixed size.
constexpr Paper kPapers[] = {
    { 1, 612, 792, L"Letter" },
    { 2, 612, 792, L"Letter small" },
    { 3, 792, 1224, L"Tabloid" },
    { 4, 1224, 792, L"Ledger" },
    { 5, 612, 1008, L"Legal" },
    { 6, 396, 612, L"Statement" },
    { 7, 522, 756, L"Executive" },
    { 8, 297 * kMm, 420 * kMm, L"A3" },
    { 9, 210 * kMm, 297 * kMm, L"A4" },
    { 10, 210 * kMm, 297 * kMm, L"A4 small" },
    { 11, 148 * kMm, 210 * kMm, L"A5" },
    { 12, 250 * kMm, 354 * kMm, L"B4" },
    { 13, 182 * kMm, 257 * kMm, L"B5" },
    { 14, 612, 936, L"Folio" },
    { 15, 215 * kMm, 275 * kMm, L"Quarto" },
    { 16, 720, 1008, L"10x14" },
    { 17, 792, 1224, L"11x17" },
    { 18, 612, 792, L"Note" },
    { 19, 279, 639, L"Envelope #9" },
    { 20, 297, 684, L"Envelope #10" },
    { 27, 110 * kMm, 220 * kMm, L"Envelope DL" },
    { 28, 162 * kMm, 229 * kMm, L"Envelope C5" },
    { 34, 176 * kMm, 250 * kMm, L"Envelope B5" },
};

} // namespace

CString QCPrinter::GetPaperNameFor(int paperCode)
{
    for (const Paper& paper : kPapers)
        if (paper.code == paperCode)
            return paper.name;
    return CString();
}

void QCPrinter::SetPapers(std::vector<PrinterPaper> papers) { m_papers = std::move(papers); }

int QCPrinter::GetPaperNames(std::vector<CString>& names) const
{
    names.clear();
    for (const PrinterPaper& paper : m_papers)
        names.push_back(paper.name.Left(kPaperNameLength - 1));
    return static_cast<int>(names.size());
}

int QCPrinter::GetSupportedPapers(std::vector<int>& codes) const
{
    codes.clear();
    // Codes keep the order of m_papers, as the names from GetPaperNames do, so equal indexes mean
    // the same paper.
    for (const PrinterPaper& paper : m_papers)
        codes.push_back(paper.code);
    return static_cast<int>(codes.size());
}

CSize QCPrinter::GetPaperSizeGenuine(int paperCode) const
{
    for (const PrinterPaper& paper : m_papers)
        if (paper.code == paperCode)
            return paper.size;
    // The factor gives thousandths of a point. A code in neither list yields 0 by 0.
    return GetPaperSizeFor(paperCode, 1000.0);
}

CSize QCPrinter::GetPaperSizeFor(int paperCode, double factor)
{
    // Scaling comes before rounding, which keeps the fraction: A4 at factor 1000 gives 595276 by
    // 841890, while rounding first would give 595000 by 842000.
    for (const Paper& paper : kPapers)
        if (paper.code == paperCode)
            return CSize(static_cast<int>(std::lround(paper.width * factor)), static_cast<int>(std::lround(paper.height * factor)));
    return CSize(0, 0);
}
