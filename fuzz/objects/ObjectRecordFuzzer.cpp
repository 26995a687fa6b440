// Reads the bytes as a drawing-object record, as a layer reads its objects,
// then uses what loaded: bounds, outline, snap points and a second store.
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DPolyPolyCurve.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CBaseDoPtr object;
    try {
        CArchive ar(&file, CArchive::load);
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        object = pObject;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (!object)
        return 0;
    object->GetBoundsRect(2);
    Q2DPolyPolyCurve outline;
    object->AddOutline(outline);
    Q2DArrayPoint points;
    object->GetSnapPoints(points, true);
    object->HitTest(CPoint(0, 0), 4);
    if (CDoContainer* pList = object->GetContainer())
        pList->RemoveEmpty();
    CMemFile out;
    CArchive store(&out, CArchive::store);
    store.WriteObject(object);
    store.Close();
    return 0;
}
