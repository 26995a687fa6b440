// Reads the bytes as the program's selection formats, as Paste reads what
// another program left on the clipboard, then uses what loaded as a paste
// does: bounds, a move onto a spread, and a second store.
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"

#include <Q2DLtGeneral.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVectrineDoc* pDoc = [] {
        auto* p = new CVectrineDoc;
        p->SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
        return p;
    }();
    // The first byte picks the plain or the positional format.
    if (size < 1)
        return 0;
    const bool positional = (data[0] & 1) != 0;
    CMemFile file(const_cast<BYTE*>(data + 1), static_cast<UINT>(size - 1));
    CSelection pasted(pDoc);
    CSelectionInfo info;
    try {
        CImportMan::ReadSelection(file, pasted, positional ? &info : nullptr);
    } catch (CException* e) {
        e->Delete();
        if (pasted.GetCount() != 0)
            __builtin_trap();  // a failed read keeps nothing
        return 0;
    }
    pasted.RecalcBounds();
    pasted.GetOutlineBounds();
    CSpread* pSpread = pDoc->GetSpread(0);
    for (const CBaseDoPtr& object : pasted.GetObjects()) {
        object->Transform(Q2DLtGeneral(1, 0, 1000, 0, 1, -1000));
        pSpread->AddObject(object.Get());
    }
    CVectrineDataSource source(&pasted);
    CMemFile out;
    source.WriteSelection(out, positional);
    for (const CBaseDoPtr& object : pasted.GetObjects())
        pSpread->RemoveObject(object.Get());
    return 0;
}
