// A drawing of a few spreads for the view's tests, with small curve objects
// placed on its layers.
#pragma once

#include "../model/CoreTestSupport.h"
#include "../model/objects/ObjectsTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <memory>

namespace ViewTest {

// Pages of 1000 x 2000 units, one spread each.
inline std::unique_ptr<CVectrineDoc> MakeDoc(int spreads, CSize sheet = CSize(1000, 2000), bool facing = false)
{
    auto doc = std::make_unique<CVectrineDoc>();
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(sheet);
    model.SetIsOptionalFacingPages(facing);
    doc->SetDocModel(model);
    if (spreads > 1)
        doc->InsertPages(1, spreads - 1);
    return doc;
}

// A rectangle object on the spread's current layer.
inline Kernel::CPtr<CPolyCurveDo> Place(CVectrineDoc& doc, int spread, const CRect& rect)
{
    auto object = ObjectsTest::MakeRect(rect);
    doc.GetSpread(spread)->AddObject(object.Get());
    return object;
}

} // namespace ViewTest
