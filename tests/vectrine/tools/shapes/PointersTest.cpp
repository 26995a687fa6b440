// The pointer tool hands over to the one the selected objects agree on
// (lines, QuickShapes, text) and back when they disagree or go; each offers
// its own context controls.
#include "ShapeToolsFixture.h"

#include "Vectrine/ViewRes.h"
#include "objects/PolyCurveDo.h"
#include "objects/text/ArtTextDo.h"
#include "tools/LineSelectMt.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/SelectMt.h"
#include "tools/TextSelectMt.h"

#include <QuarnGDI/LineStyleStroke.h>

using namespace ShapeToolsTest;

namespace {

class PointersTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        ShapeToolsFixture::SetUp();
        curve = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
        curve2 = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
        shape = PlaceShape(0, CRect(72000, 216000, 144000, 288000));
        text = new CArtTextDo;
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(L"Text");
        doc->GetSpread(0)->AddObject(text.Get());
    }

    void Select(const std::vector<CBaseDo*>& objects)
    {
        CBaseDoVector list;
        for (CBaseDo* pObject : objects)
            list.emplace_back(pObject);
        view->SetSelection(list, 0, true);
        Pump();
    }

    std::vector<UINT> ContextIds()
    {
        Tool()->ResetContextToolbarIds();
        Tool()->FillContextToolbarIds();
        return Tool()->GetContextToolbarIds();
    }

    Kernel::CPtr<CPolyCurveDo> curve, curve2;
    Kernel::CPtr<CQShapeDo> shape;
    Kernel::CPtr<CArtTextDo> text;
};

} // namespace

TEST_F(PointersTest, TheSelectionPicksThePointerAllItsObjectsAskFor)
{
    struct Case {
        const char* what;
        std::vector<CBaseDo*> objects;
        CRuntimeClass* pointer;
    };
    const Case cases[] = {
        { "a curve", { curve.Get() }, RUNTIME_CLASS(CLineSelectMt) },
        { "two curves", { curve.Get(), curve2.Get() }, RUNTIME_CLASS(CLineSelectMt) },
        { "a QuickShape", { shape.Get() }, RUNTIME_CLASS(CQuickShapeSelectMt) },
        { "a text", { text.Get() }, RUNTIME_CLASS(CTextSelectMt) },
        { "a curve and a QuickShape disagree", { curve.Get(), shape.Get() }, RUNTIME_CLASS(CSelectMt) },
        { "a text and a curve disagree", { text.Get(), curve.Get() }, RUNTIME_CLASS(CSelectMt) },
        { "nothing", {}, RUNTIME_CLASS(CSelectMt) },
    };
    // Each case from each other case's pointer: the switch goes both ways.
    for (const Case& from : cases) {
        for (const Case& to : cases) {
            Select(from.objects);
            ASSERT_TRUE(view->IsCurrentTool(from.pointer)) << from.what;
            Select(to.objects);
            EXPECT_TRUE(view->IsCurrentTool(to.pointer))
                << from.what << " to " << to.what << ": " << Tool()->GetRuntimeClass()->m_lpszClassName;
            EXPECT_TRUE(Tool()->IsSelectTool());
        }
    }
    // The pointer command keeps the selection's own pointer.
    Select({ shape.Get() });
    Command(ID_TOOL_POINTER);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CQuickShapeSelectMt)));
}

TEST_F(PointersTest, EachPointerOffersItsObjectsControls)
{
    const std::vector<UINT> line { 1199, 183, 1748, 0, 184, 0, 1747 };
    const std::vector<UINT> textIds { 1576, 0, 1577, 0, 32901, 32902, 179, 0, 1580, 1581, 1582, 1583 };
    std::vector<UINT> several;  // the pointer's own for two objects or more
    {
        Select({ curve.Get(), shape.Get() });
        several = ContextIds();
        ASSERT_FALSE(several.empty());
    }
    const auto join = [](std::vector<UINT> a, const std::vector<UINT>& b) {
        a.push_back(0);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    Select({ curve.Get() });
    EXPECT_EQ(ContextIds(), line);
    Select({ curve.Get(), curve2.Get() });
    EXPECT_EQ(ContextIds(), join(line, several));

    // A brush-stroked line shows the brush controls instead.
    curve->SetLineStyle(QuarnGDI::CLineStyleStroke(500.0), QuarnGDI::CLineStyle::MaskAll);
    Select({ curve.Get() });
    EXPECT_EQ(ContextIds(), (std::vector<UINT> { 1872, 0, 1928, 0, 1879, 0, 1877 }));

    // A rectangle has one parameter.
    Select({ shape.Get() });
    EXPECT_EQ(ContextIds(), (std::vector<UINT> { 1802, 187, 0, 1199, 183, 0, 184, 0, 1794, 1798 }));

    Select({ text.Get() });
    EXPECT_EQ(ContextIds(), textIds);
}
