// Writes connectors of each router kind and dimension lines of each
// dimension router, glued to boxes in a group and alone, into the folder given.
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/StoryFactory.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DCurve.h>
#include <Story/Root.h>
#include <Story/Unit.h>
#include <afx.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Builds connectors in memory and writes them out as archive records. For one router kind after
// another, main makes a connector or dimension line, sets its ends, routes it and writes it alone,
// then glues the same object to two boxes and writes the group. Write stores a record into a
// memory file and copies those bytes to disk. A failed write is remembered for the exit code but
// does not stop the remaining kinds.
Kernel::CPtr<CPolyCurveDo> Box(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    return new CPolyCurveDo(curve);
}

bool Write(const std::string& path, CBaseDo* pObject)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
        ar.Close();
    }
    // The length is read before Detach, because detaching resets the memory file. Detach also
    // hands the buffer to this function, which frees it below.
    const ULONGLONG size = mem.GetLength();
    BYTE* pBytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(pBytes, 1, static_cast<size_t>(size), f) == size;
    // fclose stands first in the condition, so the file is closed even after a short write, and a
    // failure while flushing also counts.
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(pBytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CStoryFactory factory;
    Story::CRoot root(&factory, Story::CUnit(72000));
    bool ok = true;
    for (int kind = 0; kind <= CDimensionRouter::KindAngular; ++kind) {
        // Plain connectors and dimension lines share one range of kinds: those below
        // KindHorizontal are connectors, the rest up to KindAngular are dimension lines.
        const bool dimension = kind >= CDimensionRouter::KindHorizontal;
        Kernel::CPtr<CConnectorDo> connector = dimension ? new CDimensionLineDo : new CConnectorDo;
        connector->SetDocumentRoot(&root);
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
        connector->SetRouter(router.get(), false);
        connector->SetEndPoint(0, CPoint(0, 0));
        connector->SetEndPoint(1, CPoint(100000, 40000));
        // Some kinds have a third end, which needs a place of its own before routing.
        if (connector->GetEndCount() > 2)
            connector->SetEndPoint(2, CPoint(-20000, 60000));
        if (auto* pLine = dynamic_cast<CDimensionLineDo*>(connector.Get())) {
            CDsBase style;
            // The remainder cycles the text position through 0, 1 and 2, so neighbouring dimension
            // kinds differ.
            style.SetTextPosition(kind % 3);
            pLine->SetStyle(style, CDsBase::MaskTextPosition);
            pLine->GetRouter()->SetNode(1, CPoint(50000, -30000));
        }
        connector->Reroute(false);
        ok = Write(folder + "/alone" + std::to_string(kind) + ".rec", connector) && ok;
        // Glued to two boxes, all three in a group.
        auto a = Box(CRect(-50000, -50000, 0, 0));
        // The boxes touch the ends set earlier: the first has its bottom right corner at (0, 0),
        // this one its top left corner at (100000, 40000).
        auto b = Box(CRect(100000, 40000, 150000, 90000));
        connector->Connect(0, a, 1);
        connector->Connect(1, b, 3);
        CBaseDoVector members { CBaseDoPtr(a), CBaseDoPtr(b), CBaseDoPtr(connector) };
        Kernel::CPtr<CGroupDo> group = new CGroupDo(members, 0);
        // Write comes before ok in the condition; the other way round, one failure would skip all
        // later files.
        ok = Write(folder + "/glued" + std::to_string(kind) + ".rec", group) && ok;
        connector->SetDocumentRoot(nullptr);
    }
    return ok ? 0 : 1;
}
