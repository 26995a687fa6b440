/*
 * Keeps pictures in an array that is searched from the front by exact name, so lookups are linear
 * scans. AddRef must come first for a name: Load, Unload and SetBitmap work on an entry that
 * exists and make none. Load then fills the entry from disk, GetBitmap answers what is there
 * without loading, and Release lowers the count that AddRef raised. Slots can be null after a
 * release, a clear or a read, so code that walks the array has to test them.
 */
#include "model/bitmaps/BitmapTable.h"

#include "Vectrine/DocFileRes.h"
#include "model/bitmaps/BitmapTableEntry.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/file/LoadReport.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CBitmapTable, CObject, 1)

CBitmapTable::~CBitmapTable()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
}

CBitmapTable& CBitmapTable::Instance()
{
    static CBitmapTable table;
    return table;
}

CBitmapTableEntry* CBitmapTable::EntryOf(LPCTSTR name) const
{
    const int index = Find(name);
    return index < 0 ? nullptr : static_cast<CBitmapTableEntry*>(m_entries[index]);
}

const CBitmapTableEntry* CBitmapTable::GetEntry(int index) const
{
    return static_cast<const CBitmapTableEntry*>(m_entries[index]);
}

int CBitmapTable::Find(LPCTSTR name) const
{
    // A null name is searched as the empty one. The comparison minds case, so "A.bmp" and "a.bmp"
    // are two entries.
    const CString wanted(name ? name : _T(""));
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        const auto* entry = static_cast<const CBitmapTableEntry*>(m_entries[i]);
        if (entry && entry->GetName() == wanted)
            return int(i);
    }
    return -1;
}

void CBitmapTable::AddRef(LPCTSTR name)
{
    if (CBitmapTableEntry* entry = EntryOf(name)) {
        ++entry->m_count;
        return;
    }
    auto* entry = new CBitmapTableEntry(name ? name : _T(""));
    entry->m_count = 1;
    m_entries.Add(entry);
}

void CBitmapTable::Release(LPCTSTR name)
{
    if (!name || !*name)
        return;
    const int index = Find(name);
    if (index < 0)
        AfxThrowInvalidArgException();
    auto* entry = static_cast<CBitmapTableEntry*>(m_entries[index]);
    if (--entry->m_count <= 0) {
        delete entry;
        m_entries[index] = nullptr;
    }
}

bool CBitmapTable::Load(LPCTSTR name)
{
    CBitmapTableEntry* entry = EntryOf(name);
    if (!entry)
        return false;
    if (entry->GetBitmap())
        return true;
    if (entry->GetName().IsEmpty())
        return false;
    LockedLTB* bitmap = new LockedLTB;
    // This reference is dropped on failure below, or passes to the entry through SetBitmap on
    // success.
    bitmap->AddRef();
    // The name comes from a document: anything but a picture file (a folder,
    // a device, a file too large) leaves the default picture in its place,
    // and the document's load report says so.
    if (!bitmap->LoadFile(CStringW(entry->GetName()))) {
        bitmap->Release();
        CLoadReport::Note(IDS_LOAD_FILL_PICTURE);
        return false;
    }
    entry->SetBitmap(bitmap);
    return true;
}

void CBitmapTable::Unload(LPCTSTR name)
{
    if (CBitmapTableEntry* entry = EntryOf(name))
        entry->SetBitmap(nullptr);
}

bool CBitmapTable::SetBitmap(LPCTSTR name, LockedLTB* bitmap)
{
    CBitmapTableEntry* entry = EntryOf(name);
    if (!entry) {
        // The caller's reference is used up even on failure, so the caller must not release it
        // again.
        if (bitmap)
            bitmap->Release();
        return false;
    }
    entry->SetBitmap(bitmap);
    return true;
}

Kernel::CBaseBitmap* CBitmapTable::GetBitmap(LPCTSTR name) const
{
    if (m_entries.GetSize() == 0)
        AfxThrowInvalidArgException();
    if (const CBitmapTableEntry* entry = EntryOf(name); entry && entry->GetBitmap())
        return entry->GetBitmap();
    // A named entry whose picture is not loaded also ends up here. Slot 0 is null after its entry
    // was released or after RemoveAll, and the answer is then null.
    const auto* first = static_cast<const CBitmapTableEntry*>(m_entries[0]);
    return first ? first->GetBitmap() : nullptr;
}

void CBitmapTable::RemoveAll()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
    m_entries.SetSize(10);
}

void CBitmapTable::Assign(const CBitmapTable& other)
{
    if (&other == this)
        return;
    RemoveAll();
    // RemoveAll left ten slots; the size is set to the source's so that an index means the same
    // entry in both tables.
    m_entries.SetSize(other.m_entries.GetSize());
    for (INT_PTR i = 0; i < other.m_entries.GetSize(); ++i) {
        const auto* entry = static_cast<const CBitmapTableEntry*>(other.m_entries[i]);
        m_entries[i] = entry ? entry->Clone() : nullptr;
    }
}

void CBitmapTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_entries.Serialize(ar);
        return;
    }
    // The member RemoveAll leaves ten null slots; the array's own call drops them, so the first
    // entry read lands in slot 0.
    RemoveAll(), m_entries.RemoveAll();
    // The framework's array form, each entry read as an entry: an object of
    // another class is refused before it is made, and one the data names
    // again is kept once, by its first slot (what another reader holds is
    // never taken).
    const DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* pEntry = ar.ReadObject(RUNTIME_CLASS(CBitmapTableEntry));
        bool held = false;
        // Data naming A, B, A gives the slots A, B, null: the pointer is stored once so that it is
        // deleted once, and later entries keep their index.
        for (INT_PTR k = 0; k < m_entries.GetSize() && !held; ++k)
            held = m_entries[k] == pEntry;
        if (pEntry != nullptr && !held && !ar.IsUnsharedRead(pEntry)) {
            // Named before this table: another reader's.
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        }
        m_entries.Add(held ? nullptr : pEntry);
    }
}
