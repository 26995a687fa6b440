// The process's open file mappings by path (matched with case), each counted by
// the readers that hold it; the last to let go closes the file.
#pragma once

#include <afx.h>
#include <afxmt.h>

#include <map>
#include <memory>

namespace QuarnAV {

class CFileMapping;

class CFileMappingCache
{
public:
    static CFileMappingCache& Instance();

    // Null when the file cannot be opened and mapped.
    CFileMapping* Acquire(LPCWSTR path);
    void Release(CFileMapping* mapping);
    size_t GetMappingCount() const;

private:
    struct Entry {
        LONG references;
        std::unique_ptr<CFileMapping> mapping;
    };

    std::map<CString, Entry> m_mappings;
    mutable CCriticalSection m_lock;
};

} // namespace QuarnAV
