// The bridge's one lock: a critical section made when the library is loaded
// and deleted when it is unloaded, and the three calls that only take it.
#include <QuarnQuickTime.h>
#include <windows.h>

namespace {
CRITICAL_SECTION g_section;

__attribute__((constructor)) void AttachProcess() { InitializeCriticalSection(&g_section); }
__attribute__((destructor)) void DetachProcess() { DeleteCriticalSection(&g_section); }

// Both identities of the platform: a procedure pointer is its procedure and
// addresses need no stripping.
void *Identity(void *p)
{
    CLockQuickTime lock;
    return p;
}
} // namespace

CLockQuickTime::CLockQuickTime() { EnterCriticalSection(&g_section); }
CLockQuickTime::~CLockQuickTime() { LeaveCriticalSection(&g_section); }

SoundConverterFillBufferDataUPP QQT_NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr proc)
{
    return reinterpret_cast<SoundConverterFillBufferDataUPP>(Identity(reinterpret_cast<void *>(proc)));
}

Ptr QQT_StripAddress(void *theAddress)
{
    return static_cast<Ptr>(Identity(theAddress));
}

void QQT_DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP)
{
    CLockQuickTime lock;
}
