// Reads the bytes as the animation preview record (frames stored as
// pictures); a record that loads is written back and must read again with
// the same frames.
#include "model/animation/AnimationInfo.h"

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Load(CAnimationInfo& info, CFile& file)
{
    try {
        CArchive ar(&file, CArchive::load);
        info.Serialize(ar);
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
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CAnimationInfo info;
    if (!Load(info, input))
        return 0;
    CMemFile output;
    {
        CArchive ar(&output, CArchive::store);
        info.Serialize(ar);
        ar.Close();
    }
    output.SeekToBegin();
    CAnimationInfo again;
    if (!Load(again, output) || again.GetFrameCount() != info.GetFrameCount()
        || again.GetFirstValue() != info.GetFirstValue() || again.GetSecondValue() != info.GetSecondValue())
        abort();
    return 0;
}
