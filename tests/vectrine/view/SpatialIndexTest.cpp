// The layers' spatial index under edits: after each edit of a table, and
// after random edits, hit tests and marquees through the index find what a
// walk over every object of each layer finds, in the same order, and a
// layer's search returns exactly the objects whose boxes meet the rectangle.
// A layer drawn into a tile, visiting only the objects near it, draws the
// pixels that drawing every object there draws; so does a layer whose
// objects lie many deep, leaving out those hidden under others.
#include "ViewTestSupport.h"
#include "../model/objects/text/TextTestSupport.h"

#include "model/commands/CmdDelete.h"
#include "model/commands/CmdTransform.h"
#include "model/document/LayerIndex.h"
#include "model/objects/DoContainer.h"
#include "model/objects/GroupDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoMove.h"
#include "view/hittest/HitTester.h"

#include "Vectrine/CommandsRes.h"

#include <Common/CmdStack.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Q2DLtTranslate.h>
#include <TestSupport/ArchiveBytes.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ObjectsTest;

namespace {

// Hit anywhere: an object whose hit test reaches past its bounds.
class CEverywhereDo : public CPolyCurveDo
{
public:
    explicit CEverywhereDo(const Q2DCurve& curve) : CPolyCurveDo(curve) {}
    // This override and the next belong together. Since the hit test accepts a point however far
    // off, the object must also deny being hit within its bounds; otherwise BoxOf would hold it by
    // its drawn rectangle and the expected lists would lack it for probes elsewhere.
    bool HitTest(const CPoint&, int) const override { return true; }
    bool IsHitWithinBounds() const override { return false; }
};

// The hit testers as they were: every object of each layer they may visit.
template <class Tester>
class CWalkEverything : public Tester
{
public:
    using Tester::Tester;

    // Chooses layers by its own reading of the flags, then calls CObjectVisitor's VisitLayer by
    // its qualified name. That steps over the tester's override, the code under test, while the
    // visits to the single objects still go through the tester's own virtual methods.
    void VisitLayer(CLayer* pLayer) override
    {
        const int flags = pLayer->GetFlags();
        const bool visible = (flags & 4) != 0, locked = (flags & 1) != 0;
        const bool current = this->m_pSpread != nullptr && this->m_pSpread->GetCurrentLayer() == pLayer;
        // A visible web layer is entered even when it is locked or is not the current one. Another
        // layer must be visible and unlocked, and must be the current one unless all layers were
        // asked for.
        if (visible && (pLayer->IsWebLayer() || ((this->m_bAllLayers || current) && !locked)))
            CObjectVisitor::VisitLayer(pLayer);
    }
};

// Keeps the order and the duplicates, so that comparing two results compares what was hit, how
// often and in which order. The pointers own nothing and stay good only while something else holds
// the objects.
std::vector<CBaseDo*> Raw(const CBaseDoVector& objects)
{
    std::vector<CBaseDo*> raw;
    for (const CBaseDoPtr& o : objects)
        raw.push_back(o.Get());
    return raw;
}

// Grows box to take in r. The rectangle is normalized first, as one with left and right swapped
// would spoil the minimum and maximum.
void Unite(CRect& box, bool& any, const CRect& r)
{
    CRect n = r;
    n.NormalizeRect();
    // The flag any tells a box still unset from one that lies at the origin. The first rectangle
    // replaces the box: (50, 50, 80, 80) gives just that, whereas uniting it with a zero box would
    // give (0, 0, 80, 80) and make far too much look near.
    box = any ? CRect(std::min(box.left, n.left), std::min(box.top, n.top), std::max(box.right, n.right),
                      std::max(box.bottom, n.bottom))
              : n;
    any = true;
}

// What the index promises to hold an object by: its bounds and everything
// inside it, or anywhere when anything in it hits past its bounds.
void BoxOf(CBaseDo* pObject, CRect& box, bool& any, bool& loose)
{
    // Both kinds of bounds go into the box, so whichever reaches further on a side decides that
    // side.
    Unite(box, any, pObject->GetBoundsRect(0));
    Unite(box, any, pObject->GetBoundsRect(2));
    // Once set, loose stays set through the recursion: one child deep in a group that hits past
    // its bounds makes the whole top-level object loose, since the index answers with top-level
    // objects.
    loose = loose || !pObject->IsHitWithinBounds();
    if (CDoContainer* pList = pObject->GetDoContainer())
        for (int i = 0; i < pList->GetCount(); ++i)
            BoxOf(pList->GetAt(i), box, any, loose);
}

// The reference for FindObjectsNear. It works out every box anew at each call and keeps nothing
// between calls, so no stale state can creep in. Indices come out in ascending order, from the
// back of the layer to the front, and the index's answer must have that order too.
std::vector<int> BruteNear(const CLayer& layer, const CRect& rect)
{
    std::vector<int> found;
    for (int i = 0; i < layer.GetCount(); ++i) {
        CRect box;
        bool any = false, loose = false;
        BoxOf(layer.GetAt(i), box, any, loose);
        // All four comparisons take in equality, so boxes that just touch count as near: a box
        // whose right is 100 is found by a rectangle whose left is 100. A loose object is found
        // whatever the rectangle.
        if (loose || (box.left <= rect.right && rect.left <= box.right && box.top <= rect.bottom &&
                      rect.top <= box.bottom))
            found.push_back(i);
    }
    return found;
}

// Gives each test a document of one spread with two layers: Layer(0) is the lower one and the
// current one, Layer(1) the upper. Tests edit through the spread, the layers or commands, then
// call ExpectSameAsWalk, which asks the index and the plain walk the same questions.
class SpatialIndexTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        doc = ViewTest::MakeDoc(1, CSize(720000, 720000));
        // The unique_ptr below owns the document. MFC would otherwise delete it itself when its
        // last view closes, and it would then be deleted twice.
        doc->m_bAutoDelete = FALSE;
        auto* pUpper = new CLayer(L"upper");
        pUpper->SetFlags(CLayer::kDefaultFlags);
        Spread().AddLayer(pUpper);
        // With the lower layer current, a probe that does not ask for all layers passes over the
        // upper layer's objects, so the two settings of allLayers give different answers.
        Spread().SetCurrentLayer(0);
    }

    // The document goes first, while whatever the base fixture set up is still there for its
    // destructors to use.
    void TearDown() override
    {
        doc.reset();
        CoreTest::TearDown();
    }

    CSpread& Spread() { return *doc->GetSpread(0); }
    CLayer& Layer(int index) { return *Spread().GetLayer(index); }

    // The local pointer lets go on return, so the result is a plain pointer that is good while the
    // spread or another holder keeps the object. A test that takes the object out of its layer
    // must hold it first.
    CBaseDo* Put(const CRect& rect, int layer = 0, double lineWidth = 0)
    {
        Kernel::CPtr<CPolyCurveDo> object = MakeRect(rect, lineWidth);
        Spread().AddObject(object.Get(), &Layer(layer));
        return object.Get();
    }

    void Select(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector list;
        for (CBaseDo* o : objects)
            list.emplace_back(o);
        doc->GetSelection().SetObjects(list, 0);
    }

    // Takes a command fresh from new and hands it over in a counted pointer, so callers must
    // neither delete it nor use it again.
    void Do(QCCmd* pCmd) { doc->DoCmd(Kernel::CPtr<QCCmd>(pCmd)); }

    // Every probe through the index and through the walk over everything,
    // compared; the search of each layer against the brute-force one.
    void ExpectSameAsWalk(CSpread& spread, const std::vector<CPoint>& points, const std::vector<CRect>& rects,
                          const std::string& what)
    {
        // Runs each probe under all four settings of the testers. The assertions in here leave
        // only this function, so a caller with more steps to run has to look at HasFatalFailure
        // itself.
        for (const bool allLayers : { true, false }) {
            for (const bool itself : { false, true }) {
                for (const CPoint& p : points) {
                    CBaseDoVector indexed, walked;
                    CVHitTesterPoint(allLayers, p, indexed, 2000, itself).VisitSpread(&spread);
                    CWalkEverything<CVHitTesterPoint>(allLayers, p, walked, 2000, itself).VisitSpread(&spread);
                    ASSERT_EQ(Raw(indexed), Raw(walked))
                        << what << ": point " << p.x << "," << p.y << " all " << allLayers << " itself " << itself;
                }
                for (const CRect& r : rects) {
                    CBaseDoVector indexed, walked;
                    CVHitTesterRect(allLayers, r, indexed, itself).VisitSpread(&spread);
                    CWalkEverything<CVHitTesterRect>(allLayers, r, walked, itself).VisitSpread(&spread);
                    ASSERT_EQ(Raw(indexed), Raw(walked)) << what << ": marquee " << r.left << "," << r.top;
                }
            }
        }
        // The layers' searches are compared apart from the testers because they take no notice of
        // flags: a locked layer that a tester passes over must still answer here. Equality also
        // catches objects found needlessly, which the testers would hide by rejecting them in
        // their own hit test.
        for (int l = 0; l < spread.GetLayerCount(); ++l) {
            for (const CRect& r : rects) {
                std::vector<int> found;
                spread.GetLayer(l)->FindObjectsNear(r, found);
                ASSERT_EQ(found, BruteNear(*spread.GetLayer(l), r)) << what << ": layer " << l;
            }
        }
    }

    std::unique_ptr<CVectrineDoc> doc;
};

// Probes on a grid over the drawing, and marquees of several sizes.
std::vector<CPoint> GridPoints()
{
    // Both ends are included: 0 to 700000 in steps of 25000 is 29 places a side, 841 points in
    // all.
    std::vector<CPoint> points;
    for (int y = 0; y <= 700000; y += 25000)
        for (int x = 0; x <= 700000; x += 25000)
            points.emplace_back(x, y);
    return points;
}

std::vector<CRect> GridRects()
{
    // The first rectangle takes in everything drawn on the sheet. The limits are halved so that
    // its width, 1073741823 + 1073741824 = 2147483647, still fits an int. The loops add 6 by 6
    // places for each of three sizes, 109 rectangles in all, and the ones further right and down
    // reach past the sheet.
    std::vector<CRect> rects { CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2) };
    for (int size : { 60000, 210000, 450000 })
        for (int y = 0; y < 700000; y += 130000)
            for (int x = 0; x < 700000; x += 130000)
                rects.emplace_back(x, y, x + size, y + size);
    return rects;
}

// The edits build on one another and must keep their order: an undo or redo takes back or repeats
// the command of an entry before it, and later entries count on where earlier ones left the
// objects. The comparison after each edit also brings the index up to date, so the next edit meets
// a current one.
TEST_F(SpatialIndexTest, EveryKindOfEditKeepsTheIndexCurrent)
{
    CBaseDo* pBack = Put(CRect(50000, 50000, 300000, 300000));
    CBaseDo* pMiddle = Put(CRect(100000, 100000, 200000, 200000), 0, 3000);
    CBaseDo* pFront = Put(CRect(150000, 150000, 400000, 250000));
    // Held apart from its group so that later entries can move it and change its fill from inside,
    // with no call made on the group or the layer. The layer's index must hear of that all the
    // same.
    Kernel::CPtr<CPolyCurveDo> inner = MakeRect(CRect(500000, 500000, 550000, 550000));
    Kernel::CPtr<CGroupDo> group = MakeGroup({ MakeRect(CRect(450000, 450000, 520000, 520000)).Get(), inner.Get() });
    Spread().AddObject(group.Get(), &Layer(0));
    Put(CRect(120000, 120000, 180000, 180000), 1);
    const std::vector<CPoint> points = GridPoints();
    const std::vector<CRect> rects = GridRects();

    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    // The first entry changes nothing. Its comparison has the index built before the first real
    // edit; without it that edit would be covered by the first build and would test no update.
    const Edit edits[] = {
        { "nothing yet", [] {} },
        { "added on top", [&] { Put(CRect(0, 0, 80000, 80000)); } },
        { "inserted in the middle",
          [&] { Layer(0).InsertAt(CBaseDoPtr(MakeRect(CRect(600000, 0, 700000, 90000)).Get()), 1); } },
        { "moved by a command", [&] {
              Select({ pMiddle, pFront });
              Do(new CCmdTransform(Q2DLtGeneral(Q2DLtTranslate(260000, 310000)), IDS_CMD_ALIGN));
          } },
        { "the move undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
        { "the move redone", [&] { ASSERT_TRUE(doc->GetCmdStack().Redo()); } },
        { "deleted by a command", [&] {
              Select({ pBack });
              Do(new CCmdDelete);
          } },
        { "the delete undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
        { "deleted, moved while out of the layer, the delete undone", [&] {
              // The object moves while it is in no layer, then the undo puts it back 300000
              // further right. A box remembered from before the delete would be wrong, so one has
              // to be worked out when the object comes back.
              Select({ pBack, pFront });
              Do(new CCmdDelete);
              pBack->Transform(Q2DLtGeneral(Q2DLtTranslate(300000, 0)));
              ASSERT_TRUE(doc->GetCmdStack().Undo());
          } },
        { "a child of a group moved", [&] { inner->Transform(Q2DLtGeneral(Q2DLtTranslate(-420000, -480000))); } },
        { "the child's fill taken away",
          [&] { inner->SetFill(QuarnGDI::CFillNone(), false, true); } },
        { "restacked to the back", [&] { Layer(0).MoveObject(pFront, 0); } },
        { "restacked to the front", [&] { Layer(0).MoveObject(pBack, Layer(0).GetCount() - 1); } },
        { "moved to the other layer", [&] {
              // Removing the object drops the spread's hold on it. This pointer keeps it alive
              // until the other layer has it.
              const CBaseDoPtr held = pMiddle;
              Spread().RemoveObject(pMiddle);
              Spread().AddObject(pMiddle, &Layer(1));
          } },
        { "a loose object added", [&] {
              // From here on the layer holds an object that each probe must be offered, wherever
              // the probe lies, beside the others that are found by their boxes.
              Q2DCurve curve;
              curve.AddRect(CRect(10, 10, 20, 20));
              Spread().AddObject(Kernel::CPtr<CEverywhereDo>(new CEverywhereDo(curve)).Get(), &Layer(0));
          } },
        { "layers reordered", [&] {
              // Held over the deletion, then put in at the bottom. The two layers thereby change
              // places: from here Layer(0) is the former upper layer and Layer(1) the one that
              // holds most of the objects, and the two entries below use the new numbers.
              Kernel::CPtr<CLayer> held = &Layer(1);
              Spread().DeleteLayer(1);
              Spread().InsertLayer(0, held.Get());
          } },
        { "the lower layer locked", [&] { Layer(0).SetFlag(CLayer::FlagLocked, true); } },
        { "every object removed but one", [&] {
              // Takes from the back until only the front object is left. One must remain, as the
              // loaded copy of this layer has its first object removed below, which leaves that
              // layer empty and tests a search over nothing.
              while (Layer(1).GetCount() > 1)
                  Layer(1).RemoveAt(0);
          } },
    };
    for (const Edit& edit : edits) {
        edit.apply();
        ExpectSameAsWalk(Spread(), points, rects, edit.what);
    }

    // Read back from its file, the spread is indexed afresh.
    const std::vector<BYTE> bytes = TestSupport::StoreArchive(Spread());
    // The loaded spread has its own layers and objects, so nothing the first spread's indexes
    // learned can help it. The removal that follows then tests an update of an index first built
    // from loaded objects.
    Kernel::CPtr<CSpread> loaded = new CSpread;
    TestSupport::LoadArchive(bytes, *loaded);
    ExpectSameAsWalk(*loaded, points, rects, "loaded");
    loaded->GetLayer(1)->RemoveAt(0);
    ExpectSameAsWalk(*loaded, points, rects, "loaded, then edited");
}

TEST_F(SpatialIndexTest, ObjectsAtTheEndsOfTheCoordinateRangeAreFoundLikeAnyOther)
{
    // Boxes whose sums and areas do not fit an int, among ordinary ones.
    constexpr LONG kFar = 2147483000;
    // The constant lies 647 short of the largest int. Adding the two sides of this box, as for a
    // centre, overflows 32 bits, and the third box is 4294966000 wide, so such sums, widths and
    // areas need a wider type.
    Put(CRect(kFar - 1000000, kFar - 1000000, kFar, kFar));
    Put(CRect(-kFar, -kFar, -kFar + 1000000, -kFar + 1000000));
    Put(CRect(-kFar, 0, kFar, 1000));
    for (int i = 0; i < 60; ++i)
        Put(CRect(i * 10000, i * 10000, i * 10000 + 5000, i * 10000 + 5000));
    // Each probe lies inside a known box: the first two in the far corners, the third in the long
    // strip between 0 and 1000, the last in the ordinary box with i = 2, which runs from 20000 to
    // 25000.
    const std::vector<CRect> probes = { CRect(kFar - 10, kFar - 10, kFar - 5, kFar - 5),
                                        CRect(-kFar + 5, -kFar + 5, -kFar + 10, -kFar + 10),
                                        CRect(1000000000, 500, 1000000010, 510), CRect(20000, 20000, 20010, 20010) };
    for (const CRect& r : probes) {
        std::vector<int> found;
        Layer(0).FindObjectsNear(r, found);
        EXPECT_EQ(found, BruteNear(Layer(0), r)) << r.left << "," << r.top;
        // Two empty lists would compare equal, so this makes sure that the probe found its box at
        // all.
        EXPECT_FALSE(found.empty()) << r.left << "," << r.top;
    }
}

TEST_F(SpatialIndexTest, RandomEditsFindWhatTheWalkFinds)
{
    // A fixed seed repeats the same edits on each run with the same standard library, so a failing
    // round can be run again. Adding or removing a draw changes all the edits after it.
    std::mt19937 random(42);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto someRect = [&] {
        const int x = uniform(0, 680000), y = uniform(0, 680000);
        return CRect(x, y, x + uniform(1, 60000), y + uniform(1, 60000));
    };
    // Null for an empty layer, since a draw from 0 to -1 would not be a valid range. Callers test
    // the result before using it.
    const auto someObject = [&](int layer) -> CBaseDo* {
        CLayer& l = Layer(layer);
        return l.GetCount() > 0 ? l.GetAt(uniform(0, l.GetCount() - 1)) : nullptr;
    };
    for (int i = 0; i < 300; ++i)
        Put(someRect(), i % 3 == 0 ? 1 : 0, i % 4 == 0 ? 2000 : 0);

    for (int round = 0; round < 400; ++round) {
        // Mostly one edit between queries; now and then a burst, which the
        // index takes by building itself again.
        const int count = round % 50 == 49 ? 120 : 1;
        // Names the last kind of edit in the round. After a burst that is one of 120, so the
        // round's number says more than this name.
        std::string what;
        for (int e = 0; e < count; ++e) {
            const int layer = uniform(0, 1);
            switch (uniform(0, 7)) {
            case 0:
                Put(someRect(), layer);
                what = "add";
                break;
            case 1: {
                CLayer& l = Layer(layer);
                // The upper end is the count itself, not the last index, so the object can also
                // land in front of all the others.
                l.InsertAt(CBaseDoPtr(MakeRect(someRect()).Get()), uniform(0, l.GetCount()));
                what = "insert";
                break;
            }
            case 2:
                // Keeps a layer from running dry: removal stops at 10 objects, and grouping, which
                // takes two and gives back one, needs at least 12.
                if (Layer(layer).GetCount() > 10)
                    Layer(layer).RemoveAt(uniform(0, Layer(layer).GetCount() - 1));
                what = "remove";
                break;
            case 3:
                if (CBaseDo* pObject = someObject(layer))
                    pObject->Transform(Q2DLtGeneral(Q2DLtTranslate(uniform(-90000, 90000), uniform(-90000, 90000))));
                what = "move";
                break;
            case 4:
                if (CBaseDo* pObject = someObject(layer))
                    Layer(layer).MoveObject(pObject, uniform(0, Layer(layer).GetCount() - 1));
                what = "restack";
                break;
            case 5: {
                // Two objects taken into a group where the upper one stood.
                CLayer& l = Layer(layer);
                if (l.GetCount() < 12)
                    break;
                // At least 1, so that the object below it exists as well.
                const int at = uniform(1, l.GetCount() - 1);
                // Counted pointers, since the two removals take away the layer's hold on the
                // objects before the group has them.
                CBaseDoPtr a = l.GetAt(at - 1), b = l.GetAt(at);
                // The upper one goes first, which leaves the lower one's index as it was. With at
                // = 5, objects 5 and 4 go, the old 6 slides down to 4, and the group put in at 4
                // pushes it to 5, so the group stands just where the pair stood.
                l.RemoveAt(at);
                l.RemoveAt(at - 1);
                Kernel::CPtr<CGroupDo> group = MakeGroup({ a.Get(), b.Get() });
                l.InsertAt(CBaseDoPtr(group.Get()), at - 1);
                what = "group";
                break;
            }
            case 6:
                // A child of a group moved from inside.
                if (CBaseDo* pObject = someObject(layer))
                    if (CDoContainer* pList = pObject->GetDoContainer(); pList != nullptr && pList->GetCount() > 0)
                        pList->GetAt(0)->Transform(Q2DLtGeneral(Q2DLtTranslate(uniform(-50000, 50000), 0)));
                what = "move a child";
                break;
            case 7:
                if (CBaseDo* pObject = someObject(0)) {
                    // The comparison comes after the undo or the redo, not between them, so the
                    // index has to take two or three changes of the same object at once. About
                    // half the time the object ends where it began.
                    Select({ pObject });
                    Do(new CCmdTransform(Q2DLtGeneral(Q2DLtTranslate(0, uniform(-40000, 40000))), IDS_CMD_ALIGN));
                    ASSERT_TRUE(doc->GetCmdStack().Undo());
                    if (uniform(0, 1) == 0) {
                        ASSERT_TRUE(doc->GetCmdStack().Redo());
                    }
                }
                what = "command, undo";
                break;
            }
        }
        std::vector<CPoint> points;
        std::vector<CRect> rects;
        for (int i = 0; i < 8; ++i)
            points.emplace_back(uniform(0, 720000), uniform(0, 720000));
        for (int i = 0; i < 3; ++i) {
            CRect r = someRect();
            // Grows each side by up to 200000, so a marquee can be 460000 wide and can start left
            // of or above the sheet.
            r.InflateRect(uniform(0, 200000), uniform(0, 200000));
            rects.push_back(r);
        }
        ExpectSameAsWalk(Spread(), points, rects, "round " + std::to_string(round) + " after " + what);
        // A failed assertion in the helper ends the helper alone. Without this the remaining
        // rounds would run on and bury the first failure under many more.
        if (HasFatalFailure())
            return;
    }
}

// An index built over a list that holds objects hit past their bounds
// packs only the others and offers those to every probe: built at the first
// probe, and again after a burst of inserts too many to mend one by one.
TEST_F(SpatialIndexTest, AnIndexBuiltAmongLooseObjectsFindsWhatTheWalkFinds)
{
    // Places depend on i alone, in steps of 37 and 53 units: i = 10 gives (370, 530, 40370,
    // 30530), so neighbours overlap heavily. One object in five goes to the upper layer and one in
    // seven is loose. As 5 and 7 share no factor, both layers get loose objects.
    const auto putSome = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const CRect rect((i * 37) % 650000, (i * 53) % 650000, (i * 37) % 650000 + 40000, (i * 53) % 650000 + 30000);
            const int layer = i % 5 == 0 ? 1 : 0;
            if (i % 7 == 3) {
                Q2DCurve curve;
                curve.AddRect(rect);
                Spread().AddObject(Kernel::CPtr<CEverywhereDo>(new CEverywhereDo(curve)).Get(), &Layer(layer));
            } else {
                Put(rect, layer);
            }
        }
    };
    // All 300 objects are in place before the first probe, so the loose ones are there when the
    // index is first built instead of being added to a finished one.
    putSome(0, 300);
    ExpectSameAsWalk(Spread(), GridPoints(), GridRects(), "built among loose objects");
    if (HasFatalFailure())
        return;
    putSome(300, 150);
    ExpectSameAsWalk(Spread(), GridPoints(), GridRects(), "built again after a burst");
}

// A move of most of a layer has every box worked out again: a move of the
// whole layer by one offset keeps the tree, read through the offsets added
// up, and any other packs it again. Either way the index finds what the walk
// finds, through moves, their undo and redo, and edits between them.
TEST_F(SpatialIndexTest, MovesOfMostOfALayerFindWhatTheWalkFinds)
{
    // Lists the lower layer's objects from back to front, in step with the layer until an entry
    // below removes one. It also holds them, so an object taken out of the layer stays alive.
    CBaseDoVector lower;
    Kernel::CPtr<CPolyCurveDo> child;
    for (int i = 0; i < 420; ++i) {
        const CRect rect((i * 37) % 600000, (i * 53) % 600000, (i * 37) % 600000 + 40000, (i * 53) % 600000 + 30000);
        if (i % 60 == 7) {
            Q2DCurve curve;
            curve.AddRect(rect);
            lower.emplace_back(new CEverywhereDo(curve));
            Spread().AddObject(lower.back().Get(), &Layer(0));
        } else if (i % 40 == 5) {
            Kernel::CPtr<CPolyCurveDo> inner = MakeRect(CRect(rect.left, rect.top, rect.left + 9000, rect.top + 7000));
            lower.emplace_back(MakeGroup({ MakeRect(rect).Get(), inner.Get() }).Get());
            Spread().AddObject(lower.back().Get(), &Layer(0));
            // Overwritten by each group in turn, so it ends as the inner box of the last one, made
            // at i = 405.
            child = inner;
        } else {
            lower.emplace_back(Put(rect, 0, i % 3 == 0 ? 2000 : 0));
        }
    }
    for (int i = 0; i < 12; ++i)
        Put(CRect(i * 50000, 300000, i * 50000 + 30000, 330000), 1);
    // Each move its own step, as the tools' are.
    doc->GetCmdStack().SetStackSize(50);
    const CString title(L"Move");
    // The record is made from the selection, so the selection and its bounds must be set first. No
    // object is transformed here directly: the undo record carries the move, as the entries that
    // undo and redo it rely on.
    const auto move = [&](const CBaseDoVector& objects, const CSize& offset) {
        CSelection& selection = doc->GetSelection();
        selection.SetObjects(objects, 0);
        selection.RecalcBounds();
        UndoDoc::AddUndoEvent(doc.get(), new CUndoMove(selection, offset), &title);
    };
    const auto allBut = [&](size_t left) { return CBaseDoVector(lower.begin(), lower.end() - left); };
    // Read from the layer itself, for the entries after the removal, when the list above still
    // names an object that is no longer there.
    const auto layerObjects = [&] {
        CBaseDoVector objects;
        for (int i = 0; i < Layer(0).GetCount(); ++i)
            objects.emplace_back(Layer(0).GetItem(i));
        return objects;
    };
    std::vector<CPoint> points;
    const std::vector<CPoint> grid = GridPoints();
    // Every third grid point, 281 of them. A row has 29 points, which 3 does not divide, so the
    // chosen columns shift from row to row and none is left out throughout.
    for (size_t i = 0; i < grid.size(); i += 3)
        points.push_back(grid[i]);
    const std::vector<CRect> rects = GridRects();

    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        { "indexed", [] {} },
        { "the whole layer moved", [&] { move(lower, CSize(30000, -20000)); } },
        { "moved again", [&] { move(lower, CSize(-5000, 7000)); } },
        { "the second move undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
        { "both moves undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
        { "both redone", [&] {
              ASSERT_TRUE(doc->GetCmdStack().Redo());
              ASSERT_TRUE(doc->GetCmdStack().Redo());
          } },
        { "all but the last object moved", [&] { move(allBut(1), CSize(12000, 0)); } },
        { "that undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
        { "moved by nothing", [&] { move(lower, CSize(0, 0)); } },
        { "a group's child moved, then the whole layer", [&] {
              // The child moves on its own and the whole layer follows with no probe between, so
              // the index meets both changes together. If it took them for one common offset, the
              // group's box would be short by the child's 70000.
              child->Transform(Q2DLtGeneral(Q2DLtTranslate(70000, 0)));
              move(lower, CSize(0, 45000));
          } },
        { "an object added, then the whole layer moved", [&] {
              // Added to the list too, so that it moves with the rest although the index has not
              // yet seen it.
              lower.emplace_back(Put(CRect(10000, 620000, 90000, 680000)));
              move(lower, CSize(-25000, -25000));
          } },
        { "an object removed while most of the layer moved", [&] {
              // The move leaves out the last two objects, and the one removed is the last of
              // those, so the layer's length changes while most of its boxes are out of date.
              CSelection& selection = doc->GetSelection();
              selection.SetObjects(allBut(2), 0);
              selection.RecalcBounds();
              auto* pRecord = new CUndoMove(selection, CSize(4000, 4000));
              Layer(0).RemoveAt(Layer(0).GetCount() - 1);
              UndoDoc::AddUndoEvent(doc.get(), pRecord, &title);
          } },
        { "the whole layer moved far", [&] { move(layerObjects(), CSize(1000000000, -1000000000)); } },
        { "and back", [&] { move(layerObjects(), CSize(-1000000000, 1000000000)); } },
        { "moved by a command by half a unit", [&] {
              // The last entry of the list is the object removed above, so leaving it out gives
              // exactly what the layer still holds. The offset of 20000.5 is no whole number of
              // units, so it cannot be expressed as the CSize that the other moves use.
              CBaseDoVector held(lower.begin(), lower.end() - 1);
              doc->GetSelection().SetObjects(held, 0);
              Do(new CCmdTransform(Q2DLtGeneral(Q2DLtTranslate(20000.5, 0)), IDS_CMD_ALIGN));
          } },
        { "that undone", [&] { ASSERT_TRUE(doc->GetCmdStack().Undo()); } },
    };
    for (const Edit& edit : edits) {
        edit.apply();
        // The assertions inside an entry leave only its lambda, so a failed undo has to be caught
        // here before the comparison runs on a wrong state.
        if (HasFatalFailure())
            return;
        ExpectSameAsWalk(Spread(), points, rects, edit.what);
        if (HasFatalFailure())
            return;
    }
}

// A click's walk stops at the object it wants; what it lists up to there is
// what the whole walk lists first. Over a crowd of overlapping objects and
// groups (whose children report their group once), in both layers.
TEST_F(SpatialIndexTest, AWalkThatStopsListsTheWholeWalksFirstObjects)
{
    std::mt19937 random(7);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto someRect = [&] {
        const int x = uniform(0, 300000), y = uniform(0, 300000);
        return CRect(x, y, x + uniform(20000, 200000), y + uniform(20000, 200000));
    };
    for (int i = 0; i < 120; ++i) {
        const int layer = i % 4 == 0 ? 1 : 0;
        if (i % 5 == 0) {
            Kernel::CPtr<CGroupDo> group = MakeGroup({ MakeRect(someRect()).Get(), MakeRect(someRect()).Get() });
            Spread().AddObject(group.Get(), &Layer(layer));
        } else {
            Put(someRect(), layer, i % 3 == 0 ? 2000 : 0);
        }
    }
    // Clamps the count to the list's length, so the expectations below may ask for more than there
    // is: one object of an empty walk is an empty list.
    const auto prefix = [](const std::vector<CBaseDo*>& all, size_t count) {
        return std::vector<CBaseDo*>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
    };
    const auto isGroup = [](CBaseDo& o) { return dynamic_cast<CGroupDo*>(&o) != nullptr; };
    // Lies beyond the last probe at 500000, so no click here reaches it. It stands for a wanted
    // predecessor that is not under the click.
    CBaseDo* pAway = Put(CRect(690000, 690000, 700000, 700000));
    size_t deepest = 0;
    for (const bool allLayers : { true, false }) {
        for (const bool itself : { false, true }) {
            for (int y = 0; y <= 500000; y += 20000) {
                for (int x = 0; x <= 500000; x += 20000) {
                    const CPoint p(x, y);
                    CBaseDoVector whole;
                    CVHitTesterPoint(allLayers, p, whole, 2000, itself).VisitSpread(&Spread());
                    const std::vector<CBaseDo*> all = Raw(whole);
                    deepest = std::max(deepest, all.size());
                    const auto stopped = [&](const CHitStop& stop) {
                        CBaseDoVector found;
                        CVHitTesterPoint(allLayers, p, found, 2000, itself, stop).VisitSpread(&Spread());
                        return Raw(found);
                    };
                    const std::string where = std::to_string(x) + "," + std::to_string(y) + " all " +
                                              std::to_string(allLayers) + " itself " + std::to_string(itself);
                    // A stop with nothing set ends the walk at the first object hit.
                    ASSERT_EQ(stopped(CHitStop()), prefix(all, 1)) << where;
                    // When the object to come after is not under the point, the walk must not run
                    // on in search of it: the first hit is the answer, as with no such object
                    // given.
                    CHitStop away;
                    away.pAfter = pAway;
                    ASSERT_EQ(stopped(away), prefix(all, 1)) << where;
                    // With the first group at index 2 the walk lists three objects, the group
                    // included. With no group the iterator is the end, the count is one more than
                    // the length, and the clamp turns it into the whole walk.
                    const auto firstGroup = std::find_if(all.begin(), all.end(), [&](CBaseDo* o) { return isGroup(*o); });
                    ASSERT_EQ(stopped(CHitStop { isGroup }), prefix(all, size_t(firstGroup - all.begin()) + 1)) << where;
                    // The walk lists everything up to the given object and one more, the next
                    // below it: with four hits and the one at index 1 given, three are listed. For
                    // the last object there is no next, and the whole list comes back.
                    for (size_t j = 0; j < all.size(); ++j) {
                        CHitStop after;
                        after.pAfter = all[j];
                        ASSERT_EQ(stopped(after), prefix(all, j + 2)) << where << " after " << j;
                    }
                }
            }
        }
    }
    EXPECT_GE(deepest, 6u);  // the crowd stacks objects under some points
}

// Queries from several threads share one index that is out of date when they start. One of them
// has to bring it up to date while the others wait for it or read a finished state, and a race
// shows as a wrong answer.
TEST_F(SpatialIndexTest, SeveralThreadsQueryAtOnceAfterAnEdit)
{
    std::mt19937 random(9);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<CBaseDo*> objects;
    for (int i = 0; i < 3000; ++i) {
        const int x = uniform(0, 700000), y = uniform(0, 700000);
        objects.push_back(Put(CRect(x, y, x + uniform(100, 20000), y + uniform(100, 20000))));
    }
    std::vector<CRect> rects;
    for (int i = 0; i < 64; ++i) {
        const int x = uniform(0, 700000), y = uniform(0, 700000);
        rects.emplace_back(x, y, x + uniform(0, 100000), y + uniform(0, 100000));
    }
    for (int round = 0; round < 4; ++round) {
        // Edits of both kinds, then every thread's first query finds the
        // index out of date.
        for (int i = 0; i < 3 + round * 40; ++i) {
            // The list keeps pointers, not places, so the restacking on the next line does not
            // upset it. The rounds make 3, 43, 83 and 123 such pairs of edits, from a few to a
            // burst.
            objects[uniform(0, 2999)]->Transform(Q2DLtGeneral(Q2DLtTranslate(uniform(-9000, 9000), 0)));
            Layer(0).MoveObject(Layer(0).GetAt(uniform(0, 2999)), uniform(0, 2999));
        }
        // Worked out by brute force before the threads start. A call to FindObjectsNear here would
        // bring the index up to date and take away the very state that the threads are to meet.
        std::vector<std::vector<int>> expected;
        for (const CRect& r : rects)
            expected.push_back(BruteNear(Layer(0), r));
        // One counter for each thread, so that no two write to the same element and no lock is
        // needed. They are read only after the joins.
        std::vector<int> wrong(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // The thread's number is captured by value, as the loop changes t while the thread
            // runs. The rest is captured by reference and outlives the threads, which are joined
            // in the same round.
            threads.emplace_back([&, t] {
                for (int pass = 0; pass < 4; ++pass) {
                    for (size_t i = 0; i < rects.size(); ++i) {
                        std::vector<int> found;
                        // Each thread starts 7 rectangles after the one before it, thread 3 at
                        // number 21, so the first queries, which find the index stale, ask for
                        // different things.
                        Layer(0).FindObjectsNear(rects[(i + t * 7) % rects.size()], found);
                        wrong[t] += found != expected[(i + t * 7) % rects.size()];
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong, std::vector<int>(8, 0)) << "round " << round;
    }
}

// A build shared among threads (every box worked out a share at a time, the
// tree packed as a tree per strip) finds what the walk finds: built anew,
// mended after edits of single objects (which stay with their strip's
// tree), read through a move of the whole layer, and packed again after a
// move of most of it by different offsets.
TEST_F(SpatialIndexTest, AnIndexBuiltOnSeveralThreadsFindsWhatTheWalkFinds)
{
    std::mt19937 random(11);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Enough boxes for four strips, some loose, some groups.
    std::vector<CBaseDo*> objects;
    for (int i = 0; i < 34000; ++i) {
        const int x = uniform(0, 700000), y = uniform(0, 700000);
        // Width and height may be 0, so some boxes are lines or points. They must be found like
        // the others, which the inclusive comparisons in BruteNear require.
        const CRect rect(x, y, x + uniform(0, 15000), y + uniform(0, 15000));
        if (i % 500 == 7) {
            Q2DCurve curve;
            curve.AddRect(rect);
            objects.push_back(new CEverywhereDo(curve));
            Spread().AddObject(objects.back(), &Layer(0));
        } else if (i % 300 == 5) {
            // The second box lies wholly to the left of the first, so the group's box has to come
            // from both children.
            Kernel::CPtr<CGroupDo> group =
                MakeGroup({ MakeRect(rect).Get(), MakeRect(CRect(x - 20000, y, x - 10000, y + 9000)).Get() });
            Spread().AddObject(group.Get(), &Layer(0));
            objects.push_back(group.Get());
        } else {
            objects.push_back(Put(rect));
        }
    }
    std::vector<CRect> rects { CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2) };
    for (int i = 0; i < 40; ++i) {
        const int x = uniform(-50000, 700000), y = uniform(-50000, 700000);
        rects.emplace_back(x, y, x + uniform(0, 90000), y + uniform(0, 90000));
    }
    std::atomic<int> sharedRuns { 0 };
    // Keeps the bargain the index relies on: the job runs once for each number from 0 to count -
    // 1, in no set order and on several threads at once, and the call returns only when all are
    // done.
    const CLayerIndex::Runner run = [&](int count, const std::function<void(int)>& job) {
        ++sharedRuns;
        std::atomic<int> next { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // The atomic step hands each number to one thread. A thread that finishes early
                // takes the next number, and each thread stops at its first number past the end.
                for (int i = next++; i < count; i = next++)
                    job(i);
            });
        for (std::thread& thread : threads)
            thread.join();
    };
    const auto expectSame = [&](const char* what) {
        // Brings the index up to date through the runner before the queries. Left to the first
        // query, the build would not pass through this runner and the count of shared runs would
        // stay at zero.
        Layer(0).PrepareIndex(4, run);
        for (const CRect& r : rects) {
            std::vector<int> found;
            Layer(0).FindObjectsNear(r, found);
            ASSERT_EQ(found, BruteNear(Layer(0), r)) << what << ": " << r.left << "," << r.top;
        }
    };
    // Moves objects one by one, with no command and no word that they belong together. That they
    // share an offset is something the index can only find from the boxes.
    const auto moveAll = [&](const std::function<CSize(size_t)>& offset) {
        for (size_t i = 0; i < objects.size(); ++i) {
            const CSize by = offset(i);
            objects[i]->Transform(Q2DLtGeneral(Q2DLtTranslate(by.cx, by.cy)));
        }
    };

    expectSame("built anew");
    EXPECT_GE(sharedRuns.load(), 2) << "the boxes and the strips each shared";
    for (int i = 0; i < 30; ++i)
        objects[size_t(uniform(0, 33999))]->Transform(Q2DLtGeneral(Q2DLtTranslate(uniform(-300000, 300000), 0)));
    expectSame("single objects moved");
    for (int i = 0; i < 10; ++i)
        Layer(0).MoveObject(Layer(0).GetAt(uniform(0, 33999)), uniform(0, 33999));
    Put(CRect(5000, 5000, 9000, 9000));
    Layer(0).RemoveAt(100);
    expectSame("restacked, added and removed");
    // Read again from the layer, since the removal may have left a dangling pointer in the list
    // and the new object is missing from it. One came and one went, so there are still 34000, and
    // place i in the list is place i in the layer again.
    objects.assign(Layer(0).GetCount(), nullptr);
    for (int i = 0; i < Layer(0).GetCount(); ++i)
        objects[size_t(i)] = Layer(0).GetAt(i);
    moveAll([](size_t) { return CSize(25000, -40000); });
    expectSame("the whole layer moved");
    // A single edit on top of a whole-layer move: this one object's box must be stored so that it
    // agrees with the offset through which the others are read.
    objects[17]->Transform(Q2DLtGeneral(Q2DLtTranslate(0, 90000)));
    expectSame("one object moved after");
    // Offsets run from 0 to 6000 by place, so neighbours in the list part and one object in seven
    // does not move at all. No single offset can describe this.
    moveAll([](size_t i) { return CSize(int(i % 7) * 1000, 0); });
    expectSame("most of the layer moved by different offsets");
    // The first 8,192 places by one offset, the rest by another: shares of
    // the list a power of two long each follow one offset, not all the same.
    moveAll([&](size_t i) { return i < 8192 ? CSize(-30000, 0) : CSize(0, 20000); });
    expectSame("the list moved by two offsets");
}

// Whether a rectangle holds every box of the index follows the boxes left:
// the index's bounds shrink when the objects at its edges are taken out or
// moved inwards, and grow with one moved or put outside, over enough boxes
// for several levels above them.
TEST_F(SpatialIndexTest, WhetherARectangleHoldsEveryBoxFollowsTheBoxesLeft)
{
    // No layer is involved: the test holds the objects and passes the list in at each query.
    // Nothing tells the index of a change unless the test does, so each edit is followed by its
    // Note call before the next query.
    CBaseDoVector objects;
    for (int i = 0; i < 3000; ++i) {
        // Sixty columns by fifty rows, 1000 units apart. The last object starts at 59000 and is
        // 500 + 3 + 4000 wide, so it alone reaches to 63503, while the others end at 59506 or
        // before. Taking it out must pull the right side in.
        const int x = (i % 60) * 1000, y = (i / 60) * 1000;
        // The last reaches past the others' right.
        objects.emplace_back(MakeRect(CRect(x, y, x + 500 + i % 7 + (i == 2999 ? 4000 : 0), y + 400)).Get());
    }
    CLayerIndex index;
    const auto expectFollows = [&](const std::string& what) {
        CRect all;
        bool any = false, loose = false;
        for (const CBaseDoPtr& object : objects)
            BoxOf(object.Get(), all, any, loose);
        ASSERT_TRUE(any);
        // The bounds themselves, one side pulled in by a unit, and widened.
        const CRect rects[] = { all,
                                CRect(all.left + 1, all.top, all.right, all.bottom),
                                CRect(all.left, all.top + 1, all.right, all.bottom),
                                CRect(all.left, all.top, all.right - 1, all.bottom),
                                CRect(all.left, all.top, all.right, all.bottom - 1),
                                CRect(all.left - 9, all.top - 9, all.right + 9, all.bottom + 9) };
        // The exact bounds and the widened ones hold every box. Each of the four between them is
        // one unit short on one side and so must miss at least one, which catches bounds that are
        // even a unit too small or too large.
        for (size_t k = 0; k < std::size(rects); ++k)
            EXPECT_EQ(index.FindsAll(objects, rects[k]), k == 0 || k == 5) << what << ": rectangle " << k;
    };
    const auto move = [&](size_t at, int dx, int dy) {
        objects[at]->Transform(Q2DLtGeneral(Q2DLtTranslate(dx, dy)));
        index.NoteBoundsInvalid(objects[at].Get());
    };
    expectFollows("built");
    objects.erase(objects.end() - 1);
    // The object is already out of the list, so the new size, 2999, is the place it had.
    index.NoteRemoved(static_cast<int>(objects.size()));
    expectFollows("the far corner's object taken out");
    // Steps of 60 pick the first column. Its 50 boxes go from 0 to 300, still left of the next
    // column at 1000, so the left side becomes 300 once all have moved.
    for (size_t i = 0; i < objects.size(); i += 60)
        move(i, 300, 0);
    expectFollows("the left column moved inwards");
    // The first 60 are the top row. They go down by 100, 150 or 200, so the new top is that of the
    // boxes with i % 3 == 0.
    for (size_t i = 0; i < 60; ++i)
        move(i, 0, 100 + int(i % 3) * 50);
    expectFollows("the top row's objects moved inwards");
    move(1234, 0, -5000);
    expectFollows("one moved past the top");
    move(1234, 0, 5000);
    expectFollows("moved back");
    // Put in near the front of the list, so the places of almost all the boxes shift by one while
    // the left side jumps out to -7000.
    objects.insert(objects.begin() + 5, CBaseDoPtr(MakeRect(CRect(-7000, 100, -6000, 900)).Get()));
    index.NoteInserted(5);
    expectFollows("one put in past the left");
    objects.erase(objects.begin() + 5);
    index.NoteRemoved(5);
    expectFollows("taken out again");
}

TEST_F(SpatialIndexTest, ALayerDrawnIntoATileDrawsWhatEveryObjectDrawsThere)
{
    // A thousand units a pixel; objects of every size, many a pixel or two
    // from the tiles' edges, some with thick lines, some grouped.
    const CRect sheet(0, 0, 720000, 720000);
    std::mt19937 random(3);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 600; ++i) {
        const int x = uniform(-20000, 720000), y = uniform(-20000, 720000);
        const CRect r(x, y, x + uniform(300, i % 50 == 0 ? 400000 : 30000), y + uniform(300, 30000));
        if (i % 7 == 0) {
            // The line runs 5000 past the box's right and is 4000 thick, so the group inks pixels
            // outside its box. A choice of objects by the box alone would lose them at a tile's
            // edge.
            Kernel::CPtr<CGroupDo> group = MakeGroup({ MakeRect(r).Get(), MakeLine(r.TopLeft(), CPoint(r.right + 5000, r.top), 4000).Get() });
            Spread().AddObject(group.Get(), &Layer(0));
        } else {
            Put(r, 0, i % 3 == 0 ? uniform(500, 9000) : 0);
        }
    }
    // Tiles in device pixels: a square inside, a flat strip, a column one pixel wide, the last
    // pixel of the sheet, and the whole sheet, where nothing can be left out for lying outside.
    const CRect tiles[] = { CRect(100, 100, 356, 356), CRect(0, 0, 720, 40), CRect(500, 0, 501, 720),
                            CRect(719, 719, 720, 720), CRect(0, 0, 720, 720) };
    int inked = 0;
    for (const CRect& tile : tiles) {
        QuarnGDI::CBitmapRC culled, everything;
        ASSERT_TRUE(culled.Create(720, 720, &sheet));
        ASSERT_TRUE(everything.Create(720, 720, &sheet));
        culled.Clear(RGB(255, 255, 255));
        everything.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack byLayer(&culled);
        // The clip is set before the drawing starts, since it is what tells the layer which
        // objects are near enough to visit.
        byLayer.PushDeviceClipRects(&tile, 1);
        Layer(0).Render(byLayer);
        QuarnGDI::CRenderContextStack byObject(&everything);
        byObject.PushDeviceClipRects(&tile, 1);
        for (int i = 0; i < Layer(0).GetCount(); ++i)
            Layer(0).GetAt(i)->RenderEffects(&byObject);
        int differ = 0;
        // Compares the whole bitmap and not just the tile, so ink that escapes the clip in one of
        // the two drawings counts as a difference.
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 720; ++x) {
                differ += culled.GetPixel(x, y) != everything.GetPixel(x, y);
                // Counted on the reference drawing, by the three colour bytes alone. The check on
                // the total keeps the test from passing on sheets that are nearly blank.
                inked += (everything.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            }
        }
        EXPECT_EQ(differ, 0) << tile.left << "," << tile.top;
    }
    EXPECT_GT(inked, 100000);
}

// A curve of its own kind: what a layer's drawing does not know, drawn as ever.
class COtherCurveDo : public CPolyCurveDo
{
public:
    explicit COtherCurveDo(const Q2DCurve& curve) : CPolyCurveDo(curve) {}
};

TEST_F(SpatialIndexTest, ObjectsLyingManyDeepDrawWhatEveryObjectDraws)
{
    // Thousands of objects heaped over a small part of the sheet, so that
    // most lie wholly under others: texts, opaque boxes and tiny ones, lined
    // boxes, groups, see-through and graded fills, and one object of a kind
    // the layer's drawing does not know, in the middle of the heap.
    const CRect sheet(0, 0, 720000, 720000);
    std::mt19937 random(5);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto colour = [&] { return RGB(uniform(0, 255), uniform(0, 255), uniform(0, 255)); };
    for (int i = 0; i < 6000; ++i) {
        const int x = uniform(100000, 260000), y = uniform(100000, 260000);
        // One object in five is at most 2000 units a side, which is two pixels at this scale. The
        // others reach up to 90 pixels and cover much of what was drawn before them.
        const CRect r(x, y, x + uniform(300, i % 5 == 0 ? 2000 : 90000), y + uniform(300, i % 5 == 0 ? 2000 : 90000));
        Kernel::CPtr<CBaseDo> object;
        // Must be asked first: 3000 is divisible by 8, so the next branch would make a text of it.
        // Half the heap is drawn before this object and half after, so what is hidden has to come
        // out right on both sides of it.
        if (i == 3000) {
            Q2DCurve curve;
            curve.AddRect(CRect(150000, 150000, 250000, 250000));
            Kernel::CPtr<CPolyCurveDo> other = new COtherCurveDo(curve);
            other->SetFill(QuarnGDI::CFillSolid(RGB(0, 90, 0)), false, true);
            object = other.Get();
        } else if (i % 8 == 0) {
            Kernel::CPtr<CArtTextDo> text =
                TextTest::MakeArtText(doc->GetStoryRoot(), (L"Heap " + std::to_wstring(i)).c_str());
            text->MoveOriginTo(x, y);
            // Half of the texts get a colour of their own, and the others keep the fill they were
            // made with.
            if (i % 16 == 0)
                text->SetFill(QuarnGDI::CFillSolid(colour()), false, true);
            object = text.Get();
        } else if (i % 8 == 1) {
            object = MakeGroup({ MakeRect(r).Get(), MakeLine(r.TopLeft(), CPoint(r.right, r.bottom), 3000).Get() }).Get();
        } else {
            // The remainder picks the variety: 2 of 8 gives a line round the box, 3 of 16 a graded
            // fill, 4 of 16 flat transparency over a solid fill. Objects under a see-through box
            // show and must still be drawn, unless something else hides them.
            Kernel::CPtr<CPolyCurveDo> box = MakeRect(r, i % 8 == 2 ? uniform(500, 5000) : 0);
            if (i % 16 == 3)
                box->SetFill(QuarnGDI::CFillLinear(), false, true);
            else
                box->SetFill(QuarnGDI::CFillSolid(colour()), false, true);
            if (i % 16 == 4)
                box->SetTransparency(QuarnGDI::CTransparencyFlat(uniform(40, 200)));
            object = box.Get();
        }
        Spread().AddObject(object.Get(), &Layer(0));
    }
    // The heap covers pixels 100 to about 350, so the second tile cuts through it and objects
    // hidden within the tile may still show outside it.
    const CRect tiles[] = { CRect(0, 0, 720, 720), CRect(150, 120, 406, 376) };
    for (const bool screen : { true, false }) {
        for (const CRect& tile : tiles) {
            SCOPED_TRACE(std::string(screen ? "screen" : "export") + ", tile at " + std::to_string(tile.left));
            QuarnGDI::CBitmapRC byLayer, byObject;
            for (QuarnGDI::CBitmapRC* rc : { &byLayer, &byObject }) {
                ASSERT_TRUE(rc->Create(720, 720, &sheet));
                // Both bitmaps get the same setting. The two drawings may then differ only by what
                // the layer leaves out, not by how tiny shapes are drawn.
                rc->SetTakesTinyShapes(screen);
                rc->SetClipRect(tile);
            }
            QuarnGDI::CRenderContextStack layerStack(&byLayer);
            Layer(0).Render(layerStack);
            QuarnGDI::CRenderContextStack objectStack(&byObject);
            for (int i = 0; i < Layer(0).GetCount(); ++i)
                Layer(0).GetAt(i)->RenderEffects(&objectStack);
            int differ = 0, inked = 0;
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 720; ++x) {
                    differ += byLayer.GetPixel(x, y) != byObject.GetPixel(x, y);
                    inked += (byObject.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(inked, 20000);
        }
    }
}

} // namespace

// The places a build orders the boxes by, four levels at a time, are the
// places of the curve walked one level at a time.
TEST(SpatialIndexOrder, TheHilbertPlacesAreTheCurveWalkedLevelByLevel)
{
    // The plain form of the curve, for a grid of 65536 cells a side. Sixteen levels give two bits
    // each, so the largest place is 2^32 - 1 and just fits the result.
    const auto walked = [](uint32_t x, uint32_t y) {
        constexpr uint32_t n = 1u << 16;
        uint32_t d = 0;
        for (uint32_t s = n / 2; s > 0; s /= 2) {
            const uint32_t rx = (x & s) != 0 ? 1 : 0;
            const uint32_t ry = (y & s) != 0 ? 1 : 0;
            // Numbers the four quarters in the curve's order: (0, 0) is 0, (0, 1) is 1, (1, 1) is
            // 2, (1, 0) is 3. For the cell (1, 0) the fifteen upper levels add nothing but swap x
            // and y each time, so the last level sees (0, 1) and the place is 1.
            d += s * s * ((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    // Subtracting from the whole grid's last cell flips all sixteen bits. The bits
                    // above the current level flip too, which does no harm, as the levels still to
                    // come look only at lower ones.
                    x = n - 1 - x;
                    y = n - 1 - y;
                }
                std::swap(x, y);
            }
        }
        return d;
    };
    // Every cell of a corner of the grid, the edges, then cells at random.
    for (uint32_t x = 0; x < 64; ++x)
        for (uint32_t y = 0; y < 64; ++y)
            ASSERT_EQ(LayerIndexDetail::HilbertPlace(x, y), walked(x, y)) << x << ", " << y;
    // The values on both sides of a step: 255 and 256 where the low byte runs over, 32767 and
    // 32768 at the middle of the grid, and the first and last cells. A mistake in carrying the
    // curve's turn from one group of levels to the next would show here.
    for (const uint32_t x : { 0u, 1u, 255u, 256u, 32767u, 32768u, 65534u, 65535u })
        for (const uint32_t y : { 0u, 1u, 255u, 256u, 32767u, 32768u, 65534u, 65535u })
            ASSERT_EQ(LayerIndexDetail::HilbertPlace(x, y), walked(x, y)) << x << ", " << y;
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Masked to 16 bits, as the walk is defined for cells of the grid only.
        const uint32_t x = random() & 0xFFFF, y = random() & 0xFFFF;
        ASSERT_EQ(LayerIndexDetail::HilbertPlace(x, y), walked(x, y)) << x << ", " << y;
    }
}
