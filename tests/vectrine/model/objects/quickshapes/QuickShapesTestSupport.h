// What the QuickShape tests share: geometries built in a given design
// rectangle, the on-curve nodes of what they build, and object records
// through an archive with the kernel's pointer maps.
#pragma once

#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <TestSupport/ArchiveBytes.h>

#include <memory>
#include <vector>

namespace QuickShapesTest {

inline std::unique_ptr<CQuickShapeInfo> MakeGeometry(int kind, const CRect& design)
{
    std::unique_ptr<CQuickShapeInfo> geometry(CreateShapeInfo(kind));
    if (geometry) {
        geometry->SetDesignRect(design);
        geometry->SetSize(design.Width(), design.Height());
        geometry->Reset(-1);
    }
    return geometry;
}

// The on-curve nodes of one curve, in order.
inline std::vector<CPoint> Nodes(const Q2DCurve& curve)
{
    std::vector<CPoint> nodes;
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        if ((curve.GetType(i) & Q2DPR_MASK) == Q2DPR_ONCURVE)
            nodes.push_back(curve.GetPoint(i));
    return nodes;
}

// The nodes of a polygon built with straight lines and closed: the closing
// node (back on the first) left out.
inline std::vector<CPoint> Vertices(const Q2DCurve& curve)
{
    std::vector<CPoint> nodes = Nodes(curve);
    if (nodes.size() > 1 && nodes.back() == nodes.front())
        nodes.pop_back();
    return nodes;
}

inline int CurveCount(const Q2DPolyPolyCurve& curves)
{
    int count = 0;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        count += static_cast<int>(curves.GetAt(i)->GetSize());
    return count;
}

inline TestSupport::Bytes StoreObject(CBaseDo* pObject)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
    });
}

inline CBaseDoPtr LoadObject(const std::vector<BYTE>& bytes)
{
    CBaseDoPtr loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        loaded = pObject;
    });
    return loaded;
}

inline int LoadCause(const std::vector<BYTE>& bytes)
{
    return TestSupport::LoadCause(bytes, [](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        CBaseDoPtr owner = pObject;
    });
}

// A symbol library for the file kinds: arrows (three symbols) and a flag.
inline CBaseDoPtr Triangle(const CString& name, CPoint a, CPoint b, CPoint c)
{
    Q2DCurve curve;
    curve.StartCurve(a);
    curve.AddLine(b);
    curve.AddLine(c);
    curve.AddClose();
    CBaseDoPtr symbol = new CPolyCurveDo(curve);
    symbol->SetName(name);
    return symbol;
}

inline Kernel::CPtr<CGroupDo> TestCategories()
{
    CBaseDoVector arrows { Triangle(L"up", { 500, 0 }, { 1000, 2000 }, { 0, 2000 }),
                           Triangle(L"down", { 0, 0 }, { 1000, 0 }, { 500, 2000 }),
                           Triangle(L"left", { 0, 1000 }, { 3000, 0 }, { 3000, 2000 }) };
    Kernel::CPtr<CGroupDo> arrowGroup = new CGroupDo(arrows, 0);
    arrowGroup->SetName(L"Arrows");
    CBaseDoVector flags { Triangle(L"pennant", { 0, 0 }, { 4000, 500 }, { 0, 1000 }) };
    Kernel::CPtr<CGroupDo> flagGroup = new CGroupDo(flags, 0);
    flagGroup->SetName(L"Flags");
    CBaseDoVector categories { arrowGroup.Get(), flagGroup.Get() };
    return new CGroupDo(categories, 0);
}

} // namespace QuickShapesTest
