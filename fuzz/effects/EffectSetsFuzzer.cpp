// Effect parameter sets from outside archive bytes, read by reference through
// the pointer operators as timeline records read them. Whatever loads is then
// used as the engine would: its operation made and loaded, compared, tweened,
// merged with itself and stored again.
#include "EffectSets.h"

#include "effects/EffectOp.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdint>
#include <vector>

namespace {

void Use(const QuarnAV::CEffectParams& set)
{
    Kernel::CPtr<QuarnAV::CParamsTarget> op(set.CreateTarget());
    set.SetIntoTarget(op);
    (void)set.IsIdentity();
    (void)(set == set);
    Kernel::CPtr<QuarnAV::CParams> tween(set.TweenParams(0.5, &set));
    Kernel::CPtr<QuarnAV::CEffectParams> merged(set.Merge(&set));
    Kernel::CPtr<QuarnAV::CEffectParams> mixed(set.Mix(0.5));
    (void)set.GetRequiredRect(CRect(0, 0, 16, 16));
    (void)set.GetAffectedRect(CRect(0, 0, 16, 16));
    // One small frame through the operation, with a required rectangle that
    // reaches past it, so that damaged settings meet real pixels.
    if (auto* effect = dynamic_cast<QuarnAV::CEffectOp*>(op.Get())) {
        Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
        if (bitmap->CreateEx(8, 6, Kernel::PixelFormat_32Alpha, true, true)) {
            Kernel::CPtr<QuarnAV::CVideoFrame> frame(new QuarnAV::CVideoFrame);
            frame->SetBitmap(bitmap);
            frame->SetValidRect(CRect(0, 0, 8, 6));
            frame->SetLogicalRect(CRect(2, 1, 10, 7));
            QuarnAV::CBitmapAllocator allocator;
            Kernel::CPtr<QuarnAV::CVideoFrame> output;
            effect->ProcessFrame(output, frame, &allocator, CRect(0, 0, 9, 9));
        }
    }
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    Persist::CPtrMapsSession session(ar);
    const QuarnAV::CEffectParams* stored = &set;
    ar << stored;
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        Persist::CPtrMapsSession session(ar);
        Kernel::CPtr<QuarnAV::CEffectParams> first, second;
        ar >> first >> second;
        if (first)
            Use(*first);
        if (second)
            Use(*second);
    } catch (CException* e) {
        e->Delete();
    }
    ar.Abort();
    return 0;
}
