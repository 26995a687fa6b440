// The standard paper sizes, in document units, and the matching of a
// measured size to one of them (older files kept sizes in coarser units).
#pragma once

#include "Common/PaperSize.h"

#include <vector>

class QCPaperSizes
{
public:
    // How far each side may lie from a standard size and still match it:
    // half a millimetre.
    static constexpr int kTolerance = 1417;

    // The program's default papers, with their names.
    void LoadDefaults();
    void Clear() { m_sizes.clear(); }
    void Add(const QCPaperSize& paper) { m_sizes.push_back(paper); }
    // The position of the paper of exactly that name, or -1.
    int FindName(const CString& name) const;
    int GetCount() const { return static_cast<int>(m_sizes.size()); }
    const QCPaperSize& GetAt(int index) const { return m_sizes[index]; }

    // The standard paper whose sides match width and height (either way
    // round, keeping the orientation asked for), else a custom size of
    // exactly width x height.
    QCPaperSize Create(int width, int height) const;

private:
    std::vector<QCPaperSize> m_sizes;
};
