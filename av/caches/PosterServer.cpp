/*
 * Keeps one thread that does nothing but block on its abort event: Start launches it, Exit signals
 * it without waiting, and the destructor signals it and waits.
 */
#include "caches/PosterServer.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CPosterServer::CPosterServer(CRenderEngine* engine) : m_engine(engine) {}

CPosterServer::~CPosterServer()
{
    m_thread.Abort();
    m_thread.WaitUntilFinished(INFINITE);
}

bool CPosterServer::Start()
{
    return m_thread.Start() != FALSE;
}

void CPosterServer::Exit()
{
    CLockNow lock(&m_lock);
    m_thread.Abort();
}

void CPosterServer::CThread::Go()
{
    ::WaitForSingleObject(GetAbortEvent(), INFINITE);
}

} // namespace QuarnAV
