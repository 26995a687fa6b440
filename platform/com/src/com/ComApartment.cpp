// Apartments: each thread says once which model it lives in; the
// multithreaded apartment is shared by the whole process.
#include <com/ComInternal.h>
#include <ole2.h>
#include <atomic>

namespace {

// Counts COM initialisations per thread and, in g_nMtaThreads, the threads now in the
// multithreaded apartment. A thread adds itself there on its first initialisation and leaves on
// its last, however many calls lie between. While that count is above zero, threads that never
// initialised may use COM too.
std::atomic<int> g_nMtaThreads { 0 };

struct ThreadApartment {
    ULONG nInits = 0;
    // The part of nInits that came through OleInitialize.
    ULONG nOleInits = 0;
    DWORD dwModel = COINIT_APARTMENTTHREADED;

    // A thread that ends without CoUninitialize leaves the apartment anyway.
    ~ThreadApartment()
    {
        // Without this the shared count would stay above zero after the thread was gone.
        if (nInits > 0 && dwModel == COINIT_MULTITHREADED) g_nMtaThreads.fetch_sub(1);
    }
};

thread_local ThreadApartment t_apartment;

// Other flag bits are ignored, so differing in those alone is no change of model.
DWORD ModelOf(DWORD dwCoInit) { return (dwCoInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED; }

} // namespace

namespace oleimpl {

bool ComUsableOnThisThread() { return t_apartment.nInits > 0 || g_nMtaThreads.load() > 0; }

} // namespace oleimpl

STDAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved != nullptr) return E_INVALIDARG;
    ThreadApartment &apt = t_apartment;
    DWORD dwModel = ModelOf(dwCoInit);
    if (apt.nInits > 0) {
        // Nothing was counted, so the caller must not match this failure with CoUninitialize.
        if (apt.dwModel != dwModel) return RPC_E_CHANGED_MODE;
        ++apt.nInits;
        // Still a success that was counted, so it needs its own CoUninitialize.
        return S_FALSE;
    }
    apt.dwModel = dwModel;
    apt.nInits = 1;
    if (dwModel == COINIT_MULTITHREADED) g_nMtaThreads.fetch_add(1);
    return S_OK;
}

STDAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void STDAPICALLTYPE CoUninitialize()
{
    ThreadApartment &apt = t_apartment;
    if (apt.nInits == 0) return;
    if (--apt.nInits == 0 && apt.dwModel == COINIT_MULTITHREADED) g_nMtaThreads.fetch_sub(1);
}

DWORD STDAPICALLTYPE CoBuildVersion() { return MAKELONG(1, 23); }

STDAPI OleInitialize(LPVOID pvReserved)
{
    HRESULT hr = CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) return hr;
    ++t_apartment.nOleInits;
    return hr;
}

void STDAPICALLTYPE OleUninitialize()
{
    // Keeps a surplus call from undoing a plain CoInitialize made on the same thread.
    if (t_apartment.nOleInits == 0) return;
    --t_apartment.nOleInits;
    CoUninitialize();
}

STDAPI_(DWORD) OleBuildVersion() { return MAKELONG(1, 23); }
