// The shot detector: one per process, made idle when the library loads. It
// reads media through a request service of its own, whose sample memory comes
// from the global allocator; it keeps only that allocator's address, which
// stays valid for the life of the process.
#pragma once

#include <windows.h>

namespace QuarnAV {

class CMemAllocator;
class CMine;

class CShotDetector
{
public:
    CShotDetector();
    ~CShotDetector();
    CShotDetector(const CShotDetector&) = delete;
    CShotDetector& operator=(const CShotDetector&) = delete;

    HANDLE GetEvent() const { return m_event; }
    CMine* GetMine() const { return m_mine; }
    CMemAllocator* GetAllocator() const { return m_allocator; }

    static CShotDetector s_Instance;

private:
    CMemAllocator* m_allocator;
    HANDLE m_event;
    // Kept for the life of the process: at unload the readers' tables it would
    // empty on the way out may already be gone.
    CMine* m_mine;
};

} // namespace QuarnAV
