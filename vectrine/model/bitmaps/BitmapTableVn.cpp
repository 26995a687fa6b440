#include "model/bitmaps/BitmapTableVn.h"

#include <objbase.h>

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

CSharedBitmap* CBitmapTableVn::AddPicture(QuarnGDI::CLtBitmap* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return nullptr;
    for (const auto& shared : m_bitmaps)
        if (shared->GetBitmap() != nullptr && *shared->GetBitmap() == *bitmap)
            return shared.Get();
    GUID guid {};
    wchar_t name[40] = {};
    if (FAILED(::CoCreateGuid(&guid)) || ::StringFromGUID2(guid, name, 40) == 0)
        return nullptr;
    auto* pShared = new CSharedBitmap(name, bitmap);
    pShared->AddRef();
    return Add(pShared);
}

void CBitmapTableVn::DropUnused()
{
    m_bitmaps.erase(std::remove_if(m_bitmaps.begin(), m_bitmaps.end(),
                                   [this](const Kernel::CPtr<CSharedBitmap>& bitmap) {
                                       return bitmap.Get() != m_default.Get() && bitmap->GetRefCount() <= 1;
                                   }),
                    m_bitmaps.end());
}

void CBitmapTableVn::RemoveAll()
{
    m_default.Reset();
    m_bitmaps.clear();
}
