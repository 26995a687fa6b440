/*
 * Holds the list of known fonts and a fixed table of point sizes. SetFonts sorts the records by
 * face name without regard to case and merges duplicates, and FindFont depends on that order.
 * Pointers from GetFont and FindFont lead into the list, so they must not be kept across another
 * SetFonts.
 */
#include "Common/FontManager.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kPointSizes[] = { 60, 70, 80, 90, 100, 110, 120, 140, 160, 180, 200, 220, 240, 260, 280, 360, 480, 720 };

}  // namespace

QCFontManager& QCFontManager::Instance()
{
    static QCFontManager manager;
    return manager;
}

int QCFontManager::GetNumPtSizes() const { return static_cast<int>(std::size(kPointSizes)); }

int QCFontManager::GetPtSize(int index) const
{
    // An index outside the table gives 0.
    return index >= 0 && index < GetNumPtSizes() ? kPointSizes[index] : 0;
}

void QCFontManager::SetFonts(std::vector<QCFontRecord> fonts)
{
    std::sort(fonts.begin(), fonts.end(),
              [](const QCFontRecord& a, const QCFontRecord& b) { return a.faceName.CompareNoCase(b.faceName) < 0; });
    // A face met twice keeps one record with the styles of both.
    std::vector<QCFontRecord> merged;
    // Sorting has put equal faces side by side, so comparing with the last kept record is enough:
    // "Arial" and "ARIAL" become one. The sort is not stable, so which spelling survives is not
    // fixed.
    for (QCFontRecord& font : fonts) {
        if (!merged.empty() && merged.back().faceName.CompareNoCase(font.faceName) == 0)
            merged.back().styles |= font.styles;
        else
            merged.push_back(std::move(font));
    }
    m_fonts = std::move(merged);
}

// Any set other than the current one counts as empty.
int QCFontManager::GetNumFonts(int set) const { return set == CURRENT_SET ? static_cast<int>(m_fonts.size()) : 0; }

const QCFontRecord* QCFontManager::GetFont(int index, int set) const
{
    return set == CURRENT_SET && index >= 0 && index < GetNumFonts() ? &m_fonts[static_cast<size_t>(index)] : nullptr;
}

const QCFontRecord* QCFontManager::FindFont(LPCTSTR faceName) const
{
    if (faceName == nullptr)
        return nullptr;
    const CString wanted(faceName);
    // The comparison must match the one used for sorting, or the binary search would miss entries.
    const auto found = std::lower_bound(m_fonts.begin(), m_fonts.end(), wanted,
                                        [](const QCFontRecord& a, const CString& b) { return a.faceName.CompareNoCase(b) < 0; });
    // The search stops at the first face not below the wanted one: looking for "B" among "A" and
    // "C" lands on "C", so equality is checked.
    return found != m_fonts.end() && found->faceName.CompareNoCase(wanted) == 0 ? &*found : nullptr;
}
