// The process-wide table of shared bitmaps: one of each name, made on first
// use and gone at exit.
#pragma once

#include <Kernel/Ptr.h>

#include "model/bitmaps/SharedBitmap.h"

#include <vector>

class CBitmapTableVn
{
public:
    static CBitmapTableVn& Instance();

    // Keeps the bitmap unless one of its name is there already; the one
    // reference the caller hands in is released either way. Answers the bitmap of that name.
    CSharedBitmap* Add(CSharedBitmap* bitmap);
    CSharedBitmap* Find(LPCTSTR name) const;
    // The entry of that name, else the default picture.
    CSharedBitmap* GetByName(LPCTSTR name) const;
    // The entry equal to the bitmap (picture and alpha), which then keeps the
    // smaller file data of the two; else the bitmap itself, added under a
    // fresh GUID name. The caller's reference is its own either way.
    CSharedBitmap* AddShared(CSharedBitmap* bitmap);
    // The table's entry for a picture file (LoadFromFile's rules); null when
    // the path does not name a readable picture.
    CSharedBitmap* AddFile(LPCTSTR path);
    // Names the table makes: 38 characters, braces first and last, dashes at
    // 9, 14, 19 and 24.
    static bool IsGuidName(const CString& name);
    // The entry showing an equal picture, or a new one under a fresh GUID
    // name; null for no picture.
    CSharedBitmap* AddPicture(QuarnGDI::CLtBitmap* bitmap);
    int GetCount() const { return static_cast<int>(m_bitmaps.size()); }
    // In the order they were added; null outside the table.
    CSharedBitmap* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_bitmaps[static_cast<size_t>(index)].Get() : nullptr;
    }
    // The bitmap start-up made from the module's resources.
    CSharedBitmap* GetDefault() const { return m_default.Get(); }
    void SetDefault(CSharedBitmap* bitmap) { m_default = bitmap; }
    // Drops the bitmaps nobody but the table holds (the default stays).
    void DropUnused();
    void RemoveAll();

private:
    CBitmapTableVn() = default;
    std::vector<Kernel::CPtr<CSharedBitmap>> m_bitmaps;
    Kernel::CPtr<CSharedBitmap> m_default;
};
