// The document's selection: its object list and key object, bounds and
// centre, drag outlines, descriptions, stacking order, the selection box and
// the "Selection" stream.
#include "ViewTestSupport.h"

#include "model/objects/GroupDo.h"
#include "model/selection/NodeRefList.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyPolyCurve.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ObjectsTest;
using namespace ViewTest;
using TestSupport::ArchiveCause;
using TestSupport::Bytes;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

// Checks a document's selection through a fixture that gives every test the same setting: a
// two-spread document, three rectangles stepping diagonally down spread 0, and one object on
// spread 1. Some tests drive the document's own selection; others build separate CSelection
// objects, with or without a document, to compare, sort or load. The rectangles are placed in
// index order, so their index is also their stacking order, which the sorting, selection box and
// stream tests rely on.
class SelectionTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        doc = MakeDoc(2);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to place
        // or select objects on a missing spread.
        ASSERT_EQ(doc->GetSpreadCount(), 2);
        for (int i = 0; i < 3; ++i)
            objects.push_back(Place(*doc, 0, CRect(i * 100, i * 100, i * 100 + 50, i * 100 + 60)).Get());
        other = Place(*doc, 1, CRect(0, 0, 10, 10)).Get();
    }

    CSelection& Selection() { return doc->GetSelection(); }

    // Members are destroyed in reverse order, so the object pointers below are released before the
    // document goes. Keep the document first.
    std::unique_ptr<CVectrineDoc> doc;
    CBaseDoVector objects;
    CBaseDoPtr other;
};

TEST_F(SelectionTest, ListChangesKeepTheKeyObjectAndSpreadInStep)
{
    CSelection& s = Selection();
    // The object added last becomes the key, here objects[1].
    s.AddObjects({ objects[0], objects[1] }, 0);
    EXPECT_EQ(s.GetSpreadIndex(), 0);
    EXPECT_EQ(s.GetKeyObject(), objects[1].Get());

    // Another spread replaces the selection rather than extending it.
    s.AddObjects({ other }, 1);
    ASSERT_EQ(s.GetCount(), 1);
    EXPECT_EQ(s.GetSpreadIndex(), 1);

    s.SetObjects({ objects[0], objects[1], objects[2] }, 0);
    s.InsertAt(CBaseDoPtr(), 0);  // nothing
    s.RemoveAt(s.IndexOf(objects[1].Get()));
    EXPECT_EQ(s.GetKeyObject(), objects[2].Get());  // not the removed one
    // Inserting makes the object the key even at the front: the list is now 1, 0, 2 with
    // objects[1] as key.
    s.InsertAt(objects[1], 0);
    EXPECT_EQ(s.GetKeyObject(), objects[1].Get());
    s.RemoveAt(0);  // the key goes: the last object takes its place
    EXPECT_EQ(s.GetKeyObject(), objects[2].Get());
    // The higher index goes first so that index 0 is still valid afterwards. Emptying the list
    // also clears the key and sets the spread index back to -1.
    s.RemoveAt(1);
    s.RemoveAt(0);
    EXPECT_EQ(s.GetKeyObject(), nullptr);
    EXPECT_EQ(s.GetSpreadIndex(), -1);
}

TEST_F(SelectionTest, EveryChangeOfTheObjectListEmptiesTheSelectedNodes)
{
    // Each entry pairs a name for the failure message with one way of changing the list. The load
    // entry stores a second selection and reads it into the one under test.
    const std::vector<std::pair<std::string, std::function<void(CSelection&)>>> changes {
        { "add", [&](CSelection& s) { s.Add(objects[2].Get()); } },
        { "insert", [&](CSelection& s) { s.InsertAt(objects[2], 0); } },
        { "remove", [&](CSelection& s) { s.RemoveAt(0); } },
        { "remove all", [&](CSelection& s) { s.RemoveAll(); } },
        { "set single", [&](CSelection& s) { s.SetSingle(objects[1].Get(), 0); } },
        { "add objects", [&](CSelection& s) { s.AddObjects({ objects[2] }, 0); } },
        { "load", [&](CSelection& s) {
             CSelection source(doc.get());
             source.SetObjects({ objects[0] }, 0);
             const Bytes bytes = StoreArchive([&](CArchive& ar) { source.Serialize(ar); });
             LoadArchive(bytes, [&](CArchive& ar) { s.Serialize(ar); });
         } },
    };
    for (const auto& [name, change] : changes) {
        CSelection& s = Selection();
        s.SetObjects({ objects[0], objects[1] }, 0);
        // The node has to go in after SetObjects, which changes the list itself and would empty
        // the nodes again.
        s.GetSelectedNodes().Add(NodeRef { 0, 0, 1 });
        ASSERT_EQ(s.GetSelectedNodes().Count(), 1);
        change(s);
        EXPECT_EQ(s.GetSelectedNodes().Count(), 0) << name;
    }
}

TEST_F(SelectionTest, CentreOfOneObjectIsItsOwnAndMovesOnlyWithCleanBounds)
{
    CSelection& s = Selection();
    s.SetSingle(objects[0].Get(), 0);
    // With a single object selected the centre is written through to the object's own rotation
    // centre.
    s.SetCentre(CPoint(7, 9));
    EXPECT_EQ(s.GetCentre(), CPoint(7, 9));
    EXPECT_EQ(objects[0]->GetRotationCentre(), CPoint(7, 9));

    const Q2DLtGeneral move { Q2DLtTranslate(1000, 0) };
    struct Case { bool clean; CPoint expected; };
    for (const Case& c : { Case { true, CPoint(1500, 400) }, Case { false, CPoint(500, 400) } }) {
        s.SetObjects({ objects[0], objects[1] }, 0);
        s.SetCentre(CPoint(500, 400));  // recomputes the bounds: clean
        if (!c.clean)
            s.SetDirty();
        // With clean bounds the centre moves along with the objects, from 500 to 1500; when dirty,
        // it stays at 500.
        s.Transform(move, 0);
        EXPECT_EQ(s.GetCentre(), c.expected) << c.clean;
        // Moves the objects back, so that the second case starts from the same positions as the
        // first.
        s.Transform(Q2DLtGeneral(Q2DLtTranslate(-1000, 0)), 0);
    }
}

TEST_F(SelectionTest, LargeSelectionsGiveTheirBoundsAsTheOnlyOutline)
{
    auto simple = [](int count) {
        CBaseDoVector list;
        for (int i = 0; i < count; ++i)
            list.emplace_back(MakeRect(CRect(i * 10, 0, i * 10 + 5, 5)).Get());
        return list;
    };
    CBaseDoVector six = simple(6);
    // One entry in the list, but it counts as its six children, so it is large just as six loose
    // objects are.
    CBaseDoVector groupOfSix { MakeGroup({ six[0].Get(), six[1].Get(), six[2].Get(), six[3].Get(), six[4].Get(),
                                           six[5].Get() }).Get() };
    struct Case { const char* name; CBaseDoVector list; INT_PTR outlines; };
    const Case cases[] = {
        { "six objects", simple(6), 1 },
        { "five objects", simple(5), 5 },
        { "a group of six", groupOfSix, 1 },
    };
    for (const Case& c : cases) {
        CSelection s;
        for (const CBaseDoPtr& o : c.list)
            s.Add(o.Get());
        Q2DPolyPolyCurve outline;
        s.GetOutline(outline);
        EXPECT_EQ(outline.GetSize(), c.outlines) << c.name;
    }
    // The limit counts down by children or 1 per object; an empty selection
    // is large only for a limit of 0 or less.
    CSelection empty;
    EXPECT_FALSE(empty.IsLarge(1));
    EXPECT_TRUE(empty.IsLarge(0));
    CSelection three;
    for (const CBaseDoPtr& o : simple(3))
        three.Add(o.Get());
    // Three objects take a limit of 3 down to 0, which is large; a limit of 4 still has 1 left,
    // which is not.
    EXPECT_TRUE(three.IsLarge(3));
    EXPECT_FALSE(three.IsLarge(4));
}

TEST_F(SelectionTest, DescriptionNamesTheObjectOrCountsThem)
{
    CSelection& s = Selection();
    EXPECT_EQ(s.GetDescription(), CString(L"Empty Selection"));
    s.SetSingle(objects[0].Get(), 0);
    EXPECT_EQ(s.GetDescription(), objects[0]->GetTypeName());
    // A name replaces the type name in the description of a single object, but has no part in the
    // count below.
    objects[0]->SetName(L"Sun");
    EXPECT_EQ(s.GetDescription(), CString(L"Sun"));
    s.SetObjects(objects, 0);
    EXPECT_EQ(s.GetDescription(), CString(L"3 Objects"));
}

TEST_F(SelectionTest, SortOrdersByStackingOrEdgesAndNeedsASpread)
{
    CSelection s(doc.get());
    for (int i : { 2, 0, 1 })
        s.Add(objects[i].Get());
    CSelection noSpread;
    for (int i : { 2, 0, 1 })
        noSpread.Add(objects[i].Get());
    // Without a spread there is no stacking order to sort by, so the list stays 2, 0, 1.
    noSpread.Sort();
    EXPECT_EQ(noSpread.GetItem(0), objects[2].Get());

    s.Sort(CSelection::SortStacking);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.GetItem(i), objects[i].Get());
    // The left edge of objects[0] is now at 1000, beyond 100 and 200, so it sorts last by left.
    // Its top is still 0, so it sorts first by top.
    objects[0]->Transform(Q2DLtGeneral(Q2DLtTranslate(1000, 0)));
    s.Sort(CSelection::SortLeft);
    EXPECT_EQ(s.GetItem(2), objects[0].Get());
    s.Sort(CSelection::SortTop);
    EXPECT_EQ(s.GetItem(0), objects[0].Get());
}

TEST_F(SelectionTest, SelectionBoxKnowsLinesAndTheLayerPosition)
{
    auto horizontal = MakeLine(CPoint(0, 50), CPoint(500, 50));
    auto vertical = MakeLine(CPoint(50, 0), CPoint(50, 500));
    doc->GetSpread(0)->AddObject(horizontal.Get());
    doc->GetSpread(0)->AddObject(vertical.Get());
    struct Case { CBaseDoVector list; bool h, v; int position; };
    // The three fixture objects hold positions 0 to 2, so the lines come at 3 and 4. A mixed pair
    // sets neither flag, and several objects or none give position -1.
    const Case cases[] = {
        { { horizontal }, true, false, 3 },
        { { vertical }, false, true, 4 },
        { { horizontal, vertical }, false, false, -1 },
        { { objects[0] }, false, false, 0 },
        { {}, false, false, -1 },
    };
    for (const Case& c : cases) {
        CSelection& s = Selection();
        s.SetObjects(c.list, 0);
        CSelectionBox box;
        ASSERT_TRUE(s.SetupSelectionBox(box, nullptr));
        EXPECT_EQ(box.m_bAllHorizontalLines, c.h);
        EXPECT_EQ(box.m_bAllVerticalLines, c.v);
        EXPECT_EQ(box.m_nLayerPosition, c.position);
        EXPECT_EQ(box.m_nSpread, 0);  // an empty selection keeps the spread it was given
    }
}

TEST_F(SelectionTest, StreamKeepsObjectsInStackingOrderAndTheKeyObject)
{
    CSelection& s = Selection();
    // Selected against the stacking order, so that the order read back shows the sorting, and the
    // key is not the last object in the stream.
    s.SetObjects({ objects[2], objects[0] }, 0);
    const Bytes bytes = StoreArchive([&](CArchive& ar) { s.Serialize(ar); });
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes().Dword(16));

    CSelection read(doc.get());
    // An object already selected shows that loading replaces the list: the count afterwards is 2,
    // not 3.
    read.SetSingle(objects[1].Get(), 0);
    LoadArchive(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetCount(), 2);
    // Loading creates new objects, so they are matched by their bounds rather than by pointer.
    EXPECT_EQ(read.GetItem(0)->GetBoundsRect(0), objects[0]->GetBoundsRect(0));
    EXPECT_EQ(read.GetItem(1)->GetBoundsRect(0), objects[2]->GetBoundsRect(0));
    EXPECT_EQ(read.GetKeyObject(), read.GetItem(0));  // objects[0] was added last
    EXPECT_EQ(read.GetSpread(), nullptr);             // the loader sets it
    EXPECT_TRUE(read.IsDirty());
}

// A key object that is none of the listed objects is not kept (nor left
// behind): the last listed object becomes the key.
TEST_F(SelectionTest, AKeyObjectOutsideTheListIsDropped)
{
    CSelection source(doc.get());
    source.SetObjects({ objects[0], objects[1] }, 0);
    Bytes bytes = StoreArchive([&](CArchive& ar) { source.Serialize(ar); });
    // One object listed: the second one's record is read as the key.
    ASSERT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), Bytes().Dword(2));
    // The count is stored low byte first in bytes 4 to 7, so this one byte turns 2 into 1.
    bytes[4] = 1;
    CSelection read(doc.get());
    LoadArchive(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetItem(0)->GetBoundsRect(0), objects[0]->GetBoundsRect(0));
    EXPECT_EQ(read.GetKeyObject(), read.GetItem(0));
}

TEST_F(SelectionTest, DamagedStreamsAreRefusedWithNothingHalfLoaded)
{
    CSelection source(doc.get());
    source.SetObjects({ objects[0] }, 0);
    const Bytes good = StoreArchive([&](CArchive& ar) { source.Serialize(ar); });
    // A well-formed record of a class that can be stored but is no drawing object, followed by a
    // null key.
    const Bytes notADrawingObject =
        StoreArchive([&](CArchive& ar) {
            ar << 16 << static_cast<DWORD>(1);
            Q2DLtGeneral transform;
            ar.WriteObject(&transform);
            ar.WriteObject(nullptr);
        });
    struct Case { const char* name; Bytes bytes; };
    // A zero word is the archive's tag for a null object. The old schema case has a count of 0 and
    // a null key, which leaves the schema number as the reason for refusal.
    const Case cases[] = {
        { "old schema", Bytes().Dword(15).Dword(0).Word(0) },
        { "count beyond the data", Bytes().Dword(16).Dword(100000).Word(0).Word(0) },
        { "a null object", Bytes().Dword(16).Dword(1).Word(0).Word(0) },
        { "not a drawing object", notADrawingObject },
        { "cut short", Bytes(good.begin(), good.end() - 3) },
    };
    for (const Case& c : cases) {
        CSelection read(doc.get());
        // Starts with an object selected, so that the count of 0 below proves a failed load leaves
        // neither the old list nor part of the new one.
        read.SetSingle(objects[1].Get(), 0);
        const int cause = ArchiveCause([&] { LoadArchive(c.bytes, [&](CArchive& ar) { read.Serialize(ar); }); });
        EXPECT_GE(cause, 0) << c.name;
        EXPECT_EQ(read.GetCount(), 0) << c.name;
        EXPECT_EQ(read.GetKeyObject(), nullptr) << c.name;
    }
}
