// A lock held across the test processes of this user for as long as the
// object lives: tests that wait on, or run threads that wait on, one of the
// user's named events take it, so that one test's waiter never takes another
// test's signal.
#pragma once

#include <windows.h>

#include <string>

namespace TestSupport {

class CrossProcessLock
{
public:
    explicit CrossProcessLock(const std::wstring& name)
        : m_mutex(::CreateMutexW(nullptr, FALSE, (L"VnTest.Lock." + name).c_str()))
    {
        if (m_mutex)
            ::WaitForSingleObject(m_mutex, INFINITE);
    }
    ~CrossProcessLock()
    {
        if (m_mutex) {
            ::ReleaseMutex(m_mutex);
            ::CloseHandle(m_mutex);
        }
    }
    CrossProcessLock(const CrossProcessLock&) = delete;
    CrossProcessLock& operator=(const CrossProcessLock&) = delete;

private:
    HANDLE m_mutex;
};

// The lock of the tests around the MPEG index cache's user-wide event.
inline const wchar_t* const kMpegCacheEventLock = L"MpegCacheEvent";

} // namespace TestSupport
