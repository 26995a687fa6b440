/*
 * Holds references to shared bitmaps and answers with plain pointers, on which callers hold no
 * reference. Add merges by name, AddShared by equal content and AddPicture by equal picture; the
 * last two make a GUID name when nothing matches. AddFile loads and then goes through AddShared.
 * DropUnused relies on reference counts, so a caller that keeps an answer past it must hold a
 * reference.
 */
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
        // The table's pointer takes its own reference before the caller's is released below, so a
        // kept bitmap survives. A bitmap whose name is taken may be destroyed there, so callers
        // must go on with the answer.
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

CSharedBitmap* CBitmapTableVn::GetByName(LPCTSTR name) const
{
    CSharedBitmap* found = Find(name);
    return found ? found : GetDefault();
}

bool CBitmapTableVn::IsGuidName(const CString& name)
{
    // 38 is 32 digits, 4 dashes and 2 braces. The characters between the dashes are not tested for
    // being hexadecimal.
    if (name.GetLength() != 38 || name[0] != L'{' || name[37] != L'}')
        return false;
    for (int i = 1; i < 37; ++i) {
        const wchar_t c = name[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != L'-' : c == L'-')
            return false;
    }
    return true;
}

namespace {

CString NewGuidName()
{
    GUID guid {};
    wchar_t name[40] = {};
    if (FAILED(::CoCreateGuid(&guid)) || ::StringFromGUID2(guid, name, 40) == 0)
        return CString();
    return CString(name);
}

} // namespace

CSharedBitmap* CBitmapTableVn::AddShared(CSharedBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->GetBitmap() == nullptr || !bitmap->GetBitmap()->IsValid())
        return nullptr;
    // Equal entries are looked for first, so a bitmap already in the table can still be answered
    // with another entry.
    for (const auto& shared : m_bitmaps)
        if (shared.Get() != bitmap && shared->IsEqual(*bitmap)) {
            shared->TakeSmallerData(*bitmap);
            return shared.Get();
        }
    for (const auto& shared : m_bitmaps)
        if (shared.Get() == bitmap)
            return bitmap;
    const CString name = NewGuidName();
    if (name.IsEmpty())
        return nullptr;
    bitmap->m_name = name;
    m_bitmaps.emplace_back(bitmap);
    return bitmap;
}

CSharedBitmap* CBitmapTableVn::AddFile(LPCTSTR path)
{
    Kernel::CPtr<CSharedBitmap> loaded = new CSharedBitmap;
    if (!loaded->LoadFromFile(path))
        return nullptr;
    return AddShared(loaded.Get());
}

CSharedBitmap* CBitmapTableVn::AddPicture(QuarnGDI::CLtBitmap* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return nullptr;
    for (const auto& shared : m_bitmaps)
        if (shared->GetBitmap() != nullptr && *shared->GetBitmap() == *bitmap)
            return shared.Get();
    const CString name = NewGuidName();
    if (name.IsEmpty())
        return nullptr;
    auto* pShared = new CSharedBitmap(name, bitmap);
    // Add releases one reference, so one is made for it here.
    pShared->AddRef();
    return Add(pShared);
}

void CBitmapTableVn::DropUnused()
{
    m_bitmaps.erase(std::remove_if(m_bitmaps.begin(), m_bitmaps.end(),
                                   [this](const Kernel::CPtr<CSharedBitmap>& bitmap) {
                                       // A count of 1 is the table's own reference. Erasing moves
                                       // later bitmaps down, so indexes for GetAt change.
                                       return bitmap.Get() != m_default.Get() && bitmap->GetRefCount() <= 1;
                                   }),
                    m_bitmaps.end());
}

void CBitmapTableVn::RemoveAll()
{
    m_default.Reset();
    m_bitmaps.clear();
}
