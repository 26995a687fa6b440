// The framework's OLE start-up, application locks and error checks.
#include <afxole.h>
#include <atomic>

namespace {
// Locks minus unlocks; atomic, so any thread may change it.
std::atomic<LONG> g_nAppLocks { 0 };
}

// RPC_E_CHANGED_MODE means COM already runs on this thread with another concurrency model; that
// counts as started.
BOOL AFXAPI AfxOleInit()
{
    HRESULT hr = OleInitialize(nullptr);
    return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

// With bJustRevoke set, OLE stays up and nothing is done.
void AFXAPI AfxOleTerm(BOOL bJustRevoke)
{
    if (!bJustRevoke) OleUninitialize();
}

void AFXAPI AfxOleLockApp() { ++g_nAppLocks; }
void AFXAPI AfxOleUnlockApp() { --g_nAppLocks; }
// True only at exactly zero, so each AfxOleLockApp needs its own AfxOleUnlockApp.
BOOL AFXAPI AfxOleCanExitApp() { return g_nAppLocks.load() == 0; }

// Returns for any success code, S_FALSE included, and throws for every failure: the two
// out-of-memory codes as a memory exception, the rest as an OLE exception carrying sc.
void AFXAPI AfxCheckError(SCODE sc)
{
    if (SUCCEEDED(sc)) return;
    if (sc == E_OUTOFMEMORY || sc == STG_E_INSUFFICIENTMEMORY) AfxThrowMemoryException();
    AfxThrowOleException(sc);
}

// Only S_OK maps to none; another success code such as S_FALSE ends in genericException, so test
// for success first.
int AFXAPI AfxOleStorageErrorToFileCause(SCODE sc)
{
    switch (sc) {
    case S_OK: return CFileException::none;
    case STG_E_FILENOTFOUND: return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND: case STG_E_INVALIDNAME: return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES: return CFileException::tooManyOpenFiles;
    case STG_E_ACCESSDENIED: case STG_E_INVALIDFLAG: case STG_E_DISKISWRITEPROTECTED: return CFileException::accessDenied;
    case STG_E_INVALIDHANDLE: case STG_E_REVERTED: case STG_E_DOCFILECORRUPT: case STG_E_INVALIDHEADER: return CFileException::invalidFile;
    case STG_E_SHAREVIOLATION: return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION: return CFileException::lockViolation;
    case STG_E_MEDIUMFULL: case STG_E_DOCFILETOOLARGE: return CFileException::diskFull;
    case STG_E_SEEKERROR: case STG_E_INVALIDFUNCTION: return CFileException::badSeek;
    case STG_E_READFAULT: case STG_E_WRITEFAULT: return CFileException::hardIO;
    default: return CFileException::genericException;
    }
}
