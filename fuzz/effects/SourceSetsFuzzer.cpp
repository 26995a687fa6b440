// Procedural source sets and what they store, from outside archive bytes. The
// first byte chooses: 0 two source sets read by reference as timeline records
// read them, each used as the engine would (compared, tweened, its operation
// set and run on a small frame, stored again); 1 one object in the archive's
// object form (a brush, a pen, a title run attribute); 2 a title column by
// reference, composed and drawn.
#include "effects/SourceOp.h"
#include "effects/draw/GDIContext.h"
#include "effects/sources/TextParams.h"
#include "effects/text/TextRenderer.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <cstdint>
#include <vector>

namespace {

void Use(QuarnAV::CSourceParams& set)
{
    // A small project keeps the work of damaged settings small too.
    set.SetDIBFormat(QuarnAV::CDIBFormat(CSize(24, 18)));
    (void)(set == set);
    Kernel::CPtr<QuarnAV::CParams> tween(set.TweenParams(0.5, &set));
    (void)set.GetSourceRect();
    Kernel::CPtr<QuarnAV::CParamsTarget> target(set.CreateTarget());
    if (auto* op = dynamic_cast<QuarnAV::CSourceOp*>(target.Get())) {
        QuarnAV::CBitmapAllocator allocator;
        for (double progress : { 0.0, 0.5, 1.0 }) {
            set.SetProgress(progress);
            if (!set.SetIntoTarget(op))
                continue;
            Kernel::CPtr<QuarnAV::CVideoFrame> output;
            op->Execute(output, &allocator, QuarnAV::CDIBFormat(), CRect(0, 0, 24, 18));
        }
    }
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    Persist::CPtrMapsSession session(ar);
    const QuarnAV::CSourceParams* stored = &set;
    ar << stored;
    ar.Close();
}

void StoreAgain(CObject& object)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    ar << &object;
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        Persist::CPtrMapsSession session(ar);
        if (data[0] == 0) {
            Kernel::CPtr<QuarnAV::CSourceParams> first, second;
            ar >> first >> second;
            if (first)
                Use(*first);
            if (second && second != first)
                Use(*second);
        } else if (data[0] == 1) {
            CObject* object = ar.ReadObject(nullptr);
            if (object) {
                StoreAgain(*object);
                delete object;
            }
        } else if (data[0] == 2) {
            Kernel::CPtr<QuarnAV::CTextColumn> column;
            ar >> column;
            if (column) {
                column->Compose();
                QuarnAV::CGDIContext context;
                if (const Story::CColumn* laid = column->GetColumn())
                    QuarnAV::CTextRenderer(context, false, 0xFFFFFF).RenderColumn(*laid);
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
