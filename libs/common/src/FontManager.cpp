#include "Common/FontManager.h"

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
    return index >= 0 && index < GetNumPtSizes() ? kPointSizes[index] : 0;
}
