// A reference-counted Win32 event, so that a waiter and an asynchronous
// completion can share one event and each let go of it in its own time.
#pragma once

#include <Kernel/RefCount.h>

#include <windows.h>

class CRefEvent : public Kernel::CRefCount
{
public:
    CRefEvent(bool manualReset, bool initiallySignalled);
    ~CRefEvent() override;
    CRefEvent(const CRefEvent&) = delete;
    CRefEvent& operator=(const CRefEvent&) = delete;

    HANDLE GetHandle() const { return m_event; }
    operator HANDLE() const { return m_event; }
    BOOL Set() { return ::SetEvent(m_event); }
    BOOL Reset() { return ::ResetEvent(m_event); }

private:
    HANDLE m_event { nullptr };
};
