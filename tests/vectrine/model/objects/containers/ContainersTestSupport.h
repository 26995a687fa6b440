// What the container tests share: small filled shapes, records through an
// archive, outlines as point lists, and drawing into a bitmap.
#pragma once

#include "../ObjectsTestSupport.h"
#include "../quickshapes/QuickShapesTestSupport.h"

#include <Q2DOutline.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <vector>

namespace ContainersTest {

using ObjectsTest::MakeRect;
using QuickShapesTest::LoadCause;
using QuickShapesTest::LoadObject;
using QuickShapesTest::StoreObject;

template <class T>
Kernel::CPtr<T> RoundTrip(T* pObject)
{
    CBaseDoPtr loaded = LoadObject(StoreObject(pObject));
    return Kernel::CPtr<T>(dynamic_cast<T*>(loaded.Get()));
}

inline Kernel::CPtr<CPolyCurveDo> Coloured(const CRect& r, COLORREF colour)
{
    Kernel::CPtr<CPolyCurveDo> object = MakeRect(r);
    object->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    return object;
}

// Every point of every ring of an object's curves.
inline std::vector<CPoint> CurvePoints(const CBaseDo& object)
{
    CBaseDoVector curves;
    object.ConvertToCurves(curves);
    std::vector<CPoint> points;
    for (const CBaseDoPtr& curve : curves) {
        const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(curve.Get());
        if (!pCurve)
            continue;
        const Q2DPolyCurve* pCurves = pCurve->GetEditCurves();
        for (INT_PTR c = 0; c < pCurves->GetSize(); ++c)
            for (INT_PTR k = 0; k < pCurves->GetAt(c)->GetPointCount(); ++k)
                points.push_back(pCurves->GetAt(c)->GetPoint(k));
    }
    return points;
}

// A white canvas of one pixel per 100 units over the rectangle.
struct CCanvas
{
    explicit CCanvas(const CRect& area, int unitsPerPixel = 100) : stack(&target)
    {
        EXPECT_TRUE(target.Create(area.Width() / unitsPerPixel, area.Height() / unitsPerPixel, &area));
        target.Clear(RGB(255, 255, 255));
        scale = unitsPerPixel;
        origin = area.TopLeft();
    }
    // The colour at a document point (no alpha).
    COLORREF At(int x, int y) const
    {
        const DWORD p = target.GetPixel((x - origin.x) / scale, (y - origin.y) / scale) & 0xFFFFFF;
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    QuarnGDI::CBitmapRC target;
    QuarnGDI::CRenderContextStack stack;
    int scale;
    CPoint origin;
};

} // namespace ContainersTest
