#include "caches/IdleServer.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CIdleServer::CIdleServer(CRenderEngine* engine) : m_engine(engine) {}

CIdleServer::~CIdleServer()
{
    m_thread.Abort();
    m_thread.WaitUntilFinished(INFINITE);
}

bool CIdleServer::Start()
{
    return m_thread.Start() != FALSE;
}

void CIdleServer::Exit()
{
    CLockNow lock(&m_lock);
    m_thread.Abort();
}

void CIdleServer::CThread::Go()
{
    ::WaitForSingleObject(GetAbortEvent(), INFINITE);
}

} // namespace QuarnAV
