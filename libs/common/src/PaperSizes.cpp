/*
 * Holds the list of page sizes on offer, in thousandths of a point, and matches given dimensions
 * to it. LoadDefaults fills the list from the printer's paper table and must run before Create can
 * recognise a default paper.
 */
#include "Common/PaperSizes.h"

#include "Common/Printer.h"

#include <cstdlib>

namespace {

// The sizes offered for pages, in the order a matching size is looked for.
constexpr int kDefaultCodes[] = { 1, 5, 3, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 27, 28, 34 };

bool Near(int a, int b)
{
    return std::abs(static_cast<long long>(a) - b) <= QCPaperSizes::kTolerance;
}

} // namespace

void QCPaperSizes::LoadDefaults()
{
    m_sizes.clear();
    for (int code : kDefaultCodes)
        m_sizes.emplace_back(code, QCPrinter::GetPaperSizeFor(code, 1000.0), QCPrinter::GetPaperNameFor(code));
}

int QCPaperSizes::FindName(const CString& name) const
{
    for (size_t i = 0; i < m_sizes.size(); ++i)
        if (m_sizes[i].GetName() == name)
            return static_cast<int>(i);
    return -1;
}

QCPaperSize QCPaperSizes::Create(int width, int height) const
{
    for (const QCPaperSize& paper : m_sizes) {
        const CSize size = paper.AsCSize();
        if (Near(size.cx, width) && Near(size.cy, height))
            return paper;
        // A turned sheet keeps its paper code but swaps its sides: 792000 by 612000 comes back as
        // Letter, code 1, in landscape.
        if (Near(size.cy, width) && Near(size.cx, height))
            return QCPaperSize(paper.GetPaperCode(), CSize(size.cy, size.cx));
    }
    return QCPaperSize(QCPaperSize::DMPAPER_USER_CODE, CSize(width, height));
}
