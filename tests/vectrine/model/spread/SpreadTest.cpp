/*
 * Checks a spread and its parts: the order in which visitors walk it, which layers show and print,
 * how objects are found, removed and put back, how it is drawn, and how its records are stored and
 * loaded. The fixture sets the units and the shared layer preferences before a test and puts the
 * preferences back afterwards. Drawing tests render into a bitmap and read single pixels; record
 * tests write archives by hand, in the exact order the loading code reads them, to produce older
 * or broken input. Some of these records and pictures are also written to disk.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/ObjectPosition.h"
#include "model/document/Spread.h"
#include "model/objects/CombineDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/settings/Preferences.h"
#include "model/units/Measure.h"

#include <Q2DLtTranslate.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/lines/LineStyleCalligraphic.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <Kernel/PtrMapsSession.h>
#include <TestSupport/ArchiveBytes.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace ObjectsTest;
using TestSupport::Bytes;

namespace {

// Records which objects a walk hands over, by name.
class CRecordingVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override { m_leaf.push_back(pObject->GetName()); }
    void VisitWholeObject(CBaseDo* pObject) override { m_whole.push_back(pObject->GetName()); }
    // Notes the name first and then hands over to the base class, so that the walk can go on into
    // the layer's objects.
    void VisitLayer(CLayer* pLayer) override
    {
        m_layers.push_back(pLayer->GetName());
        CObjectVisitor::VisitLayer(pLayer);
    }
    std::vector<CString> m_leaf, m_whole, m_layers;
};

// Gives back the pointer it was given, in its own type, so an object can be named inside a longer
// call. The counted pointer that MakeRect returns lives until the end of the full expression, so
// the raw pointer stays valid until the object has been added.
template <class T> T* Named(T* object, const wchar_t* name)
{
    object->SetName(name);
    return object;
}

class SpreadTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        // With 72000 units to the inch, a page of 612000 by 792000 units is 8.5 by 11 inches.
        SetUnitsPerInch(72000);
        // The preferences are shared by the whole program, so the values found here are kept for
        // TearDown; otherwise a change in one test would carry over to the next. The guide setting
        // is kept but not changed, and tests that depend on it set it themselves.
        m_viewAll = CPreferences::Layers().IsViewAllLayers();
        m_onion = CPreferences::Layers().IsOnionSkinning();
        m_showGuides = CPreferences::View().IsShowGuides();
        m_skins = CPreferences::Layers().GetNumSkins();
        // The program's defaults: every layer shown, one onion skin.
        CPreferences::Layers().SetViewAllLayers(TRUE);
        CPreferences::Layers().SetOnionSkinning(FALSE);
        CPreferences::Layers().SetNumSkins(1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order of scope: first the preferences and units, and the base
        // fixture last.
        CPreferences::Layers().SetViewAllLayers(m_viewAll);
        CPreferences::Layers().SetOnionSkinning(m_onion);
        CPreferences::View().SetShowGuides(m_showGuides);
        CPreferences::Layers().SetNumSkins(m_skins);
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // A spread of one Letter page and three layers, the last one current.
    static Kernel::CPtr<CSpread> LetterSpread()
    {
        // A new spread already has one layer, so the two added below make three. Objects added
        // without naming a layer therefore go to "Top".
        Kernel::CPtr<CSpread> spread = new CSpread;
        auto* page = new CPage(CRect(0, 0, 612000, 792000));
        page->SetMargins(CRect(36000, 36000, 36000, 36000));
        spread->AddPage(page);
        spread->AddLayer(new CLayer(L"Middle"));
        spread->AddLayer(new CLayer(L"Top"));
        return spread;
    }

    // Reads the flags from the bottom layer up, and checks on the way that Visible and Printable
    // agree, so a frame hidden on screen is hidden in print as well.
    static std::vector<bool> Visible(const CSpread& spread)
    {
        std::vector<bool> visible;
        for (int i = 0; i < spread.GetLayerCount(); ++i) {
            const CLayer* layer = spread.GetLayer(i);
            EXPECT_EQ(layer->HasFlag(CLayer::FlagVisible), layer->HasFlag(CLayer::FlagPrintable));
            visible.push_back(layer->HasFlag(CLayer::FlagVisible));
        }
        return visible;
    }

    // The pixel at a point of the page drawn at 1/1000 scale (72 dpi).
    static DWORD PixelAt(CSpread& spread, const CPoint& at, int drawMode, DWORD drawFlags)
    {
        QuarnGDI::CBitmapRC target;
        const CRect page(0, 0, 612000, 792000);
        EXPECT_TRUE(target.Create(612, 792, &page));
        // White ground means that a white result can be read as "nothing was drawn here".
        target.Clear(RGB(255, 255, 255));
        target.SetDrawMode(drawMode);
        QuarnGDI::CRenderContextStack stack(&target);
        spread.Render(stack, drawFlags);
        // One pixel covers 1000 units, so the point (300000, 400000) is read at (300, 400). The
        // mask drops the top byte and leaves red, green and blue, with red highest.
        return target.GetPixel(at.x / 1000, at.y / 1000) & 0xFFFFFF;
    }

    bool m_viewAll { true }, m_onion { false }, m_showGuides { true };
    int m_skins { 1 };
};

// Objects are walked from the topmost down, the order in which something on top is met first. The
// group G is opened by the leaf walk and does not appear itself; its children D and C stand in its
// place.
TEST_F(SpreadTest, VisitorsWalkTheWebLayerFirstThenLayersAndChildrenLastToFirst)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    spread->GetLayer(0)->SetName(L"Bottom");
    spread->AddObject(Named(MakeRect(CRect(0, 0, 10, 10)).Get(), L"A"));
    spread->AddObject(Named(MakeRect(CRect(0, 0, 10, 10)).Get(), L"B"));
    // The added layer becomes current, so G and E, added without a layer, go here and not to
    // "Bottom".
    spread->AddLayer(new CLayer(L"Upper"));
    Kernel::CPtr<CGroupDo> inner = MakeGroup({ Named(MakeRect(CRect(0, 0, 5, 5)).Get(), L"C"),
                                               Named(MakeRect(CRect(0, 0, 5, 5)).Get(), L"D") });
    inner->SetName(L"G");
    spread->AddObject(inner.Get());
    spread->AddObject(Named(MakeRect(CRect(0, 0, 10, 10)).Get(), L"E"));
    spread->GetWebLayer()->Add(Named(MakeRect(CRect(0, 0, 10, 10)).Get(), L"W"));

    CRecordingVisitor leaf;
    leaf.VisitSpread(spread);
    EXPECT_EQ(leaf.m_leaf, (std::vector<CString> { L"W", L"E", L"D", L"C", L"B", L"A" }));
    EXPECT_EQ(leaf.m_layers, (std::vector<CString> { CWebLayer::kName, L"Upper", L"Bottom" }))
        << "the web layer is walked as a layer unless a visitor says otherwise";

    CRecordingVisitor whole;
    whole.VisitWholeObjects(spread->GetLayer(1));
    EXPECT_EQ(whole.m_whole, (std::vector<CString> { L"E", L"G" })) << "the whole walk does not open groups";

    // A spread whose layers are all gone still has its web layer walked.
    spread->DeleteLayer(1);
    spread->DeleteLayer(0);
    CRecordingVisitor empty;
    empty.VisitSpread(spread);
    EXPECT_EQ(empty.m_leaf, (std::vector<CString> { L"W" }));
    EXPECT_EQ(spread->GetCurrentLayer(), nullptr);
}

TEST_F(SpreadTest, FramesShowByTheirStylesBelowTheCurrentFrame)
{
    using S = CLayer::FrameStyle;
    // Short names keep the table below readable: the styles are listed from the bottom frame to
    // the top.
    const S N = CLayer::FrameNormal, O = CLayer::FrameOverlay, B = CLayer::FrameBackground;
    struct Case {
        std::vector<S> styles;
        int current;
        bool onion;
        std::vector<bool> visible;
    };
    // Take { B, N, O } with the top frame current. The overlay lets the frame below show; that one
    // is normal and ends the run; the background beneath is then added, which makes three visible.
    // In { B, B, O } the first background met, at index 1, ends the search, so index 0 stays
    // hidden.
    const Case cases[] = {
        { { N, N, N }, 2, false, { false, false, true } },
        { { N, O, O }, 2, false, { true, true, true } },   // overlays show down to the first normal frame
        { { B, N, O }, 2, false, { true, true, true } },   // and the first background below it
        { { N, B, N }, 2, false, { false, true, true } },  // a background hides what lies below it
        { { B, B, O }, 2, false, { false, true, true } },
        { { N, N, N }, 0, false, { true, false, false } }, // frames above the current one are hidden
        { { N, N, N }, 2, true, { false, true, true } },   // one onion skin
    };
    for (const Case& c : cases) {
        CPreferences::Layers().SetOnionSkinning(c.onion);
        Kernel::CPtr<CSpread> spread = new CSpread;
        spread->SetAnimation(true);
        // The first style goes to the layer that a new spread brings along, which is why the loop
        // starts at 1.
        spread->GetLayer(0)->SetFrameStyle(c.styles[0]);
        for (size_t i = 1; i < c.styles.size(); ++i) {
            auto* frame = new CLayer(L"Frame");
            frame->SetFrameStyle(c.styles[i]);
            spread->AddLayer(frame);
        }
        spread->SetCurrentLayer(c.current);
        EXPECT_EQ(Visible(*spread), c.visible) << "current " << c.current << (c.onion ? " with onion skin" : "");
    }
    CPreferences::Layers().SetOnionSkinning(false);

    // The same steps without SetAnimation: choosing a current layer must not hide the others in an
    // ordinary drawing.
    Kernel::CPtr<CSpread> drawing = new CSpread;
    drawing->AddLayer(new CLayer(L"Second"));
    drawing->SetCurrentLayer(0);
    EXPECT_EQ(Visible(*drawing), (std::vector<bool> { true, true })) << "a drawing's layers keep their flags";
}

TEST_F(SpreadTest, FramesCountWithoutBackgrounds)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    spread->GetLayer(0)->SetFrameStyle(CLayer::FrameBackground);
    spread->AddLayer(new CLayer(L"One"));
    spread->AddLayer(new CLayer(L"Two"));
    EXPECT_EQ(spread->GetFrameCount(), 2);
    // Frame numbers skip the background at layer 0, so frame 0 is layer 1. A number beyond the
    // last frame gives -1.
    EXPECT_EQ(spread->GetLayerIndexOfFrame(0), 1);
    EXPECT_EQ(spread->GetLayerIndexOfFrame(1), 2);
    EXPECT_EQ(spread->GetLayerIndexOfFrame(2), -1);
    EXPECT_TRUE(spread->IsLayerAbove(spread->GetLayer(2), spread->GetLayer(1)));
    // Null takes part in the comparison: it is above nothing, and a real layer counts as above it.
    EXPECT_FALSE(spread->IsLayerAbove(nullptr, spread->GetLayer(1)));
    EXPECT_TRUE(spread->IsLayerAbove(spread->GetLayer(0), nullptr));
    EXPECT_EQ(spread->FindLayerByName(L"one"), nullptr) << "an exact compare";
    // Asking whether a name is taken ignores case, so "one" is reported as used while the lookup
    // by "one" finds no layer.
    EXPECT_TRUE(spread->LayerNameExists(L"one"));
}

TEST_F(SpreadTest, RolloverLayersTakeTheirPlaceAndShowAlone)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    // The returned value is the index at that moment, and later inserts move it. Down goes to 1;
    // Normal takes 1 and pushes Down to 2; Over takes 2 and pushes Down to 3, where it is found
    // below.
    EXPECT_EQ(spread->AddRolloverLayer(CSpread::RolloverDown), 1) << "nothing to place by: on top";
    EXPECT_EQ(spread->AddRolloverLayer(CSpread::RolloverNormal), 1) << "below the later Down";
    EXPECT_EQ(spread->AddRolloverLayer(CSpread::RolloverOver), 2) << "above the earlier Normal";
    EXPECT_EQ(spread->FindRolloverLayer(CSpread::RolloverDown), 3);
    EXPECT_EQ(spread->FindRolloverLayer(CSpread::RolloverDownOver), -1);
    // The layer added last, Over, is the current one and so the state that shows; even the plain
    // bottom layer is hidden.
    EXPECT_EQ(spread->GetCurrentLayerIndex(), 2);
    EXPECT_EQ(Visible(*spread), (std::vector<bool> { false, false, true, false })) << "only the current state shows";

    // The states are passed in and corrected in place. DownOver has no layer and is dropped, while
    // Normal has one and is added although it was not asked for.
    int states = CSpread::RolloverOver | CSpread::RolloverDown | CSpread::RolloverDownOver;
    bool down = true;
    EXPECT_EQ(spread->CheckRolloverStates(states, down), 2);
    EXPECT_EQ(states, CSpread::RolloverNormal | CSpread::RolloverOver | CSpread::RolloverDown);
    EXPECT_TRUE(down);
    // A value that is no rollover state falls back to the name of the normal one.
    EXPECT_EQ(CSpread::GetRolloverName(99), L"Normal");
}

TEST_F(SpreadTest, LayersDrawByTheirFlagsTheModeAndViewAllLayers)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    const CPoint inside(300000, 400000);
    // The rectangle is on the bottom layer while "Top" is current. The checks with the view-all
    // preference switched off depend on this.
    spread->GetLayer(0)->Add(MakeRect(CRect(100000, 100000, 500000, 700000)));  // red, bottom layer
    const DWORD red = 0xC82828;  // the test rectangles fill
    const DWORD white = 0xFFFFFF;
    const DWORD layersOnly = CSpread::DrawFlagLayers;

    // Flags are bit numbers and are shifted into a mask. Modes 1 and 2 follow Printable and modes
    // 0 and 3 follow Visible, so setting just one of the two flags tells which one a mode looks
    // at.
    struct Case {
        int flags;
        int mode;
        DWORD expected;
    } cases[] = {
        { CLayer::kDefaultFlags, 0, red },
        { 1 << CLayer::FlagPrintable, 0, white },  // hidden on screen
        { 1 << CLayer::FlagPrintable, 1, red },    // but printed
        { 1 << CLayer::FlagVisible, 2, white },    // not in print preview
        { 1 << CLayer::FlagVisible, 3, red },      // other modes follow Visible
    };
    for (const Case& c : cases) {
        spread->GetLayer(0)->SetFlags(c.flags);
        EXPECT_EQ(PixelAt(*spread, inside, c.mode, layersOnly), c.expected) << c.flags << " in mode " << c.mode;
    }
    // Puts the default flags back, so that a white pixel from here on comes from the draw flags or
    // the preference and not from the last case.
    spread->GetLayer(0)->SetFlags(CLayer::kDefaultFlags);
    EXPECT_EQ(PixelAt(*spread, inside, 0, 0), white) << "layers draw only when asked";

    CPreferences::Layers().SetViewAllLayers(FALSE);
    EXPECT_EQ(PixelAt(*spread, inside, 0, layersOnly), white) << "only the current layer";
    // The draw flag overrides the preference for one call, so the rectangle shows although its
    // layer is not current.
    EXPECT_EQ(PixelAt(*spread, inside, 0, layersOnly | CSpread::DrawFlagAllLayers), red);
    spread->SetCurrentLayer(0);
    EXPECT_EQ(PixelAt(*spread, inside, 0, layersOnly), red);
}

TEST_F(SpreadTest, ObjectsFindTheirLayersAndSpread)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    Kernel::CPtr<CPolyCurveDo> a = MakeRect(CRect(0, 0, 100, 100));
    Kernel::CPtr<CPolyCurveDo> b = MakeRect(CRect(0, 0, 100, 100));
    Kernel::CPtr<CGroupDo> group = MakeGroup({ b.Get() });
    spread->AddObject(a.Get(), spread->GetLayer(1));
    // No layer is named, so the group goes to the current one at index 2. The call below returns
    // that layer index and puts the position within the layer into its second argument.
    spread->AddObject(group.Get());
    int index = -1;
    EXPECT_EQ(spread->FindLayerOfObject(a.Get(), index), spread->GetLayer(1));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(spread->FindLayerIndexOfObject(group.Get(), index), 2);
    EXPECT_EQ(GetSpreadOfObject(b.Get()), spread.Get()) << "through the group";
    // Counts what lies directly on the layers: a and the group, but not b inside it.
    EXPECT_EQ(spread->GetObjectCount(), 2);
    spread->RemoveObject(a.Get());
    EXPECT_EQ(spread->FindLayerOfObject(a.Get(), index), nullptr);
    // A search that finds nothing also resets the position to -1, so an old value cannot be
    // mistaken for a result.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(GetSpreadOfObject(a.Get()), nullptr);
}

TEST_F(SpreadTest, SavedPositionsPutObjectsBack)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    Kernel::CPtr<CPolyCurveDo> a = MakeRect(CRect(0, 0, 100, 100));
    Kernel::CPtr<CPolyCurveDo> b = MakeRect(CRect(0, 0, 100, 100));
    spread->AddObject(a.Get(), spread->GetLayer(1));
    spread->AddObject(b.Get(), spread->GetLayer(1));
    // Set before the position is taken, so that there is a transparency for it to record.
    b->SetTransparency(QuarnGDI::CTransparencyFlat(100));
    Kernel::CPtr<CObjectPosition> position = new CObjectPosition(*spread, b.Get());
    EXPECT_EQ(position->GetLayer(), spread->GetLayer(1));
    EXPECT_EQ(position->GetIndex(), 1);
    ASSERT_NE(position->GetTransparency(), nullptr);
    EXPECT_TRUE(position->GetTransform().IsIdentity());

    spread->RemoveObject(b.Get());
    // The object is moved while it is out of the spread. Place and transform are restored by
    // separate calls: Restore brings it back to index 1, and RestoreTransforms undoes the shift by
    // 500.
    b->SetTransform(Q2DLtTranslate(500, 0));
    position->Restore();
    EXPECT_EQ(spread->GetLayer(1)->IndexOf(b.Get()), 1);
    RestoreTransforms({ position });
    EXPECT_TRUE(b->GetTransform().IsIdentity());

    Kernel::CPtr<CObjectPosition> loose = new CObjectPosition(*spread, MakeRect(CRect(0, 0, 1, 1)).Get());
    EXPECT_EQ(loose->GetLayer(), nullptr);
    EXPECT_EQ(loose->GetIndex(), -1);
    loose->Restore();  // nothing to go back to
    EXPECT_EQ(spread->GetObjectCount(), 2);
}

// Checks that handling many objects in one call gives the same outcome as handling them one at a
// time, for lists in different orders and with entries that have no place on a layer.
TEST_F(SpreadTest, ManyObjectsFindTheirPlacesLeaveAndComeBackTogether)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    CLayer* bottom = spread->GetLayer(0);
    CLayer* top = spread->GetLayer(2);
    CBaseDoVector all;
    // Even numbers go to the bottom layer and odd ones to the top, 20 on each. The group added
    // afterwards is the 41st object on the layers.
    for (int i = 0; i < 40; ++i) {
        Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(i, 0, i + 10, 10));
        spread->AddObject(object.Get(), i % 2 == 0 ? bottom : top);
        all.emplace_back(object.Get());
    }
    Kernel::CPtr<CPolyCurveDo> inGroup = MakeRect(CRect(0, 0, 5, 5));
    spread->AddObject(MakeGroup({ inGroup.Get() }).Get(), top);
    // Copies the pointers in stacking order, so two snapshots compare equal when the same objects
    // lie in the same order.
    auto contents = [](const CLayer* pLayer) {
        std::vector<const CBaseDo*> objects;
        for (int i = 0; i < pLayer->GetCount(); ++i)
            objects.push_back(pLayer->GetItem(i));
        return objects;
    };
    const auto bottomOrder = contents(bottom), topOrder = contents(top);

    // Few objects (looked up one by one) and many (one pass over each
    // layer; in stacking order, a walk beside the list) give what the search
    // gives; a grouped or loose object has none, nor a second listing.
    Kernel::CPtr<CPolyCurveDo> loose = MakeRect(CRect(0, 0, 1, 1));
    CBaseDoVector stacked;
    for (const CLayer* pLayer : { bottom, top })
        for (const CBaseDo* pObject : contents(pLayer))
            stacked.emplace_back(const_cast<CBaseDo*>(pObject));
    CBaseDoVector stackedTwice = stacked;
    // Puts the object at 6 in the list a second time, directly after itself, where a walk beside
    // the layer has just passed it.
    stackedTwice.insert(stackedTwice.begin() + 7, stacked[6]);
    CBaseDoVector stackedWithLoose = stacked;
    // The bottom layer fills the first 20 entries, so the grouped object lands exactly between the
    // two layers; the loose one then goes to the very front.
    stackedWithLoose.insert(stackedWithLoose.begin() + 20, inGroup.Get());
    stackedWithLoose.insert(stackedWithLoose.begin(), loose.Get());
    // Three objects from the end, the full list backwards, four lists in or near stacking order,
    // and one that starts at 25, in the middle of the top layer, so that the walk has to skip what
    // comes before.
    const std::vector<CBaseDoVector> orders = {
        CBaseDoVector(all.rbegin(), all.rbegin() + 3), CBaseDoVector(all.rbegin(), all.rend()), stacked, stackedTwice,
        stackedWithLoose, CBaseDoVector(stacked.begin() + 25, stacked.end()),
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        CBaseDoVector asked = orders[o];
        // The first two lists lack objects without a place, so a grouped and a loose one are added
        // here; two of the others have their odd entries built in.
        if (o < 2) {
            asked.emplace_back(inGroup.Get());
            asked.emplace_back(loose.Get());
        }
        const std::vector<CSpread::Place> places = spread->FindPlacesOfObjects(asked);
        ASSERT_EQ(places.size(), asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            int index = -1;
            CLayer* pLayer = spread->FindLayerOfObject(asked[i].Get(), index);
            // The single search knows nothing of the list and would find a repeated object again.
            // The expectation is therefore cleared when the same object stood earlier in the list:
            // the first entry gets the place, the repeat gets null and -1.
            if (std::any_of(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(i),
                            [&](const CBaseDoPtr& earlier) { return earlier.Get() == asked[i].Get(); })) {
                pLayer = nullptr;
                index = -1;
            }
            EXPECT_EQ(places[i].pLayer, pLayer) << o << ": " << i;
            EXPECT_EQ(places[i].index, index) << o << ": " << i;
            EXPECT_EQ(places[i].layer, pLayer != nullptr ? spread->IndexOfLayer(pLayer) : -1) << o << ": " << i;
        }
    }
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(spread->GetLayerIndexOfObject(all[i].Get()), i % 2 == 0 ? 0 : 2) << i;

    // Every third object leaves, the rest keep their order; positions taken
    // together put them back, whatever order they are handed over in.
    CBaseDoVector leaving;
    CObjectPositions positions;
    // Indices 0, 3, up to 39 make 14 objects, taken from both layers since the step is odd.
    for (size_t i = 0; i < all.size(); i += 3)
        leaving.push_back(all[i]);
    leaving.emplace_back(inGroup.Get());  // not a layer's: stays in its group
    const std::vector<CSpread::Place> places = spread->FindPlacesOfObjects(leaving);
    // Built from the last to the first, so the positions are handed over backwards. The grouped
    // object gets one without a layer, which must do no harm when restored.
    for (size_t i = leaving.size(); i-- > 0;)
        positions.emplace_back(new CObjectPosition(leaving[i].Get(), places[i].pLayer, places[i].index));
    spread->RemoveObjects(leaving);
    // Of 15 objects listed, 14 leave; the grouped one is no layer's own and keeps its parent.
    EXPECT_EQ(spread->GetObjectCount(), 41 - 14);
    EXPECT_NE(inGroup->GetParent(), nullptr);
    for (CLayer* pLayer : { bottom, top }) {
        const auto& before = pLayer == bottom ? bottomOrder : topOrder;
        std::vector<const CBaseDo*> kept;
        for (const CBaseDo* pObject : before)
            if (std::none_of(leaving.begin(), leaving.end(), [&](const CBaseDoPtr& o) { return o.Get() == pObject; }))
                kept.push_back(pObject);
        EXPECT_EQ(contents(pLayer), kept);
    }
    // Stops before the last entry, which is the grouped object and still has a parent.
    for (size_t i = 0; i + 1 < leaving.size(); ++i)
        EXPECT_EQ(leaving[i]->GetParent(), nullptr);
    RestorePositions(positions);
    EXPECT_EQ(contents(bottom), bottomOrder);
    EXPECT_EQ(contents(top), topOrder);
    EXPECT_EQ(all[3]->GetParent(), top);

    // The same listed in stacking order, a loose object among them: taken
    // out by a walk beside the list, with the same outcome.
    CBaseDoVector inOrder;
    for (size_t i = 0; i < stacked.size(); i += 3)
        inOrder.push_back(stacked[i]);
    // The loose object stands inside an otherwise ordered list, where the walk must step over it
    // without losing its place. It has no position to save, so the loop below leaves it out.
    inOrder.insert(inOrder.begin() + 4, loose);
    const std::vector<CSpread::Place> orderedPlaces = spread->FindPlacesOfObjects(inOrder);
    positions.clear();
    for (size_t i = 0; i < inOrder.size(); ++i)
        if (orderedPlaces[i].pLayer != nullptr)
            positions.emplace_back(new CObjectPosition(inOrder[i].Get(), orderedPlaces[i].pLayer, orderedPlaces[i].index));
    spread->RemoveObjects(inOrder);
    EXPECT_EQ(spread->GetObjectCount(), 41 - 14);
    for (CLayer* pLayer : { bottom, top }) {
        const auto& before = pLayer == bottom ? bottomOrder : topOrder;
        std::vector<const CBaseDo*> kept;
        for (const CBaseDo* pObject : before)
            if (std::none_of(inOrder.begin(), inOrder.end(), [&](const CBaseDoPtr& o) { return o.Get() == pObject; }))
                kept.push_back(pObject);
        EXPECT_EQ(contents(pLayer), kept);
    }
    for (const CBaseDoPtr& object : inOrder)
        EXPECT_EQ(object->GetParent(), nullptr);
    RestorePositions(positions);
    EXPECT_EQ(contents(bottom), bottomOrder);
    EXPECT_EQ(contents(top), topOrder);

    // Out of order and past the end: each lands as lone inserts would put it.
    Kernel::CPtr<CLayer> layer = new CLayer(L"Merge");
    Kernel::CPtr<CPolyCurveDo> p = MakeRect(CRect(0, 0, 1, 1)), q = MakeRect(CRect(0, 0, 1, 1)),
                               r = MakeRect(CRect(0, 0, 1, 1)), s = MakeRect(CRect(0, 0, 1, 1)),
                               t = MakeRect(CRect(0, 0, 1, 1));
    layer->InsertAt(p.Get(), 0);
    layer->InsertAt(q.Get(), 1);
    // Inserted singly in list order: r at 1 gives p r q, s at 0 gives s p r q, and t at 99 goes to
    // the end. Sorting the entries by index first and then inserting would give s r p q instead,
    // so the order of the list matters.
    layer->InsertObjects({ { 1, r.Get() }, { 0, s.Get() }, { 99, t.Get() } });
    EXPECT_EQ(contents(layer.Get()), (std::vector<const CBaseDo*> { s.Get(), p.Get(), r.Get(), q.Get(), t.Get() }));
    EXPECT_EQ(t->GetParent(), layer.Get());
}

TEST_F(SpreadTest, LayersMoveCloneAndKeepTheirTexture)
{
    CLayer layer(L"Frame 1");
    Kernel::CPtr<CPolyCurveDo> a = MakeRect(CRect(0, 0, 10, 10));
    Kernel::CPtr<CPolyCurveDo> b = MakeRect(CRect(0, 0, 20, 20));
    layer.Add(a.Get());
    layer.Add(b.Get());
    layer.MoveObject(a.Get(), 0);
    EXPECT_EQ(layer.IndexOf(a.Get()), 0) << "moving to its own index changes nothing";
    // The index is the one the object has after the move: a goes from 0 to 1 and b drops to 0.
    layer.MoveObject(a.Get(), 1);
    EXPECT_EQ(layer.IndexOf(a.Get()), 1);
    layer.SetFrameDuration(25);
    layer.SetColour(RGB(1, 2, 3));
    layer.SetPaperTexture(new QuarnGDI::CFillSolid(RGB(9, 9, 9)), 2.0, true);

    // A full clone copies the objects and makes itself their parent. An empty clone takes settings
    // such as the frame duration but neither objects nor texture.
    std::unique_ptr<CLayer> clone(layer.Clone());
    std::unique_ptr<CLayer> empty(layer.CloneEmpty());
    EXPECT_EQ(clone->GetCount(), 2);
    EXPECT_NE(clone->GetAt(0), layer.GetAt(0));
    EXPECT_EQ(clone->GetAt(0)->GetParent(), clone.get());
    EXPECT_EQ(clone->GetColour(), CLayer::kDefaultColour) << "the colour is not copied";
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->GetFrameDuration(), 25);
    EXPECT_EQ(empty->GetPaperTexture(), nullptr);
    // Removes the original's texture, after which the clone must still have one, at the scale of
    // 2.
    layer.SetPaperTexture(nullptr, 1.0, false);
    ASSERT_NE(clone->GetPaperTexture(), nullptr) << "the clone keeps its own texture";
    EXPECT_EQ(clone->GetTextureScale(), 2.0);
}

TEST_F(SpreadTest, ContentsBelongToTheNearestPage)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    spread->AddPage(new CPage(CRect(0, 0, 1000, 1000)));
    spread->AddPage(new CPage(CRect(1000, 0, 2000, 1000)));
    // A page without area must not claim a point, not even (0, 0), which is its own corner and is
    // expected on page 0.
    spread->AddPage(new CPage(CRect(0, 0, 0, 0)));  // owns nothing
    const struct {
        CPoint point;
        int page;
    } cases[] = { { { 200, 500 }, 0 }, { { 1000, 500 }, 0 } /* halfway: the earlier page */, { { 1001, 500 }, 1 },
                  { { 5000, -9000 }, 1 }, { { 0, 0 }, 0 } };
    // Tries each point against the three pages, so it must belong to exactly one of them. This
    // holds for a point far outside as well: (5000, -9000) still goes to page 1.
    for (const auto& c : cases)
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(spread->IsNearestPage(page, c.point), page == c.page) << c.point.x << " on page " << page;

    Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(1400, 100, 1600, 300));
    EXPECT_TRUE(spread->IsObjectOnPage(1, object.Get()));
    EXPECT_FALSE(spread->IsObjectOnPage(0, object.Get()));
    CPageHint hint;
    hint.SetPoint(10, 10);
    EXPECT_TRUE(spread->IsHintOnPage(0, &hint));
}

TEST_F(SpreadTest, MarginsDrawOneLineForEachInset)
{
    CPreferences::View().SetShowGuides(TRUE);
    // Columns and rows of the picture that hold a margin line.
    auto lines = [](const CRect& margins) {
        CPage page(CRect(0, 0, 100000, 100000));
        page.SetMargins(margins);
        QuarnGDI::CBitmapRC target;
        const CRect area(0, 0, 100000, 100000);
        EXPECT_TRUE(target.Create(100, 100, &area));
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        page.Render(stack);
        int columns = 0, rows = 0;
        // Leaves out the outermost pixels, so anything drawn along the page's edge is not counted
        // as a margin line. Row 50 is crossed by vertical lines and column 50 by horizontal ones;
        // a comparison adds 1 for a pixel that is not white.
        for (int i = 1; i < 99; ++i) {
            columns += (target.GetPixel(i, 50) & 0xFFFFFF) != 0xFFFFFF;
            rows += (target.GetPixel(50, i) & 0xFFFFFF) != 0xFFFFFF;
        }
        return std::make_pair(columns, rows);
    };
    EXPECT_EQ(lines(CRect(0, 0, 0, 0)), std::make_pair(0, 0)) << "no margins, no lines";
    // Only the left inset is set, so a line is expected near column 20 and none across the page,
    // although the other three insets are zero and lie on the edges.
    const auto [columns, rows] = lines(CRect(20000, 0, 0, 0));
    EXPECT_GE(columns, 1);
    EXPECT_LE(columns, 2) << "one vertical line, a pixel or two wide";
    EXPECT_EQ(rows, 0);
    CPreferences::View().SetShowGuides(FALSE);
    EXPECT_EQ(lines(CRect(20000, 20000, 20000, 20000)), std::make_pair(0, 0)) << "guides hidden";
}

// The spread record as the tests keep it for the fuzz target's seeds.
void KeepSeed(const char* name, const Bytes& bytes)
{
    // Makes missing parent folders too and accepts a folder that is already there; a file of the
    // same name is overwritten.
    std::filesystem::create_directories(VN_SPREAD_SEEDS_DIR);
    std::ofstream(std::filesystem::path(VN_SPREAD_SEEDS_DIR) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads into a new spread and hands it back. The session is opened before the first read and
// closes after the last one, so it spans the whole record.
Kernel::CPtr<CSpread> LoadSpread(const Bytes& bytes)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        spread->Serialize(ar);
    });
    return spread;
}

TEST_F(SpreadTest, RecordsRoundTripWithTheCurrentLayerAmongTheLayers)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    spread->AddPage(new CPage(CRect(612000, 0, 1224000, 792000)));
    spread->GetLayer(0)->Add(MakeRect(CRect(0, 0, 1000, 1000), 100));
    spread->GetLayer(2)->Add(MakeGroup({ MakeRect(CRect(0, 0, 50, 50)).Get(), MakeRect(CRect(60, 60, 90, 90)).Get() }));
    spread->GetLayer(1)->SetFrameStyle(CLayer::FrameOverlay);
    // Chooses the middle layer and not the one added last, so that a load which simply made the
    // last layer current would fail.
    spread->SetCurrentLayer(1);
    spread->GetVerticalGuides().Add(5000);
    spread->GetHorizontalGuides().Add(7000);
    auto* hint = new CPageHint;
    hint->SetPoint(10, 20);
    spread->GetPageHints().Add(hint);
    spread->GetWebLayer()->Add(MakeRect(CRect(0, 0, 40, 40)));

    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        spread->Serialize(ar);
    });
    KeepSeed("current.bin", bytes);
    Kernel::CPtr<CSpread> loaded = LoadSpread(bytes);
    ASSERT_EQ(loaded->GetLayerCount(), 3);
    EXPECT_EQ(loaded->GetCurrentLayerIndex(), 1);
    // Compares pointers: the current layer is written as a reference to an object already in the
    // archive, and must come back as that layer and not as a second copy.
    EXPECT_EQ(loaded->GetCurrentLayer(), loaded->GetLayer(1)) << "the current layer is one of the layers";
    EXPECT_EQ(loaded->GetLayer(1)->GetFrameStyle(), CLayer::FrameOverlay);
    EXPECT_EQ(loaded->GetLayer(0)->GetCount(), 1);
    EXPECT_EQ(loaded->GetLayer(2)->GetAt(0)->GetDoContainer()->GetCount(), 2);
    // Links that point upwards, from layer to spread and from object to layer, must be in place
    // again after loading.
    EXPECT_EQ(loaded->GetLayer(0)->GetSpread(), loaded.Get());
    EXPECT_EQ(loaded->GetLayer(0)->GetAt(0)->GetParent(), loaded->GetLayer(0));
    ASSERT_EQ(loaded->GetPageCount(), 2);
    EXPECT_EQ(loaded->GetPageRect(1), CRect(612000, 0, 1224000, 792000));
    EXPECT_EQ(loaded->GetVerticalGuides().GetAt(0), 5000);
    EXPECT_EQ(loaded->GetHorizontalGuides().GetAt(0), 7000);
    ASSERT_EQ(loaded->GetPageHints().GetCount(), 1);
    EXPECT_EQ(loaded->GetPageHints().GetAt(0)->GetPoint(), CPoint(10, 20));
    EXPECT_EQ(loaded->GetWebLayer()->GetCount(), 1);
    EXPECT_EQ(loaded->GetWebLayer()->GetName(), CWebLayer::kName);
}

TEST_F(SpreadTest, OlderRecordsLoadAsTheySay)
{
    // Schema 13: two page references, the second first; no count.
    CPage left(CRect(0, 0, 100, 100)), right(CRect(100, 0, 200, 100));
    Kernel::CPtr<CLayer> layer = new CLayer(L"Old");
    CGuides vertical(CGuides::Vertical), horizontal(CGuides::Horizontal);
    CPageHints hints;
    CWebLayer web;
    // The record is written by hand, since storing a spread would write the present form. The
    // sequence of values is what the loader expects of this schema, so no line here can be moved.
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 13;
        Kernel::CRefCount().Serialize(ar);
        ar << &left << &right;
        // One layer follows its count, and the same pointer is then written again as the current
        // layer. The archive stores the second as a reference to the first.
        ar << DWORD(1) << layer.Get() << layer.Get();
        ar << &vertical << &horizontal;
        hints.Serialize(ar);
        web.Serialize(ar);
    });
    KeepSeed("schema13.bin", bytes);
    Kernel::CPtr<CSpread> loaded = LoadSpread(bytes);
    ASSERT_EQ(loaded->GetPageCount(), 2);
    EXPECT_EQ(loaded->GetPageRect(0), right.GetRect());
    EXPECT_EQ(loaded->GetPageRect(1), left.GetRect());
    EXPECT_EQ(loaded->GetCurrentLayer(), loaded->GetLayer(0));

    // Layer schema 11: no frame settings, colour or texture yet.
    const Bytes oldLayer = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 11;
        Kernel::CRefCount().Serialize(ar);
        // Name, flags and a count of zero objects end the record; what came with later schemas
        // must be filled with the defaults checked below.
        ar << CString(L"Eleven") << WORD(5) << DWORD(0);
    });
    CLayer eleven;
    TestSupport::LoadArchive(oldLayer, [&](CArchive& ar) { eleven.Serialize(ar); });
    EXPECT_EQ(eleven.GetName(), L"Eleven");
    EXPECT_EQ(eleven.GetFlags(), 5);
    EXPECT_EQ(eleven.GetFrameDuration(), 100);
    EXPECT_EQ(eleven.GetFrameStyle(), CLayer::FrameNormal);
    EXPECT_EQ(eleven.GetColour(), CLayer::kDefaultColour);
    EXPECT_EQ(eleven.GetPaperTexture(), nullptr);
}

TEST_F(SpreadTest, BrokenRecordsAreRefused)
{
    Kernel::CPtr<CLayer> held = new CLayer(L"Held"), stray = new CLayer(L"Stray");
    CGuides vertical(CGuides::Vertical), horizontal(CGuides::Horizontal);
    // Builds a spread record in which schema, counts, current layer and guides can be made wrong
    // one at a time. No pages are written whatever the count says, and a layer is written only for
    // a count of 1, so a larger count promises data that is not there.
    auto record = [&](int schema, DWORD pages, DWORD layers, CLayer* current, bool sharedGuides = false) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << schema;
            Kernel::CRefCount().Serialize(ar);
            ar << pages;
            ar << layers;
            if (layers == 1)
                ar << held.Get();
            ar << current;
            ar << &vertical << (sharedGuides ? &vertical : &horizontal);
            ar << DWORD(0);
            CWebLayer().Serialize(ar);
        });
    };
    // Schema 14 is accepted while 15 and 9 are not, so with a sound body the schema alone causes
    // the refusal. In the first case the layer "Stray" is written in the current layer's place but
    // is not in the list.
    const std::pair<Bytes, int> cases[] = {
        { record(14, 0, 1, stray.Get()), CArchiveException::badIndex },  // the current layer is no layer of the spread
        { record(15, 0, 1, held.Get()), CArchiveException::badSchema },
        { record(9, 0, 1, held.Get()), CArchiveException::badSchema },
        { record(14, 0x40000000, 1, held.Get()), CArchiveException::endOfFile },  // counts beyond the bytes
        { record(14, 0, 0x40000000, held.Get()), CArchiveException::endOfFile },
        // One guides object named twice would have two owners.
        { record(14, 0, 1, held.Get(), true), CArchiveException::badIndex },
    };
    for (const auto& [bytes, cause] : cases) {
        // The target has content of its own, so that the checks after the failure can tell whether
        // the load touched it. Loading must therefore not replace anything until the record has
        // been accepted.
        Kernel::CPtr<CSpread> target = LetterSpread();
        // clang 14, the sanitizer build's compiler, cannot capture a structured binding: it is bound again.
        EXPECT_EQ(TestSupport::ArchiveCause([&, &bytes = bytes] {
                      TestSupport::LoadArchive(bytes, [&](CArchive& ar) { target->Serialize(ar); });
                  }),
                  cause);
        EXPECT_EQ(target->GetLayerCount(), 3) << "a refused record leaves the spread as it was";
        EXPECT_EQ(target->GetCurrentLayer(), target->GetLayer(2));
    }
    KeepSeed("stray.bin", cases[0].first);

    // Empty objects are dropped as their layer or group is read; a later
    // reference to one must not reach the freed object.
    Kernel::CPtr<CPolyCurveDo> empty = new CPolyCurveDo(Q2DCurve()), emptyInGroup = new CPolyCurveDo(Q2DCurve()),
                               emptyAlone = new CPolyCurveDo(Q2DCurve());
    Kernel::CPtr<CLayer> holding = new CLayer(L"Holding");
    holding->Add(empty);
    Kernel::CPtr<CLayer> grouped = new CLayer(L"Grouped");
    // The group also holds a rectangle, so it is not empty itself; just its curveless child is
    // dropped.
    grouped->Add(MakeGroup({ MakeRect(CRect(0, 0, 10, 10)).Get(), emptyInGroup.Get() }));
    // The last parameter is a plain CObject, so that something other than a layer can be put in
    // the current layer's place. The object was already written inside the first layer, so the
    // archive stores a reference to it, which the reader meets after it has dropped the object.
    auto dropped = [&](CLayer* first, CObject* current) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << 14;
            Kernel::CRefCount().Serialize(ar);
            ar << DWORD(0) << DWORD(1);
            ar << first;
            ar << current;
            ar << &vertical << &horizontal << DWORD(0);
            CWebLayer().Serialize(ar);
        });
    };
    const Bytes droppedCases[] = {
        dropped(holding.Get(), empty.Get()),  // named as the current layer
        dropped(grouped.Get(), emptyInGroup.Get()),
    };
    for (const Bytes& bytes : droppedCases) {
        Kernel::CPtr<CSpread> target = new CSpread;
        EXPECT_EQ(TestSupport::ArchiveCause([&] {
                      TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
                          Persist::CPtrMapsSession maps(ar);
                          target->Serialize(ar);
                      });
                  }),
                  CArchiveException::badIndex);
    }
    KeepSeed("dropped-object-named-again.bin", droppedCases[0]);

    // The same inside one layer's list: a group drops its empty child, which
    // the list then names again.
    const Bytes twiceInLayer = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 17;
        Kernel::CRefCount().Serialize(ar);
        ar << CString(L"Twice") << WORD(0);
        ar << DWORD(2);
        ar << static_cast<CObject*>(MakeGroup({ emptyAlone.Get() }).Get()) << static_cast<CObject*>(emptyAlone.Get());
    });
    CLayer twiceLayer;
    EXPECT_EQ(TestSupport::ArchiveCause([&] {
                  TestSupport::LoadArchive(twiceInLayer, [&](CArchive& ar) {
                      Persist::CPtrMapsSession maps(ar);
                      twiceLayer.Serialize(ar);
                  });
              }),
              CArchiveException::badIndex);

    // A page naming one guides object for both directions.
    CPage twice;
    const Bytes pageRecord = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 12;
        Kernel::CRefCount().Serialize(ar);
        ar << 0 << 0 << 10 << 10 << 0 << 0 << 0 << 0;
        // The second write becomes a reference to the first, so the page would receive one object
        // for both directions and own it twice.
        ar << &vertical << &vertical;
    });
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(pageRecord, [&](CArchive& ar) { twice.Serialize(ar); }); }),
              CArchiveException::badIndex);
}

// Saves a picture for people to look at.
void SavePicture(QuarnGDI::CBitmapRC& target, const char* name)
{
    std::filesystem::create_directories(VN_PICTURES_DIR);
    const std::string path = (std::filesystem::path(VN_PICTURES_DIR) / name).string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}

// Puts fills, lines, transparency, a group and a combination on three layers over two pages. Most
// of it is meant for the saved picture; a few pixels are checked where one object decides the
// colour.
TEST_F(SpreadTest, ASpreadDrawsItsLayersPagesGuidesAndHints)
{
    CPreferences::View().SetShowGuides(TRUE);
    Kernel::CPtr<CSpread> spread = new CSpread;
    for (int i = 0; i < 2; ++i) {
        auto* page = new CPage(CRect(i * 612000, 0, (i + 1) * 612000, 792000));
        page->SetMargins(CRect(36000, 36000, 36000, 72000));
        // Half a page width from the page's left edge: 306000 on the first page and 918000 on the
        // second, in spread coordinates.
        page->GetVerticalGuides().Add(i * 612000 + 306000);
        spread->AddPage(page);
    }
    spread->GetHorizontalGuides().Add(396000);
    auto* hint = new CPageHint;
    hint->SetPoint(700000, 700000);
    spread->GetPageHints().Add(hint);

    // Bottom layer: a solid rectangle and a gradient one.
    CLayer* bottom = spread->GetLayer(0);
    bottom->Add(MakeRect(CRect(72000, 72000, 540000, 300000)));
    Kernel::CPtr<CPolyCurveDo> gradient = MakeRect(CRect(72000, 340000, 540000, 720000));
    QuarnGDI::CFillLinear linear;
    // Clears the colours the fill may start with, so that the two added below make up the whole
    // gradient.
    linear.GetColourIntPairs().RemoveAll();
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 90, 200)), 0));
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(250, 220, 0)), 10000));
    linear.SetDefaultControls(CRect(72000, 340000, 540000, 720000));
    gradient->SetFill(linear, false, true);
    bottom->Add(gradient.Get());

    // Middle layer: a half-transparent green square over both, a dashed
    // and a calligraphic line, and a group.
    auto* middle = new CLayer(L"Middle");
    spread->AddLayer(middle);
    // Reaches from the first page across the border at 612000 into the second, and covers parts of
    // both rectangles beneath it.
    Kernel::CPtr<CPolyCurveDo> glass = MakeRect(CRect(400000, 200000, 800000, 500000));
    glass->SetFill(QuarnGDI::CFillSolid(RGB(0, 160, 60)), false, true);
    glass->SetTransparency(QuarnGDI::CTransparencyFlat(128));
    middle->Add(glass.Get());
    Kernel::CPtr<CPolyCurveDo> dashed = MakeLine(CPoint(650000, 100000), CPoint(1150000, 100000));
    QuarnGDI::CLineStyleDashed dashes(6000);
    dashes.SetSegmentSpacing(std::vector<double> { 30000, 15000 });
    dashed->SetLineStyle(dashes, QuarnGDI::CLineStyle::MaskAll);
    middle->Add(dashed.Get());
    Kernel::CPtr<CPolyCurveDo> pen = MakeLine(CPoint(650000, 700000), CPoint(1150000, 560000));
    pen->SetLineStyle(QuarnGDI::CLineStyleCalligraphic(16000), QuarnGDI::CLineStyle::MaskAll);
    middle->Add(pen.Get());
    middle->Add(MakeGroup({ MakeRect(CRect(900000, 200000, 1000000, 300000), 3000).Get(),
                            MakeRect(CRect(1020000, 200000, 1120000, 300000), 3000).Get() }));

    // Top layer: a combination with a hole.
    auto* top = new CLayer(L"Top");
    spread->AddLayer(top);
    // The second rectangle lies inside the first, 100000 units in from each side, and becomes the
    // hole.
    Kernel::CPtr<CCombineDo> ring = new CCombineDo;
    ring->Add(MakeRect(CRect(700000, 340000, 1140000, 740000)));
    ring->Add(MakeRect(CRect(800000, 440000, 1040000, 640000)));
    ring->SetFill(QuarnGDI::CFillSolid(RGB(120, 40, 160)), false, true);
    top->Add(ring.Get());

    QuarnGDI::CBitmapRC target;
    // Leaves 20000 units around the two pages. The sheet is 1264000 by 832000 units, which at 1000
    // to the pixel gives the bitmap size below.
    const CRect sheet(-20000, -20000, 1244000, 812000);
    ASSERT_TRUE(target.Create(1264, 832, &sheet));
    // Grey, not white, so that the white of the page has to come from the backdrop and cannot be
    // the cleared bitmap.
    target.Clear(RGB(210, 210, 210));
    QuarnGDI::CRenderContextStack stack(&target);
    const DWORD flags = CSpread::DrawFlagBackdrop | CSpread::DrawFlagLayers | CSpread::DrawFlagPageHints;
    // The backdrop is a separate call and must come first, since it would paint over the objects
    // otherwise.
    spread->DrawBackdrop(stack, flags);
    spread->Render(stack, flags);
    SavePicture(target, "spread.png");

    // Turns spread coordinates into pixels by way of the sheet's corner: x 100000 is (100000 +
    // 20000) / 1000 = 120.
    auto pixel = [&](int x, int y) { return target.GetPixel((x - sheet.left) / 1000, (y - sheet.top) / 1000) & 0xFFFFFF; };
    EXPECT_EQ(pixel(100000, 100000), DWORD(0xC82828)) << "solid fill";
    EXPECT_EQ(pixel(920000, 490000), DWORD(0xFFFFFF)) << "the combination's hole shows the sheet";
    // The green square covers this point too, but on a lower layer, so the frame's own colour is
    // expected unmixed: 120, 40 and 160 are 78, 28 and A0 in hexadecimal.
    EXPECT_EQ(pixel(720000, 360000), DWORD(0x7828A0)) << "the combination's frame";
    EXPECT_NE(pixel(450000, 250000), DWORD(0x00A03C)) << "the transparent square mixes with what lies below";
}

TEST_F(SpreadTest, ThumbnailsHoldOneBitmapPerFrame)
{
    Kernel::CPtr<CSpread> spread = new CSpread;
    spread->SetAnimation(true);
    // The page is 2 by 1 inches, or 192 by 96 pixels at the 96 dpi passed below. Fitting that into
    // 100 by 100 is limited by the width and gives 100 by 50.
    spread->AddPage(new CPage(CRect(0, 0, 144000, 72000)));
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
    for (int i = 0; i < 3; ++i) {
        // The first frame is the layer the spread came with; adding it again would be wrong, so
        // AddLayer runs for the other two.
        CLayer* frame = i == 0 ? spread->GetLayer(0) : new CLayer(L"Frame");
        if (i > 0)
            spread->AddLayer(frame);
        frame->SetFrameDuration(10 * (i + 1));
        // Each box takes a third of the width, side by side, so the boxes do not overlap and a
        // pixel tells which frame it belongs to.
        Kernel::CPtr<CPolyCurveDo> box = MakeRect(CRect(i * 48000, 0, (i + 1) * 48000, 72000));
        box->SetFill(QuarnGDI::CFillSolid(colours[i]), false, true);
        frame->Add(box.Get());
    }
    // Neither the first nor the last frame, so the check after rendering shows whether the choice
    // was kept.
    spread->SetCurrentLayer(1);
    const CRect maximum(0, 0, 100, 100);
    HIMGBITMAPLIST list = spread->RenderThumbnail(&maximum, 96, false, true);
    ASSERT_NE(list, nullptr);
    UINT count = 0;
    ASSERT_EQ(ImgGetBitmapListCount(list, &count), IMG_SUCCESS);
    ASSERT_EQ(count, 3u);
    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE frame;
        ASSERT_EQ(ImgGetBitmapListItem(list, i, &frame), IMG_SUCCESS);
        EXPECT_EQ(frame.Width, 100) << "192 x 96 pixels fitted into 100 x 100";
        EXPECT_EQ(frame.Height, 50);
        EXPECT_EQ(frame.Delay, 10u * (i + 1));
        EXPECT_EQ(frame.Disposal, UINT(IMG_DISPOSE_BACKGROUND));
        // Each frame shows its own box only (frames are Normal).
        const BYTE* row = ImgGetRow(&frame, 25);
        // A box is about 33 pixels wide, and 16 more reach its middle: 16, 49 and 82 for the three
        // frames.
        const int x = static_cast<int>(i) * 33 + 16;
        // A pixel has four bytes with blue first, so they are read backwards to build the colour.
        EXPECT_EQ(RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]), colours[i]) << "frame " << i;
        // Looks at the place of the next frame's box, the last one wrapping round to the first.
        // White there shows that no other frame shines through.
        const int other = ((static_cast<int>(i) + 1) % 3) * 33 + 16;
        EXPECT_EQ(RGB(row[4 * other + 2], row[4 * other + 1], row[4 * other]), RGB(255, 255, 255)) << "frame " << i;
    }
    EXPECT_EQ(spread->GetCurrentLayerIndex(), 1) << "the current frame comes back";
    // The caller owns the list and has to destroy it before the variable is used for the second
    // rendering.
    ImgDestroyBitmapList(list);

    // Optimised over white: a frame keeps only what changed, and the frame
    // before it is no longer cleared away.
    list = spread->RenderThumbnail(&maximum, 96, true, true);
    ASSERT_NE(list, nullptr);
    IMGBITMAPHANDLE first, second;
    ASSERT_EQ(ImgGetBitmapListItem(list, 0, &first), IMG_SUCCESS);
    ASSERT_EQ(ImgGetBitmapListItem(list, 1, &second), IMG_SUCCESS);
    // The frames now build on one another, so the earlier picture has to stay in place, where the
    // plain rendering above asked for it to be cleared.
    EXPECT_EQ(first.Disposal, UINT(IMG_DISPOSE_NONE));
    EXPECT_EQ(second.Disposal, UINT(IMG_DISPOSE_NONE));
    const BYTE* row = ImgGetRow(&second, 25);
    // The fourth byte of a pixel is its opacity. Pixel 49 is the middle of the second box; pixel
    // 90 lies in the third box's place, which is white in both of the first two frames and so
    // stays transparent in the second.
    EXPECT_EQ(row[4 * 49 + 3], 255) << "the green box is new";
    EXPECT_EQ(row[4 * 90 + 3], 0) << "the white that was there already is left out";
    ImgDestroyBitmapList(list);
}

} // namespace
