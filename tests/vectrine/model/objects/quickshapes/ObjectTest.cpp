// The QuickShape object: its design rectangle and transform, kind changes,
// scaling, handles from the user and from documents, and its records.
#include "QuickShapesTestSupport.h"

#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/quickshapes/QsGroup2Do.h"
#include "model/objects/quickshapes/QsGroup3Do.h"
#include "model/objects/quickshapes/file/QuickShapeFile.h"
#include "tools/QuickShapeSelectMt.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace QuickShapesTest;
using TestSupport::Bytes;

namespace {

Kernel::CPtr<CQShapeDo> MakeShape(int kind, const CRect& bounds)
{
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(kind);
    shape->SetBounds(bounds);
    return shape;
}

CPoint Mapped(const Q2DLtGeneral& t, CPoint p)
{
    t.ApplyTo(p);
    return p;
}

// The offset of the first occurrence of the needle in the bytes.
size_t Find(const Bytes& bytes, const Bytes& needle)
{
    auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

} // namespace

TEST(QuickShapeObject, SmallRequestsAreBuiltInABoxScaledBack)
{
    struct Row { CRect request; CRect design; };
    const Row rows[] = {
        { CRect(0, 0, 1, 1000), CRect(0, 0, 30, 30000) },
        { CRect(0, 0, 0, 100), CRect(0, 0, 30000, 30000) },
        { CRect(0, 0, 1000, 1), CRect(0, 0, 30000, 30) },
        { CRect(0, 0, -1000, 1), CRect(0, 0, 30000, -30) },  // a mirrored box
        { CRect(100, 200, 2100, 1200), CRect(100, 200, 2100, 1200) },
        { CRect(0, 0, 600, 600), CRect(0, 0, 600, 600) },
    };
    for (const Row& row : rows) {
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(0);
        shape->SetDesignRect(row.request, Q2DLtGeneral());
        EXPECT_EQ(shape->GetDesignRect(), row.design) << row.request.right << "x" << row.request.bottom;
        EXPECT_EQ(shape->GetGeometry()->GetWidth(), row.request.Width());
        EXPECT_EQ(shape->GetGeometry()->GetHeight(), row.request.Height());
        // The transform takes the box back onto the request.
        const CRect& d = row.design;
        if (d.Width() != 0 && d.Height() != 0 && row.request.Width() != 0) {
            EXPECT_EQ(Mapped(shape->GetTransform(), d.TopLeft()), row.request.TopLeft());
            EXPECT_EQ(Mapped(shape->GetTransform(), d.BottomRight()), row.request.BottomRight());
        }
    }
}

TEST(QuickShapeObject, SwitchingTheKindKeepsPlaceSizeAndAttributes)
{
    // A 10 x 5 cm rectangle with a fill and a line becomes a star.
    const CRect bounds(72000, 36000, 72000 + 283465, 36000 + 141732);
    Kernel::CPtr<CQShapeDo> shape = MakeShape(0, bounds);
    shape->SetFill(QuarnGDI::CFillSolid(RGB(10, 20, 30)), false, true);
    shape->SetLineStyle(QuarnGDI::CLineStyleSolid(2000), QuarnGDI::CLineStyle::MaskAll);
    shape->SetHandleValue(0, 100);
    ASSERT_EQ(shape->GetBoundsRect(0), bounds);
    const Q2DLtGeneral transform = shape->GetTransform();

    shape->SetKind(5);
    EXPECT_EQ(shape->GetKind(), 5);
    EXPECT_EQ(shape->GetTypeName(), CString(L"Quick Star"));
    EXPECT_EQ(shape->GetDesignRect(), bounds);
    EXPECT_TRUE(shape->GetTransform() == transform);
    ASSERT_EQ(shape->GetHandleCount(), 4);
    const int defaults[] = { 2, 382, 526, 9000 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shape->GetHandleValue(i), defaults[i]) << i;
    // The star's top tip touches the old top edge, in the middle.
    const CRect star = shape->GetBoundsRect(0);
    EXPECT_EQ(star.top, bounds.top);
    EXPECT_TRUE(bounds.PtInRect(star.TopLeft()) || star.TopLeft() == bounds.TopLeft());
    EXPECT_LE(star.right, bounds.right);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CFillSolid*>(&shape->GetFill(false, true)), nullptr);
    EXPECT_TRUE(shape->HasLine());

    // Kinds outside the table become rectangles.
    for (int kind : { -1, 37, 65535 }) {
        shape->SetKind(kind);
        EXPECT_EQ(shape->GetKind(), 0) << kind;
        EXPECT_EQ(shape->GetDesignRect(), bounds) << kind;
    }
    EXPECT_EQ(shape->GetSelectToolClass(), RUNTIME_CLASS(CQuickShapeSelectMt));
}

TEST(QuickShapeObject, ScalingMovesIntoTheDesignRectangle)
{
    // A rounded rectangle scaled to twice its width keeps circular corners:
    // it is rebuilt at the new size with an unscaled transform.
    Kernel::CPtr<CQShapeDo> shape = MakeShape(0, CRect(0, 0, 20000, 10000));
    shape->SetHandleValue(0, 0);
    shape->Transform(Q2DLtGeneral(Q2DLtScale(2, 1)));
    EXPECT_EQ(shape->GetDesignRect(), CRect(0, 0, 40000, 10000));
    const Q2DLtScale scale = shape->GetTransform().GetScale();
    EXPECT_DOUBLE_EQ(scale.GetScaleX(), 1);
    EXPECT_DOUBLE_EQ(scale.GetScaleY(), 1);
    EXPECT_EQ(shape->GetBoundsRect(0), CRect(0, 0, 40000, 10000));
    Q2DPolyPolyCurve curves;
    shape->GetCurves(&curves);
    const auto nodes = Nodes(*curves.GetAt(0)->GetAt(0));
    // The end is a semicircle of radius 5000: its top node sits 5000 in.
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), CPoint(5000, 0)), nodes.end());
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), CPoint(35000, 0)), nodes.end());

    // A rotation stays in the transform; the size stays in the design.
    shape->Transform(Q2DLtGeneral(CPoint(20000, 5000), Q2DLtRotate(9000)));
    EXPECT_EQ(shape->GetDesignRect(), CRect(0, 0, 40000, 10000));
    const CRect turned = shape->GetBoundsRect(0);
    EXPECT_EQ(turned.Width(), 10000);
    EXPECT_EQ(turned.Height(), 40000);

    // Shrinking below the smallest side keeps a 600-unit design side.
    Kernel::CPtr<CQShapeDo> tiny = MakeShape(1, CRect(0, 0, 1000, 1000));
    tiny->Transform(Q2DLtGeneral(Q2DLtScale(0.1, 1)));
    EXPECT_EQ(tiny->GetDesignRect().Width(), 600);
    EXPECT_EQ(tiny->GetBoundsRect(0).Width(), 100);
    // A mirror builds upright and mirrors back.
    Kernel::CPtr<CQShapeDo> arrow = MakeShape(3, CRect(0, 0, 1000, 2000));
    const CRect upright = arrow->GetBoundsRect(0);
    arrow->Transform(Q2DLtGeneral(Q2DLtScale(1, -1)));
    EXPECT_EQ(arrow->GetDesignRect(), CRect(0, 0, 1000, -2000));
    EXPECT_EQ(arrow->GetBoundsRect(0), CRect(upright.left, -upright.bottom, upright.right, -upright.top));
}

TEST(QuickShapeObject, HandlesFromTheUserAreClampedAndTracksMapPoints)
{
    Kernel::CPtr<CQShapeDo> shape = MakeShape(0, CRect(0, 0, 10000, 10000));
    const std::pair<int, int> values[] = { { 5000, 1000 }, { -5, 0 }, { 700, 700 }, { INT_MIN, 0 } };
    for (auto [given, kept] : values) {
        shape->SetHandleValue(0, given);
        EXPECT_EQ(shape->GetHandleValue(0), kept) << given;
    }
    // Points on a track: along its longer extent, the vertical one on a tie.
    struct Row { CRect track; CPoint p; int value; };
    const Row rows[] = {
        { CRect(0, 0, 200, 10), CPoint(50, 90), 250 },
        { CRect(0, 0, 10, 200), CPoint(90, 50), 250 },
        { CRect(0, 0, 100, 100), CPoint(10, 70), 700 },
        { CRect(0, 0, 0, 0), CPoint(10, 70), 0 },          // no track at all
        { CRect(0, 0, 100, 0), CPoint(300, 0), 1000 },     // beyond the end
    };
    for (const Row& row : rows) {
        shape->SetHandleFromPoint(0, row.track, row.p);
        EXPECT_EQ(shape->GetHandleValue(0), row.value) << row.p.x << "," << row.p.y;
    }
    shape->SetHandleValue(0, 250);
    EXPECT_EQ(shape->GetHandlePoint(0, CRect(100, 0, 500, 0)), CPoint(200, 0));
    shape->ResetHandles(-1);
    EXPECT_EQ(shape->GetHandleValue(0), 500);
}

TEST(QuickShapeObject, EveryKindAndClassRoundTrips)
{
    CRuntimeClass* const classes[] = { RUNTIME_CLASS(CQShapeDo), RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CQsGroup2Do),
                                       RUNTIME_CLASS(CQsGroup3Do) };
    for (CRuntimeClass* pClass : classes) {
        for (int kind = 0; kind <= 36; ++kind) {
            CBaseDoPtr object = static_cast<CBaseDo*>(pClass->CreateObject());
            auto* pShape = static_cast<CQShapeDo*>(object.Get());
            pShape->SetKind(kind);
            pShape->SetBounds(CRect(1000, 2000, 51000, 32000));
            for (int i = 0; i < pShape->GetHandleCount(); ++i)
                pShape->SetHandleValue(i, pShape->GetHandleMax(i) / 3);
            pShape->Transform(Q2DLtGeneral(CPoint(0, 0), Q2DLtRotate(3000)));
            pShape->SetLineStyle(QuarnGDI::CLineStyleSolid(500), QuarnGDI::CLineStyle::MaskAll);

            const Bytes bytes = StoreObject(pShape);
            CBaseDoPtr loaded = LoadObject(bytes);
            ASSERT_TRUE(loaded) << pClass->m_lpszClassName << " " << kind;
            ASSERT_EQ(loaded->GetRuntimeClass(), pClass);
            auto* pLoaded = static_cast<CQShapeDo*>(loaded.Get());
            EXPECT_EQ(pLoaded->GetKind(), kind) << pClass->m_lpszClassName;
            EXPECT_EQ(pLoaded->GetTypeName(), pShape->GetTypeName());
            EXPECT_EQ(pLoaded->GetDesignRect(), pShape->GetDesignRect());
            EXPECT_TRUE(pLoaded->GetTransform() == pShape->GetTransform());
            ASSERT_EQ(pLoaded->GetHandleCount(), pShape->GetHandleCount());
            for (int i = 0; i < pShape->GetHandleCount(); ++i) {
                EXPECT_EQ(pLoaded->GetHandleValue(i), pShape->GetHandleValue(i)) << kind;
                EXPECT_EQ(pLoaded->GetHandleMax(i), pShape->GetHandleMax(i)) << kind;
            }
            EXPECT_EQ(pLoaded->GetBoundsRect(1), pShape->GetBoundsRect(1)) << kind;
            EXPECT_EQ(TestSupport::Hex(StoreObject(pLoaded)), TestSupport::Hex(bytes)) << kind;

            // A copy carries the same geometry.
            CBaseDoPtr copy = pShape->Clone();
            EXPECT_EQ(copy->GetBoundsRect(1), pShape->GetBoundsRect(1)) << kind;
        }
    }
    // The group classes report their kind counts.
    EXPECT_EQ(CQsGroup1Do(0).GetKindCount(), 25);
    EXPECT_EQ(CQsGroup2Do(0).GetKindCount(), 37);
}

TEST(QuickShapeObject, OlderRecordsMapTheirKinds)
{
    struct Row { CRuntimeClass* pClass; int stored; int kind; };
    const Row rows[] = {
        { RUNTIME_CLASS(CQsGroup2Do), 3, 28 },  // a chevron
        { RUNTIME_CLASS(CQsGroup2Do), 6, 6 },
        { RUNTIME_CLASS(CQsGroup1Do), 3, 3 },
        { RUNTIME_CLASS(CQsGroup3Do), 2, 33 },
        { RUNTIME_CLASS(CQShapeDo), 5, 5 },
        { RUNTIME_CLASS(CQShapeDo), 200, 0 },   // beyond the table: a rectangle
    };
    const CRect bounds(123457, 234567, 345677, 456787);
    for (const Row& row : rows) {
        CBaseDoPtr object = static_cast<CBaseDo*>(row.pClass->CreateObject());
        auto* pShape = static_cast<CQShapeDo*>(object.Get());
        pShape->SetKind(row.kind);
        pShape->SetBounds(bounds);
        const Bytes current = StoreObject(pShape);
        // The same record as schema 16 with the kind as the older version
        // numbered it: the schema follows the class header, the kind word
        // stands just before the design rectangle.
        Bytes older = current;
        const size_t header = 2 + 2 + 2 + std::strlen(row.pClass->m_lpszClassName);
        ASSERT_EQ(older[header], 17);
        older[header] = 16;
        Bytes rect;
        rect.Dword(bounds.left).Dword(bounds.top);
        const size_t at = Find(older, rect);
        ASSERT_NE(at, std::string::npos);
        older[at - 2] = static_cast<BYTE>(row.stored);
        older[at - 1] = static_cast<BYTE>(row.stored >> 8);
        CBaseDoPtr loaded = LoadObject(older);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(static_cast<CQShapeDo*>(loaded.Get())->GetKind(), row.kind) << row.pClass->m_lpszClassName;
        // Saved again it is the current record.
        if (row.stored != 200 && row.pClass != RUNTIME_CLASS(CQShapeDo)) {
            EXPECT_EQ(TestSupport::Hex(StoreObject(loaded)), TestSupport::Hex(current)) << row.pClass->m_lpszClassName;
        }
    }
    CString chevron;
    GetKindName(chevron, 28);
    EXPECT_EQ(chevron, CString(L"Quick Chevron"));

    // Schemas outside 2..17 are refused.
    Kernel::CPtr<CQShapeDo> shape = MakeShape(2, bounds);
    const Bytes bytes = StoreObject(shape);
    const size_t header = 2 + 2 + 2 + std::strlen("CQShapeDo");
    for (BYTE schema : { 1, 18 }) {
        Bytes changed = bytes;
        changed[header] = schema;
        EXPECT_EQ(LoadCause(changed), CArchiveException::badSchema) << int(schema);
    }
}

TEST(QuickShapeObject, HandleValuesFromDocumentsStayButBuildBounded)
{
    // What a damaged record may hold: values of 0, negative and 2^31 - 1
    // with maxima of 0, negative, 1 and 2^31 - 1. The values stay as read;
    // every kind still builds a bounded outline of a bounded size.
    const CRect bounds(0, 0, 100000, 60000);
    const int values[] = { 0, -1, INT_MIN, INT_MAX };
    const int maxima[] = { 0, -7, 1, INT_MAX };
    for (int kind = 0; kind <= 36; ++kind) {
        Kernel::CPtr<CQShapeDo> shape = MakeShape(kind, bounds);
        for (int value : values) {
            for (int maximum : maxima) {
                for (int i = 0; i < shape->GetHandleCount(); ++i)
                    shape->GetGeometry()->SetHandle(i, CQuickShapeInfo::Handle { shape->GetHandleTrack(i), maximum, value });
                shape->InvalidateAll();
                EXPECT_EQ(shape->GetHandleValue(0), value);
                Q2DPolyPolyCurve curves;
                shape->GetCurves(&curves);
                INT_PTR points = 0;
                for (INT_PTR m = 0; m < curves.GetSize(); ++m)
                    for (INT_PTR c = 0; c < curves.GetAt(m)->GetSize(); ++c)
                        points += curves.GetAt(m)->GetAt(c)->GetPointCount();
                EXPECT_LT(points, 20000) << kind << " " << value << " " << maximum;
                const CRect box = curves.GetBBox();
                CRect limit = bounds;
                limit.InflateRect(bounds.Width() / 4, bounds.Height() / 4);
                EXPECT_TRUE(box.IsRectEmpty() || (limit.PtInRect(box.TopLeft()) && box.right <= limit.right &&
                                                  box.bottom <= limit.bottom))
                    << kind << " " << value << " " << maximum << ": " << box.left << "," << box.top << ","
                    << box.right << "," << box.bottom;
                // The label and the handle point answer too.
                CString label;
                shape->GetHandleLabel(label, 0);
                shape->GetHandlePoint(0, CRect(0, 0, 100, 0));
            }
        }
    }
    // A design rectangle far beyond any page builds nothing rather than
    // overflowing.
    Kernel::CPtr<CQShapeDo> distant = MakeShape(5, bounds);
    distant->GetGeometry()->SetDesignRect(CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    distant->InvalidateAll();
    Q2DPolyPolyCurve none;
    distant->GetCurves(&none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(QuickShapeObject, FileKindsDrawTheFallbackSquareWithoutASymbolsFile)
{
    for (int kind = 31; kind <= 36; ++kind) {
        Kernel::CPtr<CQShapeDo> shape = MakeShape(kind, CRect(1000, 1000, 41000, 21000));
        EXPECT_EQ(shape->GetTypeName(), CString(L"Missing")) << kind;
        EXPECT_EQ(shape->GetHandleMax(0), 0);
        EXPECT_EQ(shape->GetBoundsRect(0), CRect(1000, 1000, 41000, 21000)) << kind;
        Q2DPolyPolyCurve curves;
        shape->GetCurves(&curves);
        ASSERT_EQ(CurveCount(curves), 1);
        EXPECT_EQ(Vertices(*curves.GetAt(0)->GetAt(0)).size(), 4u);
        CString label;
        shape->GetHandleLabel(label, 0);
        EXPECT_EQ(label.Left(8), CString(L"Missing:"));
        // A copy keeps the file shape and its handle.
        CBaseDoPtr copy = shape->Clone();
        auto* pFile = dynamic_cast<const CQuickShapeFile*>(static_cast<CQShapeDo*>(copy.Get())->GetGeometry());
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(pFile->GetFileIndex(), kind - 31);
    }
}
