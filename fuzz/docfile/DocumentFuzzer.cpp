// Reads the bytes as a document file: a compound file handed to the
// document's reader as its root storage, as opening a file does. What loads
// is walked and written again.
#include "FuzzDocumentSetup.h"

#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ObjectVisitor.h"

#include <afxole.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Turns the input into an in-memory compound file, loads a document from it, walks the objects and
// saves the document into a second in-memory storage. The document's root storage pointer is only
// lent: it is set before a load or save and cleared before the storage is released. Archive
// exceptions are accepted outcomes on both paths, while a broken promise about the spreads traps.
class CTouchVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override { pObject->GetBoundsRect(2); }
};

// Returns a storage holding one reference for the caller to release, or null if the bytes do not
// open as a compound file.
IStorage* StorageOver(const uint8_t* data, size_t size)
{
    // A movable block of zero bytes would come back as a discarded handle, so empty input still
    // gets one byte.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, size > 0 ? size : 1);
    if (hGlobal == nullptr)
        return nullptr;
    if (size > 0) {
        void* p = ::GlobalLock(hGlobal);
        std::memcpy(p, data, size);
        ::GlobalUnlock(hGlobal);
    }
    ILockBytes* pBytes = nullptr;
    // TRUE makes the lock bytes own the memory block and free it with their last release.
    if (FAILED(::CreateILockBytesOnHGlobal(hGlobal, TRUE, &pBytes)))
        return nullptr;
    IStorage* pStorage = nullptr;
    const HRESULT hr = ::StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &pStorage);
    // An opened storage keeps its own reference to the lock bytes, so this release suits both
    // outcomes; after a failed open it frees the memory.
    pBytes->Release();
    return SUCCEEDED(hr) ? pStorage : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpDocuments();
    IStorage* pStorage = StorageOver(data, size);
    if (pStorage == nullptr)
        return 0;
    CVectrineDoc doc;
    doc.m_lpRootStg = pStorage;
    bool loaded = true;
    try {
        doc.LoadFromStorage();
    } catch (CException* e) {
        e->Delete();
        loaded = false;
    }
    // Cleared on success and failure alike, so the document never holds a pointer to a released
    // storage.
    doc.m_lpRootStg = nullptr;
    pStorage->Release();
    if (!loaded) {
        // A failed load keeps nothing of the file.
        if (doc.GetSpreadCount() != 0)
            __builtin_trap();
        return 0;
    }
    for (int i = 0; i < doc.GetSpreadCount(); ++i)
        if (doc.GetSpread(i) == nullptr)
            __builtin_trap();
    CTouchVisitor visitor;
    visitor.VisitDocument(&doc);
    // Written again into memory.
    ILockBytes* pOut = nullptr;
    IStorage* pOutStorage = nullptr;
    // The second call runs only if the first produced lock bytes. If creating the storage then
    // fails, pOut is still set, which is why it is released outside this block.
    if (SUCCEEDED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &pOut))
        && SUCCEEDED(::StgCreateDocfileOnILockBytes(pOut, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pOutStorage))) {
        doc.m_lpRootStg = pOutStorage;
        try {
            doc.SaveToStorage(nullptr);
        } catch (CException* e) {
            e->Delete();
        }
        doc.m_lpRootStg = nullptr;
        pOutStorage->Release();
    }
    if (pOut != nullptr)
        pOut->Release();
    return 0;
}
