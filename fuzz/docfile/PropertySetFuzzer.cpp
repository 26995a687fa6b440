// Reads the bytes as a property-set stream, as the summary information is
// read; what loads is written back and must read again.
#include "model/file/PropertySection.h"
#include "model/file/PropertySet.h"

#include <afxole.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IStream* pStream = nullptr;
    if (CreateStreamOnHGlobal(nullptr, TRUE, &pStream) != S_OK)
        return 0;
    ULONG written = 0;
    pStream->Write(data, static_cast<ULONG>(size), &written);
    LARGE_INTEGER zero {};
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    CPropertySet set;
    if (set.ReadFromStream(pStream)) {
        IStream* pOut = nullptr;
        if (CreateStreamOnHGlobal(nullptr, TRUE, &pOut) == S_OK) {
            if (!set.WriteToStream(pOut))
                abort();
            pOut->Seek(zero, STREAM_SEEK_SET, nullptr);
            CPropertySet again;
            if (!again.ReadFromStream(pOut) || again.GetSectionCount() != set.GetSectionCount())
                abort();
            pOut->Release();
        }
    }
    pStream->Release();
    return 0;
}
