// Reads the bytes as a drawing-object record, as a layer reads its objects,
// then works every connector and dimension line in it as the view and the
// tools do: ends followed, rerouted, text placed, handles and a text drag,
// curves, bounds, and a second store.
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/DoRect.h"
#include "model/objects/StoryFactory.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <Story/Root.h>
#include <Story/Unit.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Collect gathers connectors from the object tree into a flat list first, so Work can reroute them
// without a tree walk in progress. The entry point loads one object, gives it a document root,
// collects and works its connectors, then queries and stores the whole object. The list holds
// borrowed pointers, and the counted pointer in the entry point keeps the tree alive while they
// are used. Input that raises an archive exception ends the run quietly.
void Collect(CBaseDo* pObject, std::vector<CConnectorDo*>& connectors)
{
    if (auto* pConnector = dynamic_cast<CConnectorDo*>(pObject))
        connectors.push_back(pConnector);
    // Not an else branch: an object that is both a connector and a container has its children
    // searched too.
    if (CDoContainer* pList = pObject->GetContainer())
        for (int i = 0; i < pList->GetCount(); ++i)
            if (CBaseDo* pChild = pList->GetAt(i))
                Collect(pChild, connectors);
}

void Work(CConnectorDo& connector)
{
    connector.UpdateEndPoints();
    connector.Reroute(false);
    connector.Reroute(true);
    connector.Reroute(false);
    Q2DArrayPoint handles;
    CArray<int> indices;
    connector.GetNodeHandles(handles, &indices);
    if (CConnectorRouter* pRouter = connector.GetRouter()) {
        Q2DOutline extra;
        pRouter->AddExtraOutline(extra);
        pRouter->GetTextOutline(extra);
        // The bounds check covers both arrays, and only handles whose index is -1 are moved. The
        // LL constants make the sum 64 bits wide, so a coordinate near the 32-bit limit does not
        // overflow before Clamp receives it.
        for (INT_PTR i = 0; i < indices.GetSize() && i < handles.GetSize(); ++i)
            if (indices[i] == -1)
                pRouter->SetNode(static_cast<int>(i), CPoint(DoRect::Clamp(handles[i].x + 1000LL), DoRect::Clamp(handles[i].y - 1000LL)));
    }
    // Dimension lines are connectors too, so they have already had the common calls above and get
    // these on top.
    if (auto* pLine = dynamic_cast<CDimensionLineDo*>(&connector)) {
        if (CDimensionRouter* pRouter = pLine->GetDimensionRouter()) {
            pRouter->Measure();
            pRouter->GetTextAnchor();
        }
        pLine->Reroute(false);
        pLine->GetTextBox();
    }
    connector.Transform(Q2DLtGeneral(1, 0, 500, 0, 1, -500));
    CBaseDoVector curves;
    connector.ConvertToCurves(curves);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one factory and root serve all runs in the process; the root takes the factory's
    // address, so the factory comes first.
    static CStoryFactory factory;
    static Story::CRoot root(&factory, Story::CUnit(72000));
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
    // An archive can validly hold a null object, which loads without an exception.
    if (!object)
        return 0;
    object->SetDocumentRoot(&root);
    std::vector<CConnectorDo*> connectors;
    Collect(object, connectors);
    for (CConnectorDo* pConnector : connectors)
        Work(*pConnector);
    object->GetBoundsRect(2);
    Q2DPolyPolyCurve outline;
    object->AddOutline(outline);
    object->HitTest(CPoint(0, 0), 4);
    CMemFile out;
    CArchive store(&out, CArchive::store);
    {
        Persist::CPtrMapsSession maps(store);
        store.WriteObject(object);
    }
    // The inner block ends the pointer map session while the archive is still open; only then does
    // Close flush it.
    store.Close();
    object->SetDocumentRoot(nullptr);
    return 0;
}
