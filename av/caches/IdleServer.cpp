/*
 * Runs a thread that by default just waits for its abort event. Exit only signals it; the
 * destructor also waits, because the thread works through a bare pointer to this object.
 */
#include "caches/IdleServer.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CIdleServer::CIdleServer(IEngineServices* engine) : m_engine(engine) {}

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

void CIdleServer::Serve(HANDLE abort)
{
    ::WaitForSingleObject(abort, INFINITE);
}

void CIdleServer::CThread::Go()
{
    m_server->Serve(GetAbortEvent());
}

} // namespace QuarnAV
