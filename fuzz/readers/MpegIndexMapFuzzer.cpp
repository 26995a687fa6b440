// The MPEG index cache's map file from outside: the input read as the map,
// then the map written back and read again; the sanitizers catch any access
// beyond the input or a read that does not end.
#include "caches/IndexMap.h"

#include <afxfile.h>

#include <cstdint>
#include <vector>

using namespace QuarnAV;

namespace {

bool Load(CIndexMap& map, BYTE* bytes, UINT size)
{
    CMemFile file(bytes, size);
    try {
        CArchive ar(&file, CArchive::load);
        map.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CIndexMap map;
    if (!Load(map, bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size())))
        return 0;
    map.GetIndex(L"C:\\x.mpg", true);
    map.Validate();
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        map.Serialize(ar);
        ar.Close();
    }
    const ULONGLONG length = out.GetLength();
    BYTE* written = out.Detach();
    CIndexMap again;
    Load(again, written, UINT(length));
    free(written);
    return 0;
}
