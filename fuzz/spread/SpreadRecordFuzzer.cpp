// Reads the bytes as a spread record, as the document reads a "Spread %d"
// stream, then walks and measures what loaded and stores it again.
#include "model/document/Spread.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ObjectVisitor.h"

#include <Kernel/PtrMapsSession.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>

namespace {

class CTouchVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override { pObject->GetBoundsRect(2); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    Kernel::CPtr<CSpread> spread = new CSpread;
    try {
        CArchive ar(&file, CArchive::load);
        Persist::CPtrMapsSession maps(ar);
        spread->Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (CLayer* pCurrent = spread->GetCurrentLayer())
        if (spread->IndexOfLayer(pCurrent) < 0)
            __builtin_trap();  // the current layer must be one of the layers
    spread->GetBounds();
    spread->GetContentBounds();
    spread->GetObjectCount();
    spread->SetAnimation(true);
    spread->UpdateFrameVisibility();
    CTouchVisitor visitor;
    visitor.VisitSpread(spread);
    CMemFile out;
    CArchive store(&out, CArchive::store);
    spread->Serialize(store);
    store.Close();
    return 0;
}
