/*
 * Saves transforms, curves and points to bytes through an archive, loads them again and compares
 * the two. StoreArchive and LoadArchive run a lambda over a storing or a loading archive, and
 * loads have to come in the order of the saves. One test pins the exact bytes of a transform. The
 * others feed altered or shortened bytes and look at the exception cause that LoadCause returns.
 */
#include <afx.h>
#include <Quarn2D.h>
#include <TestSupport/ArchiveBytes.h>
#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// Closed state and point count are settled first, so the loop can index both curves; then each
// point and its type must match exactly.
bool SameCurve(const Q2DCurve &a, const Q2DCurve &b)
{
    if (a.IsClosed() != b.IsClosed() || a.GetPointCount() != b.GetPointCount()) return false;
    for (INT_PTR i = 0; i < a.GetPointCount(); ++i)
        if (a.GetPoint(i) != b.GetPoint(i) || a.GetType(i) != b.GetType(i)) return false;
    return true;
}

// Collects unlike curves in one path: a closed one made of a cubic and an ellipse, a rectangle and
// one without points.
Q2DPolyCurve SamplePath()
{
    Q2DPolyCurve path;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(-5, 7));
    // The end point holds the largest and the smallest 32-bit coordinate. The smallest is written
    // as a difference because 2147483648 does not fit an int before the minus sign applies.
    c->AddCubic(CPoint(100, -200), CPoint(300, 400), CPoint(2147483647, -2147483647 - 1), Q2DNK_SMART,
                Q2DNK_SYMMETRIC);
    c->AppendEllipse(1000, 500, 1234, -20000, 0, 0);
    c->AddClose();
    path.Add(c);
    path.AddRect(CRect(1, 2, 3, 4));
    // A curve without points must keep its place in the path, or later curves would move up on
    // loading.
    path.Add(new Q2DCurve);
    return path;
}

TEST(Q2DArchive, EverySavedClassLoadsBackEqual)
{
    // Transforms, as MFC objects through the archive's object form.
    const Q2DLtGeneral general = Q2DLtGeneral(1.5, -0.25, 1e9, 3, 4, -7.125) + Q2DLtRotate(1234);
    Q2DLtPlanar planar(Q2DMatrix3x3(1, 2, 3, 4, 5, 6, 0.001, -0.002, 1.5));
    const Q2DLtScale scale(2.5, -0.5);
    const Q2DLtTranslate move(-12.75, 1e12);
    const Q2DLtRotate turn(0.75, Q2DLtRotate::Radians);
    const std::vector<const Q2DLtBase *> transforms = { &general, &planar, &scale, &move, &turn };
    const auto bytes = StoreArchive([&](CArchive &ar) {
        // The cast picks the archive's object form, which writes the class ahead of the data so
        // that loading can create the right one.
        for (auto *t : transforms) ar << static_cast<const CObject *>(t);
    });
    LoadArchive(bytes, [&](CArchive &ar) {
        for (auto *t : transforms) {
            CObject *p = nullptr;
            ar >> p;
            // The loaded object is new and belongs to the caller; it is owned before the
            // assertion, which may leave the lambda.
            std::unique_ptr<CObject> owned(p);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetRuntimeClass(), t->GetRuntimeClass());
            EXPECT_TRUE(*static_cast<Q2DLtBase *>(p) == *t) << t->GetRuntimeClass()->m_lpszClassName;
        }
    });

    // Geometry, through each class's own Serialize.
    Q2DPolyCurve path = SamplePath();
    Q2DArrayPoint pts(CRect(-1, -2, 3, 4));
    pts.Add(INT32_MIN, INT32_MAX);
    // 1e-300 would become 0 if a coordinate passed through a float.
    Q2DDblRect rect(0.1, 0.9, -0.25, 1e-300);
    Q2DDblPoint point(-1.5, 2.75);
    const auto geometry = StoreArchive([&](CArchive &ar) {
        path.Serialize(ar);
        pts.Serialize(ar);
        rect.Serialize(ar);
        point.Serialize(ar);
    });
    Q2DPolyCurve path2;
    path2.AddRect(CRect(9, 9, 9, 9));  // replaced by the load
    Q2DArrayPoint pts2;
    Q2DDblRect rect2;
    Q2DDblPoint point2;
    LoadArchive(geometry, [&](CArchive &ar) {
        path2.Serialize(ar);
        pts2.Serialize(ar);
        rect2.Serialize(ar);
        point2.Serialize(ar);
    });
    ASSERT_EQ(path2.GetSize(), path.GetSize());
    for (INT_PTR i = 0; i < path.GetSize(); ++i) EXPECT_TRUE(SameCurve(*path.GetAt(i), *path2.GetAt(i))) << i;
    ASSERT_EQ(pts2.GetSize(), pts.GetSize());
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) EXPECT_EQ(pts2[i], pts[i]);
    EXPECT_EQ(rect2, rect);
    EXPECT_EQ(point2, point);
}

TEST(Q2DArchive, GeneralTransformIsStoredUnderItsOwnNameWithItsSchemaFirst)
{
    const Q2DLtGeneral t(1, 0, 0.5, 0, 1, -2);
    const auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(&t); });
    const std::string name = "Q2DLtGeneral";
    // MFC's record for a class seen for the first time: the tag 0xFFFF, the class schema 1 and the
    // name's length, 16 bits each, then the name without a terminator.
    std::vector<BYTE> expected = { 0xFF, 0xFF, 1, 0, BYTE(name.size()), 0 };
    expected.insert(expected.end(), name.begin(), name.end());
    for (BYTE b : { 1, 0, 0, 0 }) expected.push_back(b);  // the class's own schema
    // The six numbers follow in the order of the constructor's arguments as raw 8-byte doubles,
    // making 6 + 12 + 4 + 48 = 70 bytes in all.
    for (double v : { 1.0, 0.0, 0.5, 0.0, 1.0, -2.0 }) {
        BYTE raw[8];
        std::memcpy(raw, &v, 8);
        expected.insert(expected.end(), raw, raw + 8);
    }
    EXPECT_EQ(bytes, expected);
}

TEST(Q2DArchive, NewerSchemaIsRefused)
{
    struct Case {
        const char *name;
        std::function<void(CArchive &)> load;
    };
    const Case cases[] = {
        { "general", [](CArchive &ar) { Q2DLtGeneral t; t.Serialize(ar); } },
        { "planar", [](CArchive &ar) { Q2DLtPlanar t; t.Serialize(ar); } },
        { "rotate", [](CArchive &ar) { Q2DLtRotate t; t.Serialize(ar); } },
        { "curve", [](CArchive &ar) { Q2DCurve c; c.Serialize(ar); } },
        { "path", [](CArchive &ar) { Q2DPolyCurve c; c.Serialize(ar); } },
        { "points", [](CArchive &ar) { Q2DArrayPoint p; p.Serialize(ar); } },
        { "double rectangle", [](CArchive &ar) { Q2DDblRect r; r.Serialize(ar); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> newer = { 2, 0, 0, 0 };
        // The zeros behind the schema leave enough to read, so the refusal comes from the number
        // and not from the end of the data.
        newer.resize(200, 0);
        EXPECT_EQ(LoadCause(newer, c.load), CArchiveException::badSchema);
        std::vector<BYTE> none(200, 0);  // schema 0 was never written
        EXPECT_EQ(LoadCause(none, c.load), CArchiveException::badSchema);
    }
    // Inside an object: the object's own record is refused the same way.
    Q2DLtGeneral t;
    auto bytes = StoreArchive([&](CArchive &ar) { ar << static_cast<const CObject *>(&t); });
    // Six bytes of class record and twelve letters of name lead to offset 18, the low byte of the
    // object's own schema.
    bytes[6 + 12] = 7;
    EXPECT_EQ(LoadCause(bytes,
                        [](CArchive &ar) {
                            CObject *p = nullptr;
                            ar >> p;
                            delete p;
                        }),
              CArchiveException::badSchema);
}

TEST(Q2DArchive, DamagedPathsFailCleanly)
{
    Q2DPolyCurve path = SamplePath();
    const auto bytes = StoreArchive([&](CArchive &ar) { path.Serialize(ar); });
    // Every cut short of the end is an end-of-file, never a crash or a huge allocation.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // Cuts go in steps of 7 from the empty archive on and stop short of the full length, which
        // would load.
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_EQ(LoadCause(part, [](CArchive &ar) { Q2DPolyCurve p; p.Serialize(ar); }), CArchiveException::endOfFile)
            << cut;
    }
    // A count far beyond the data.
    std::vector<BYTE> lying = { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F };
    // Any cause but -1 passes, so the test does not fix how the count is refused.
    EXPECT_NE(LoadCause(lying, [](CArchive &ar) { Q2DCurve c; c.Serialize(ar); }), -1);
}

}  // namespace
