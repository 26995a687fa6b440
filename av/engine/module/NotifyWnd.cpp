#include "engine/module/NotifyWnd.h"

#include "engine/module/LockNow.h"

#include <algorithm>

namespace QuarnAV {

CCriticalSection CNotifyWnd::m_csList;
std::list<CNotifyWnd*> CNotifyWnd::m_NotifyWndList;

CNotifyWnd::CNotifyWnd()
{
    CLockNow lock(&m_csList);
    m_NotifyWndList.push_back(this);
}

CNotifyWnd::~CNotifyWnd()
{
    CLockNow lock(&m_csList);
    m_NotifyWndList.remove(this);
}

bool CNotifyWnd::IsListed(const CNotifyWnd* window)
{
    CLockNow lock(&m_csList);
    return std::find(m_NotifyWndList.begin(), m_NotifyWndList.end(), window) != m_NotifyWndList.end();
}

size_t CNotifyWnd::GetListedCount()
{
    CLockNow lock(&m_csList);
    return m_NotifyWndList.size();
}

} // namespace QuarnAV
