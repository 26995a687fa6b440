// One use of a document file: its path and when it was used (UTC).
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <afx.h>

class CHistoryItem : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CHistoryItem)
public:
    CHistoryItem();
    CHistoryItem(const CString& path, const FILETIME& time);
    ~CHistoryItem() override;

    void Serialize(CArchive& ar) override;

    const CString& GetPathName() const { return m_strPath; }
    const FILETIME& GetTime() const { return m_time; }
    // The time as one 64-bit count of 100 ns units.
    ULONGLONG GetTicks() const;

protected:
    CString m_strPath;
    FILETIME m_time;
};

using CHistoryItemPtr = Kernel::CPtr<CHistoryItem>;
