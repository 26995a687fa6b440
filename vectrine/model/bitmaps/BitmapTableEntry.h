// One picture of the older bitmap table: the name, which is also the path
// the picture is loaded from, the number of references held to it by name,
// and the loaded bitmap.
#pragma once

#include <afx.h>

class LockedLTB;

class CBitmapTableEntry : public CObject
{
    DECLARE_SERIAL(CBitmapTableEntry)
public:
    CBitmapTableEntry() = default;
    explicit CBitmapTableEntry(LPCTSTR name) : m_name(name) {}
    ~CBitmapTableEntry() override;
    CBitmapTableEntry(const CBitmapTableEntry&) = delete;
    CBitmapTableEntry& operator=(const CBitmapTableEntry&) = delete;

    // The name, the count, then the bitmap's own form.
    void Serialize(CArchive& ar) override;
    // Count 0, the same name and flag, the bitmap shared.
    CBitmapTableEntry* Clone() const;

    const CString& GetName() const { return m_name; }
    LONG m_count { 0 };
    // Takes the caller's reference; the old bitmap is released.
    void SetBitmap(LockedLTB* bitmap);
    LockedLTB* GetBitmap() const { return m_bitmap; }

private:
    LockedLTB* m_bitmap { nullptr };  // one reference held
    CString m_name;
    LONG m_flag { 1 };
};
