/*
 * Keeps bitmaps under names compared without regard to case, the first one added under a name
 * staying. Add takes over one reference from the caller and returns the listed bitmap, which may
 * be another object, so callers must go on with the result.
 */
#include "tables/BitmapTableVn.h"

#include <algorithm>

CBitmapTableVn& CBitmapTableVn::Instance()
{
    static CBitmapTableVn table;
    return table;
}

CSharedBitmap* CBitmapTableVn::Add(CSharedBitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    CSharedBitmap* kept = Find(bitmap->GetName());
    if (!kept) {
        m_bitmaps.emplace_back(bitmap);
        kept = bitmap;
    }
    bitmap->Release();
    return kept;
}

CSharedBitmap* CBitmapTableVn::Find(LPCTSTR name) const
{
    for (const auto& bitmap : m_bitmaps)
        if (bitmap->GetName().CompareNoCase(name ? name : L"") == 0)
            return bitmap.Get();
    return nullptr;
}

void CBitmapTableVn::DropUnused()
{
    m_bitmaps.erase(std::remove_if(m_bitmaps.begin(), m_bitmaps.end(),
                                   [this](const Kernel::CPtr<CSharedBitmap>& bitmap) {
                                       // A count of one is the table's own reference.
                                       return bitmap.Get() != m_default.Get() && bitmap->GetRefCount() <= 1;
                                   }),
                    m_bitmaps.end());
}

void CBitmapTableVn::RemoveAll()
{
    m_default.Reset();
    m_bitmaps.clear();
}
