// Transition parameter sets from outside archive bytes, read by reference as
// timeline records read them. Whatever loads is used as the engine would: its
// operation made, set and run on two small frames, compared, tweened and stored
// again.
#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdint>
#include <vector>

namespace {

// Makes a picture of one byte value for the operation to work on, or null when the bitmap cannot
// be created. The entry point loads two references from the input and passes each different set to
// Use, which asks it for its rectangles, then builds two such frames and runs the operation over
// them at several progress values. Use ends by storing the set into a fresh archive. It runs
// inside the entry point's try block, so an MFC exception from loading or from use ends the input
// quietly.
Kernel::CPtr<QuarnAV::CVideoFrame> Frame(const CRect& logical, BYTE value)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    if (!bitmap->CreateEx(logical.Width(), logical.Height(), Kernel::PixelFormat_32Alpha, true, true))
        return {};
    // Four bytes per pixel with no row padding: a 20 by 18 frame fills 20 * 18 * 4 = 1440 bytes.
    std::fill_n(bitmap->GetBits(), size_t(logical.Width() * logical.Height() * 4), value);
    Kernel::CPtr<QuarnAV::CVideoFrame> frame(new QuarnAV::CVideoFrame);
    frame->SetBitmap(bitmap);
    // The valid rectangle counts from the bitmap's own corner, the logical one from the project's.
    // For a logical (4, 2, 24, 18) the valid one is (0, 0, 20, 16).
    frame->SetValidRect(CRect(0, 0, logical.Width(), logical.Height()));
    frame->SetLogicalRect(logical);
    return frame;
}

void Use(QuarnAV::CCompositorParams& set)
{
    // A small project keeps the work of damaged settings small too.
    set.SetDIBFormat(QuarnAV::CDIBFormat(CSize(24, 18)));
    (void)(set == set);
    Kernel::CPtr<QuarnAV::CParams> tween(set.TweenParams(0.5, &set));
    CRect inputs[2];
    set.GetRequiredRects(inputs, CRect(0, 0, 24, 18));
    (void)set.GetAffectedRect(CRect(0, 0, 20, 18), CRect(4, 0, 24, 18));
    QuarnAV::XFBLENDSTRUCT blend;
    (void)set.IsTransformAndBlend(blend);
    Kernel::CPtr<QuarnAV::CParamsTarget> target(set.CreateTarget());
    if (auto* op = dynamic_cast<QuarnAV::CCompositorOp*>(target.Get())) {
        // Neither frame covers the whole 24 by 18 area: the first stops at column 20, the second
        // starts at column 4 and row 2. The operation therefore meets overlap as well as places
        // with one input or none.
        auto a = Frame(CRect(0, 0, 20, 18), 90);
        auto b = Frame(CRect(4, 2, 24, 18), 200);
        const CRect required(0, 0, 24, 18);
        QuarnAV::CBitmapAllocator allocator;
        for (double progress : { 0.0, 0.3, 0.5, 1.0 }) {
            // Progress comes before SetIntoTarget, so that the call sees the new value on every
            // pass. Both ends of the range are included.
            set.SetProgress(progress);
            set.SetIntoTarget(op);
            Kernel::CPtr<QuarnAV::CVideoFrame> output;
            if (a && b)
                op->ProcessFrames(output, a, b, &allocator, &required);
        }
    }
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    Persist::CPtrMapsSession session(ar);
    const QuarnAV::CCompositorParams* stored = &set;
    ar << stored;
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // CMemFile wants a writable buffer and does not take it over, so the copy is declared first
    // and outlives the file and the archive.
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        Persist::CPtrMapsSession session(ar);
        Kernel::CPtr<QuarnAV::CCompositorParams> first, second;
        ar >> first >> second;
        if (first)
            Use(*first);
        // A back reference can make both pointers the same object, which is then used once.
        if (second && second != first)
            Use(*second);
    } catch (CException* e) {
        e->Delete();
    }
    // Abort closes the archive without throwing, which matters after a failed load since this line
    // is outside the try block.
    ar.Abort();
    return 0;
}
