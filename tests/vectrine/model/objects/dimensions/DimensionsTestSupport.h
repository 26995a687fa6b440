// Dimension lines for the tests: made as the dimension tools make them (a
// router of the kind, then the ends, then a reroute), with their label in a
// known face and size so that text boxes are the same on every run.
#pragma once

#include "../../CoreTestSupport.h"

#include "model/objects/StoryFactory.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/text/TextAtt.h"
#include "model/units/Measure.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DOutline.h>
#include <Story/GlyphAtts.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <Story/Unit.h>
#include <TestSupport/ArchiveBytes.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace DimensionsTest {

using Polyline = std::vector<CPoint>;

inline void SetFace(CTextAtt& frame, const wchar_t* face, int size)
{
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetFace(face);
    delta->SetInt(Story::GlyphIntSize, size);
    Story::CStory& story = *frame.GetStory();
    story.ApplyGlyphDelta(0, story.GetClientGlyphCount() + 1, *delta);
    Kernel::CPtr<Story::CGlyphAtts> defaults(delta->Apply(story.GetDefaultGlyphAtts()));
    story.SetDefaultGlyphAtts(defaults);
}

// The route as polylines, in the outline's order (empty ones included).
inline std::vector<Polyline> Route(const CConnectorDo& line)
{
    std::vector<Polyline> result;
    const Q2DOutline& route = line.GetRoute();
    for (INT_PTR i = 0; i < route.GetSize(); ++i) {
        const Q2DArrayPoint& points = route.GetAt(i)->GetPoints();
        result.emplace_back(points.GetData(), points.GetData() + points.GetSize());
    }
    return result;
}

inline CString LabelText(const CDimensionLineDo& line)
{
    return line.GetTextAtt()->GetStory()->GetText();
}

inline TestSupport::Bytes StoreObjects(std::initializer_list<CObject*> objects)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        for (CObject* pObject : objects)
            ar.WriteObject(pObject);
    });
}

inline std::vector<CBaseDoPtr> LoadObjects(const TestSupport::Bytes& bytes, int count)
{
    std::vector<CBaseDoPtr> objects;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        for (int i = 0; i < count; ++i) {
            CBaseDo* pObject = nullptr;
            ar >> pObject;
            objects.emplace_back(pObject);
        }
    });
    return objects;
}

inline int LoadCause(const TestSupport::Bytes& bytes, int count = 1)
{
    return TestSupport::LoadCause(bytes, [count](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        std::vector<CBaseDoPtr> owners;
        for (int i = 0; i < count; ++i) {
            CBaseDo* pObject = nullptr;
            ar >> pObject;
            owners.emplace_back(pObject);
        }
    });
}

class DimensionTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        SetUnitsPerInch(72000);
    }
    void TearDown() override
    {
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // A dimension line of the router kind through the ends, text at its
    // automatic place, labelled in DejaVu Sans of the size.
    Kernel::CPtr<CDimensionLineDo> Make(int kind, std::initializer_list<CPoint> ends, int textSize = 10000)
    {
        Kernel::CPtr<CDimensionLineDo> line = new CDimensionLineDo;
        line->SetDocumentRoot(&m_root);
        SetFace(*line->GetTextAtt(), L"DejaVu Sans", textSize);
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, line.Get()));
        line->SetRouter(router.get(), false);
        int i = 0;
        for (const CPoint& end : ends)
            line->SetEndPoint(i++, end);
        line->Reroute(false);
        return line;
    }

    // Drags the text handle to the point, as the node tool does.
    static void DragText(CDimensionLineDo& line, const CPoint& point)
    {
        Q2DArrayPoint handles;
        CArray<int> indices;
        line.GetNodeHandles(handles, &indices);
        for (INT_PTR i = 0; i < indices.GetSize(); ++i)
            if (indices[i] == -1)
                line.GetRouter()->SetNode(static_cast<int>(i), point);
        line.Reroute(false);
    }

    // The text's box grown by 5000 about its anchor, as the routers cut
    // and lead to it.
    static CRect TextRect(const CDimensionLineDo& line)
    {
        return TextRectAbout(line.GetTextBox(), line.GetDimensionRouter()->GetTextAnchor());
    }

    CStoryFactory m_factory;
    Story::CRoot m_root { &m_factory, Story::CUnit(72000) };
};

} // namespace DimensionsTest

inline std::ostream& operator<<(std::ostream& out, const CPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}
