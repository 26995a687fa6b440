// The older object model's process-wide table of pictures named by path.
// References by name (CRefBitmap) count the entries; an entry goes when its
// last reference does, and its slot stays empty so indexes keep.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CBitmapTableEntry;
class LockedLTB;
namespace Kernel {
class CBaseBitmap;
}

class CBitmapTable : public CObject
{
    DECLARE_SERIAL(CBitmapTable)
public:
    CBitmapTable() = default;
    ~CBitmapTable() override;
    CBitmapTable(const CBitmapTable&) = delete;
    CBitmapTable& operator=(const CBitmapTable&) = delete;

    static CBitmapTable& Instance();

    void Serialize(CArchive& ar) override;
    virtual void Assign(const CBitmapTable& other);

    // Index of the first entry of exactly that name, else -1.
    int Find(LPCTSTR name) const;
    void AddRef(LPCTSTR name);
    // Nothing for the empty name; the invalid-argument exception for a name
    // without an entry.
    void Release(LPCTSTR name);
    // Loads the entry's picture from the file its name gives, once.
    bool Load(LPCTSTR name);
    void Unload(LPCTSTR name);
    // The named entry's bitmap, else the first entry's (null when it has
    // none); the invalid-argument exception when the table is empty.
    Kernel::CBaseBitmap* GetBitmap(LPCTSTR name) const;
    // Gives the named entry a bitmap made elsewhere (takes the caller's
    // reference); false when there is no such entry.
    bool SetBitmap(LPCTSTR name, LockedLTB* bitmap);
    // Deletes every entry and leaves 10 empty slots.
    void RemoveAll();
    int GetSize() const { return int(m_entries.GetSize()); }
    const CBitmapTableEntry* GetEntry(int index) const;

private:
    CBitmapTableEntry* EntryOf(LPCTSTR name) const;
    CObArray m_entries;  // owned CBitmapTableEntry, slots may be null
};
