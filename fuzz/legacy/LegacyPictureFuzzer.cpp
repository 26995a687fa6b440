// Reads the bytes as the "CONTENTS" stream of an oldest-format document
// into a document, as opening such a file does; what loads is converted as
// the load converts it, walked and written again.
#include "../docfile/FuzzDocumentSetup.h"

#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/tables/legacy/ConvertOldObjects.h"
#include "model/tables/legacy/LegacyPicture.h"

#include <afxole.h>

#include <cstddef>
#include <cstdint>

namespace {

class CTouchVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override
    {
        pObject->GetBoundsRect(2);
        VisitChildrenOf(pObject);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpDocuments();
    CVectrineDoc doc;
    double version = -1;
    try {
        version = ReadLegacyContents(&doc, data, size);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (version < 0)
        return 0;
    CConvertOldObjectsVisitor convert;
    convert.VisitDocument(&doc);
    CTouchVisitor touch;
    touch.VisitDocument(&doc);
    ILockBytes* pOut = nullptr;
    IStorage* pOutStorage = nullptr;
    if (SUCCEEDED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &pOut))
        && SUCCEEDED(::StgCreateDocfileOnILockBytes(pOut, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &pOutStorage))) {
        doc.m_lpRootStg = pOutStorage;
        try {
            doc.SaveToStorage(nullptr);
        } catch (CException* e) {
            e->Delete();
        }
        doc.m_lpRootStg = nullptr;
        pOutStorage->Release();
    }
    if (pOut != nullptr)
        pOut->Release();
    return 0;
}
