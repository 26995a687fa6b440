// Reads the bytes as a drawing-object record, as a layer reads its objects;
// a QuickShape that loads is built, measured, labelled, scaled, has its kind
// switched and is stored again.
#include "model/objects/quickshapes/QShapeDo.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DLtScale.h>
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
    auto* pShape = dynamic_cast<CQShapeDo*>(object.Get());
    if (pShape == nullptr)
        return 0;
    pShape->GetBoundsRect(2);
    Q2DPolyPolyCurve curves;
    pShape->GetCurves(&curves);
    pShape->GetLocalBox(true);
    pShape->HitTest(CPoint(0, 0), 4);
    CString label;
    for (int i = 0; i < 4; ++i) {
        pShape->GetHandleLabel(label, i);
        pShape->GetHandlePoint(i, CRect(0, 0, 1000, 0));
    }
    CMemFile out;
    {
        CArchive store(&out, CArchive::store);
        Persist::CPtrMapsSession maps(store);
        store.WriteObject(pShape);
        store.Close();
    }
    pShape->Transform(Q2DLtGeneral(Q2DLtScale(3, 0.5)));
    pShape->GetBoundsRect(1);
    pShape->SetKind((pShape->GetKind() + 7) % 37);
    pShape->GetBoundsRect(1);
    return 0;
}
