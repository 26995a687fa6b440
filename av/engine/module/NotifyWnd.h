// The engine's hidden notification windows keep themselves in one process-wide
// list, entered and left under its lock, so that a message arriving for one can
// tell whether it still exists.
#pragma once

#include <afxmt.h>

#include <list>

namespace QuarnAV {

class CNotifyWnd
{
public:
    CNotifyWnd();
    virtual ~CNotifyWnd();
    CNotifyWnd(const CNotifyWnd&) = delete;
    CNotifyWnd& operator=(const CNotifyWnd&) = delete;

    // Whether the window is still alive, read under the list's lock.
    static bool IsListed(const CNotifyWnd* window);
    static size_t GetListedCount();

    static CCriticalSection m_csList;
    static std::list<CNotifyWnd*> m_NotifyWndList;
};

} // namespace QuarnAV
