/*
 * Works out a bitmap's size in document units, either from its pixels and a resolution or from its
 * physical size in inches. Both ways drop the fraction and pass one range check before the
 * caller's size is written, so a failed call leaves it untouched.
 */
#include "model/pictures/BitmapSize.h"

#include <Common/Unit.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>

#include <climits>
#include <cmath>

namespace {

constexpr long long kDocUnitsPerInch = 72000;

bool FitsCoordinates(double value)
{
    return std::isfinite(value) && value >= INT_MIN && value <= INT_MAX;
}

} // namespace

bool GetBitmapResourceSize(const QuarnGDI::DocResource* pResource, bool usePixels, CSize& size, int resolution)
{
    // A null resource casts to null, so it ends in the same false as one of another class.
    const auto* pBitmapResource = dynamic_cast<const QuarnGDI::BitmapResource*>(pResource);
    const QuarnGDI::CLtBitmap* pBitmap = pBitmapResource ? pBitmapResource->GetBitmap() : nullptr;
    if (!pBitmap)
        return false;
    double cx, cy;
    if (usePixels) {
        const long long xResolution = resolution >= 1 ? resolution : pBitmapResource->GetSafeXResolution();
        const long long yResolution = resolution >= 1 ? resolution : pBitmapResource->GetSafeYResolution();
        // 100 pixels at 96 dots per inch give 7200000 / 96 = 75000. The constant makes the product
        // 64 bits wide: 40000 pixels already reach 2880000000, too much for an int.
        cx = static_cast<double>(pBitmap->Width() * kDocUnitsPerInch / xResolution);
        cy = static_cast<double>(pBitmap->Height() * kDocUnitsPerInch / yResolution);
    } else {
        cx = std::trunc(QCUnit(pBitmapResource->GetPhysicalWidth(), QCUnit::Inches).GetValue(QCUnit::DocUnits));
        cy = std::trunc(QCUnit(pBitmapResource->GetPhysicalHeight(), QCUnit::Inches).GetValue(QCUnit::DocUnits));
    }
    if (!FitsCoordinates(cx) || !FitsCoordinates(cy))
        return false;
    size = CSize(static_cast<int>(cx), static_cast<int>(cy));
    return true;
}

bool GetBitmapSize(const QuarnGDI::DocResource* pResource, bool usePixels, CSize& size)
{
    if (!pResource || !pResource->IsKindOf(QuarnGDI::BitmapResource::GetThisClass()))
        return false;
    return GetBitmapResourceSize(pResource, usePixels, size, 0);
}
