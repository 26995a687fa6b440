// The pointer tool hands over to the one the selected objects agree on
// (pictures, lines, QuickShapes, text) and back when they disagree or go;
// each offers its own context controls. The picture pointer's picking
// modes: a red-eye click or drag, a transparent colour picked by dragging.
#include "ShapeToolsFixture.h"

#include "../../model/objects/pictures/PicturesTestSupport.h"

#include "Vectrine/ViewRes.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "Vectrine/CommandsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/commands/CmdAdjustImage.h"
#include "model/commands/CmdTransparencyAtts.h"
#include "model/objects/pictures/FilterParamsLists.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "tools/BitmapSelectMt.h"
#include "tools/LineSelectMt.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/SelectMt.h"
#include "tools/TextSelectMt.h"

#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/transparency/TransparencyAttributes.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/LevelsParams.h>
#include <Raster/RedEyeParams.h>

#include <filesystem>

using namespace ShapeToolsTest;

namespace {

// Every test starts from six objects on spread 0: two curves, a QuickShape, a text and two
// pictures. The tests select them in combinations and look at which tool becomes current. They act
// through the same commands, clicks and drags a user would make, then read the result from the
// tool, the object or the undo stack.
class PointersTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lines below already use doc, which this class
        // does not set up itself.
        ShapeToolsFixture::SetUp();
        curve = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
        curve2 = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
        shape = PlaceShape(0, CRect(72000, 216000, 144000, 288000));
        text = new CArtTextDo;
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(L"Text");
        doc->GetSpread(0)->AddObject(text.Get());
        picture = PlacePicture(PicturesTest::MakeBitmap(20, 20, kPictureColour).Get(), kPictureRect);
        picture2 = PlacePicture(PicturesTest::MakeBitmap(4, 4, kPictureColour).Get(), CRect(576000, 72000, 648000, 144000));
    }

    // Two inches square: 7200 units a pixel for a 20-pixel bitmap.
    static constexpr DWORD kPictureColour = 0xFF3C64B4;
    static inline const CRect kPictureRect { 360000, 216000, 504000, 360000 };

    // Adds the picture straight to the spread, not through a document command. The bounds are set
    // before the object joins the spread, and the returned pointer shares the object with the
    // caller.
    Kernel::CPtr<CNewBitmapDo> PlacePicture(QuarnGDI::CLtBitmap* pBitmap, const CRect& rect)
    {
        Kernel::CPtr<QuarnGDI::BitmapResource> resource = new QuarnGDI::BitmapResource(pBitmap);
        Kernel::CPtr<CNewBitmapDo> result = new CNewBitmapDo(resource.Get());
        result->SetBounds(rect);
        doc->GetSpread(0)->AddObject(result.Get());
        return result;
    }

    // A spread point at pixel (x, y) of the 20-pixel picture.
    static CPoint AtPixel(double x, double y)
    {
        // The cast drops any fraction of a unit. A half such as 10.5 aims at the middle of a
        // pixel: 10.5 * 7200 = 75600, so x becomes 435600. That leaves half a picture pixel of
        // room for rounding when the point is turned into window pixels.
        return CPoint(kPictureRect.left + static_cast<int>(x * 7200), kPictureRect.top + static_cast<int>(y * 7200));
    }

    // Null while any other tool is current, so the tests assert on it after selecting a picture
    // and before they ask for the mode.
    CBitmapSelectMt* PicturePointer() const { return dynamic_cast<CBitmapSelectMt*>(Tool()); }

    // Whether the tool's update handler enables and ticks the command.
    std::pair<bool, bool> UpdateOf(UINT id)
    {
        // Stands in for a menu item or button: it has no window behind it and just records what
        // the handler asks for. Both flags start false, so a command that no handler answers reads
        // as disabled and unticked.
        struct CSeen : CCmdUI {
            bool enabled { false }, checked { false };
            void Enable(BOOL on) override { enabled = on != FALSE; m_bEnableChanged = TRUE; }
            void SetCheck(int check) override { checked = check != 0; }
        } seen;
        seen.m_nID = id;
        Tool()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &seen, nullptr);
        return { seen.enabled, seen.checked };
    }

    // Looks through a composite list first and returns its first red-eye entry; otherwise the
    // adjustments themselves may be the red eye. Without adjustments both casts get null and the
    // result is null. The tests ask again after every command, undo and redo instead of keeping
    // the pointer, since the adjustments may have been replaced.
    const CRedEyeParams* RedEyeOf(const CNewBitmapDo& object) const
    {
        const CFilterParams* pList = object.GetAdjustments();
        if (const auto* pComposite = dynamic_cast<const CCompositeFilterParams*>(pList))
            for (int i = 0; i < pComposite->GetCount(); ++i)
                if (const auto* p = dynamic_cast<const CRedEyeParams*>(pComposite->GetAt(i)))
                    return p;
        return dynamic_cast<const CRedEyeParams*>(pList);
    }

    // An empty list clears the selection. The messages are pumped before returning, so the checks
    // that follow see the view after it has dealt with the change.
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
        // Reset comes before the fill so that a second call for the same tool does not add to the
        // ids of the first; the tests compare the whole list, order included.
        Tool()->ResetContextToolbarIds();
        Tool()->FillContextToolbarIds();
        return Tool()->GetContextToolbarIds();
    }

    // Takes the pictures' adjustments as the main window would; none stays
    // running past the test.
    PicturesTest::CReceiver receiver;
    Kernel::CPtr<CPolyCurveDo> curve, curve2;
    Kernel::CPtr<CQShapeDo> shape;
    Kernel::CPtr<CArtTextDo> text;
    Kernel::CPtr<CNewBitmapDo> picture, picture2;
};

} // namespace

// A special pointer is expected only when all selected objects share it. Two curves still give the
// line pointer, while a curve with a QuickShape, or no selection at all, falls back to the plain
// CSelectMt.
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
        { "a picture", { picture.Get() }, RUNTIME_CLASS(CBitmapSelectMt) },
        { "two pictures", { picture.Get(), picture2.Get() }, RUNTIME_CLASS(CBitmapSelectMt) },
        { "a picture and a curve disagree", { picture.Get(), curve.Get() }, RUNTIME_CLASS(CSelectMt) },
        { "nothing", {}, RUNTIME_CLASS(CSelectMt) },
    };
    // Each case from each other case's pointer: the switch goes both ways.
    for (const Case& from : cases) {
        // Ten cases against ten give 100 switches, among them each case to itself, where the
        // pointer has to stay.
        for (const Case& to : cases) {
            Select(from.objects);
            // An assertion, because the switch tested next would mean nothing if it did not begin
            // at the expected pointer.
            ASSERT_TRUE(view->IsCurrentTool(from.pointer)) << from.what;
            Select(to.objects);
            EXPECT_TRUE(view->IsCurrentTool(to.pointer))
                << from.what << " to " << to.what << ": " << Tool()->GetRuntimeClass()->m_lpszClassName;
            // The specialised pointers must still count as select tools, not just the plain one.
            EXPECT_TRUE(Tool()->IsSelectTool());
        }
    }
    // The pointer command keeps the selection's own pointer.
    Select({ shape.Get() });
    // With the QuickShape selected, asking for the pointer must not drop back to the plain
    // CSelectMt.
    Command(ID_TOOL_POINTER);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CQuickShapeSelectMt)));
}

TEST_F(PointersTest, EachPointerOffersItsObjectsControls)
{
    const std::vector<UINT> line { 1199, 183, 1748, 0, 184, 0, 1747 };
    const std::vector<UINT> textIds { 1576, 0, 1577, 0, 32901, 32902, 179, 0, 1580, 1581, 1582, 1583, 0, 33068 };
    std::vector<UINT> several;  // the pointer's own for two objects or more
    {
        // A curve and a QuickShape disagree, so the plain pointer is current and its ids are the
        // ones for several objects. They are read from the tool here and not spelled out, and must
        // not be empty, or the joined lists below would prove nothing.
        Select({ curve.Get(), shape.Get() });
        several = ContextIds();
        ASSERT_FALSE(several.empty());
    }
    // The first list is taken by value, so line itself stays unchanged for later use. A 0 goes
    // between the two groups: { 1804 } joined with several becomes 1804, 0 and then the ids of
    // several.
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
    // Two curves were selected before, so this goes back to the one whose line style has just
    // changed and gathers the ids from its new style.
    Select({ curve.Get() });
    EXPECT_EQ(ContextIds(), (std::vector<UINT> { 1872, 0, 1928, 0, 1879, 0, 1877 }));

    // A rectangle has one parameter.
    Select({ shape.Get() });
    EXPECT_EQ(ContextIds(), (std::vector<UINT> { 1802, 187, 0, 1199, 183, 0, 184, 0, 1794, 1798 }));

    Select({ text.Get() });
    EXPECT_EQ(ContextIds(), textIds);

    // A single picture gets its adjustments; several only Replace Picture.
    Select({ picture.Get() });
    EXPECT_EQ(ContextIds(), (std::vector<UINT> { 1804, 0, 8079, 8067, 8025, 0, 8062, 8063, 8059, 8060, 0, 8026, 8024, 0,
                                                 8061, 0, 8064 }));
    Select({ picture.Get(), picture2.Get() });
    EXPECT_EQ(ContextIds(), join({ 1804 }, several));
}

TEST_F(PointersTest, ThePicturePointersModesToggleAndKeepOverToolSwitches)
{
    Select({ picture.Get() });
    ASSERT_NE(PicturePointer(), nullptr);
    // The cursor is fetched once in each of the three modes, to be compared further down.
    HCURSOR pointer = nullptr, colour = nullptr, redEye = nullptr;
    Tool()->GetCursor(pointer);
    EXPECT_EQ(UpdateOf(ID_PICTURE_TRANSPARENT_COLOUR), std::make_pair(true, false));

    Command(ID_PICTURE_TRANSPARENT_COLOUR);
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModeTransparentColour);
    EXPECT_EQ(UpdateOf(ID_PICTURE_TRANSPARENT_COLOUR), std::make_pair(true, true));
    EXPECT_EQ(UpdateOf(ID_PICTURE_RED_EYE), std::make_pair(true, false));
    Tool()->GetCursor(colour);
    // Red Eye takes over from Transparent Colour; choosing it again ends it.
    Command(ID_PICTURE_RED_EYE);
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModeRedEye);
    EXPECT_EQ(UpdateOf(ID_PICTURE_RED_EYE), std::make_pair(true, true));
    Tool()->GetCursor(redEye);
    for (HCURSOR cursor : { colour, redEye }) {
        EXPECT_NE(cursor, nullptr);
        EXPECT_NE(cursor, pointer);
        // LoadCursor gives the same shared handle for a system cursor on each call, so comparing
        // handles is enough to tell that the mode's cursor is not the standard cross.
        EXPECT_NE(cursor, ::LoadCursor(nullptr, IDC_CROSS));  // the resources' own pictures
    }
    EXPECT_NE(colour, redEye);

    // Away to the line pointer and back: the same tool, still in its mode.
    Select({ curve.Get() });
    Select({ picture.Get() });
    ASSERT_NE(PicturePointer(), nullptr);
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModeRedEye);
    // The second choice of Red Eye since the mode began, so it switches the mode off, even though
    // another tool was current in between.
    Command(ID_PICTURE_RED_EYE);
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModePointer);

    // Both modes want exactly one object.
    Select({ picture.Get(), picture2.Get() });
    EXPECT_EQ(UpdateOf(ID_PICTURE_TRANSPARENT_COLOUR).first, false);
    EXPECT_EQ(UpdateOf(ID_PICTURE_RED_EYE).first, false);
}

TEST_F(PointersTest, RedEyeClicksAddPointsAndDragsRectanglesToOneEntry)
{
    Select({ picture.Get() });
    ASSERT_NE(PicturePointer(), nullptr);
    const int before = UndoCount();
    Command(ID_PICTURE_RED_EYE);
    // The click lands at spread point (435600, 306000). Taken back through the picture's 7200
    // units a pixel that is (10.5, 12.5), and the stored point is the whole pixel, (10, 12).
    Click(AtPixel(10.5, 12.5));
    // One click uses up the mode, which is why the command is given again before the drag.
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModePointer);
    ASSERT_NE(RedEyeOf(*picture), nullptr);
    EXPECT_EQ(RedEyeOf(*picture)->GetPoints(), (std::vector<CPoint> { CPoint(10, 12) }));
    EXPECT_TRUE(RedEyeOf(*picture)->GetRects().empty());
    EXPECT_EQ(UndoText(), L"Adjust Image");
    EXPECT_EQ(UndoCount(), before + 1);
    // The selection stays: the click picked no other object.
    EXPECT_EQ(Selection().GetCount(), 1);

    // A drag from bottom-right to top-left adds a normalised rectangle to
    // the same entry.
    Command(ID_PICTURE_RED_EYE);
    // The drag runs from pixel (5, 6) to pixel (1, 2). The stored rectangle has its corners
    // swapped into order, and its right and bottom are the starting pixel's own 5 and 6, with
    // nothing added.
    Drag(AtPixel(5.5, 6.5), AtPixel(1.5, 2.5));
    EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModePointer);
    ASSERT_NE(RedEyeOf(*picture), nullptr);
    EXPECT_EQ(RedEyeOf(*picture)->GetPoints().size(), 1u);
    EXPECT_EQ(RedEyeOf(*picture)->GetRects(), (std::vector<CRect> { CRect(1, 2, 5, 6) }));
    // The cast succeeds only if the adjustments are the red eye itself, so the second edit
    // extended the existing entry and did not wrap two of them in a composite list.
    EXPECT_EQ(dynamic_cast<const CRedEyeParams*>(picture->GetAdjustments()), RedEyeOf(*picture));
    EXPECT_EQ(UndoCount(), before + 2);

    // Undo steps back through both; redo replays the same list.
    doc->GetCmdStack().Undo();
    ASSERT_NE(RedEyeOf(*picture), nullptr);
    EXPECT_TRUE(RedEyeOf(*picture)->GetRects().empty());
    doc->GetCmdStack().Undo();
    // Undoing the first edit as well takes the picture back to no adjustments at all, not to an
    // empty list.
    EXPECT_EQ(picture->GetAdjustments(), nullptr);
    doc->GetCmdStack().Redo();
    doc->GetCmdStack().Redo();
    ASSERT_NE(RedEyeOf(*picture), nullptr);
    EXPECT_EQ(RedEyeOf(*picture)->GetRects().size(), 1u);

    // A picture with another adjustment keeps it, the red eye after it.
    const CBrightnessContrastParams brighter(20, 0);
    // Set directly on the object, so the picture starts with a single filter and no list. The red
    // eye then has to turn it into a composite of two.
    picture2->SetAdjustments(&brighter);
    Select({ picture2.Get() });
    Command(ID_PICTURE_RED_EYE);
    // The centre of picture2, halfway between 576000 and 648000 across and between 72000 and
    // 144000 down.
    Click(CPoint(612000, 108000));
    const auto* pList = dynamic_cast<const CCompositeFilterParams*>(picture2->GetAdjustments());
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetCount(), 2);
    EXPECT_EQ(pList->GetAt(0)->GetType(), CFilterParams::TypeBrightnessContrast);
    EXPECT_EQ(pList->GetAt(1)->GetType(), CFilterParams::TypeRedEye);
}

TEST_F(PointersTest, ReplacingAFilterMergesItIntoThePicturesList)
{
    const CBrightnessContrastParams brighter(40, 0);
    // Builds a list from filters made with new. The raw pointers are passed on to Add and are not
    // deleted here.
    const auto composite = [](std::initializer_list<CFilterParams*> entries) {
        auto list = std::make_unique<CCompositeFilterParams>();
        for (CFilterParams* p : entries)
            list->Add(p);
        return list;
    };
    struct Case {
        const char* what;
        // May be null, which stands for a picture that has no adjustments yet.
        std::unique_ptr<CFilterParams> list;
        std::vector<int> types;  // of the result's entries; one type for a single filter
    };
    Case cases[3 + 2];
    cases[0] = { "no list: the filter alone", nullptr, { CFilterParams::TypeBrightnessContrast } };
    cases[1] = { "a filter of its kind: replaced", std::make_unique<CBrightnessContrastParams>(5, 5),
                 { CFilterParams::TypeBrightnessContrast } };
    cases[2] = { "another filter: both in a list", std::make_unique<CLevelsParams>(),
                 { CFilterParams::TypeLevels, CFilterParams::TypeBrightnessContrast } };
    cases[3] = { "a list holding its kind: replaced in place",
                 composite({ new CBrightnessContrastParams(5, 5), new CLevelsParams }),
                 { CFilterParams::TypeBrightnessContrast, CFilterParams::TypeLevels } };
    cases[4] = { "a list without it: appended", composite({ new CLevelsParams }),
                 { CFilterParams::TypeLevels, CFilterParams::TypeBrightnessContrast } };
    // Taken by reference, since a Case holds a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        // The case keeps its own list and the result is deleted separately, so the merge has to
        // return a new object even when there was nothing to merge with.
        const std::unique_ptr<CFilterParams> result(CCmdReplaceFilter::MergeFilter(c.list.get(), brighter));
        ASSERT_NE(result, nullptr) << c.what;
        std::vector<int> types;
        // A composite is spelled out entry by entry and a single filter counts as one type, so the
        // same comparison covers both and also checks the order: a replaced filter keeps its
        // place, a new one goes last.
        if (const auto* pList = dynamic_cast<const CCompositeFilterParams*>(result.get()))
            for (int i = 0; i < pList->GetCount(); ++i)
                types.push_back(pList->GetAt(i)->GetType());
        else
            types.push_back(result->GetType());
        EXPECT_EQ(types, c.types) << c.what;
        // The search has to find the filter whether it stands alone or inside a list. Comparing
        // its values shows that the new 40, 0 won over the old 5, 5.
        const CFilterParams* pFound = FindFilterParams(result.get(), CFilterParams::TypeBrightnessContrast);
        ASSERT_NE(pFound, nullptr) << c.what;
        EXPECT_TRUE(pFound->IsEqual(brighter)) << c.what;
    }
}


TEST_F(PointersTest, ATransparentColourIsPickedFromTheDrawing)
{
    // A palette picture whose entry 7 is the picture's colour.
    Kernel::CPtr<QuarnGDI::CLtBitmap> palette = new QuarnGDI::CLtBitmap(20, 20, 8);
    // Entry i starts as the grey 0x010101 * i. Entry 7 is then overwritten with the picture's
    // colour without its top byte, 0x3C64B4; as that is no grey, no other entry matches it and the
    // expected index can only be 7.
    DWORD entries[256] = {};
    for (int i = 0; i < 256; ++i)
        entries[i] = 0x010101u * static_cast<DWORD>(i);
    entries[7] = kPictureColour & 0xFFFFFF;
    palette->SetPalette(entries, 256);
    // Filled row by row from the address GetBits gives for each row's start, so nothing is assumed
    // about how rows follow one another in memory.
    for (LONG y = 0; y < 20; ++y)
        std::fill_n(palette->GetBits(CPoint(0, y)), 20, BYTE(7));
    Kernel::CPtr<CNewBitmapDo> indexed = PlacePicture(palette.Get(), CRect(360000, 72000, 504000, 144000));

    struct Case {
        const char* what;
        CNewBitmapDo* object;
        CPoint at;
        int index;
    } cases[] = {
        { "a true-colour picture: the colour only", picture.Get(), AtPixel(10, 10), -1 },
        { "a palette picture: the colour and its entry", indexed.Get(), CPoint(432000, 108000), 7 },
    };
    for (const Case& c : cases) {
        Select({ c.object });
        ASSERT_NE(PicturePointer(), nullptr) << c.what;
        const int before = UndoCount();
        Command(ID_PICTURE_TRANSPARENT_COLOUR);
        // The drag begins 20000 units to the left, still inside the same picture, and ends on the
        // point to be picked.
        Drag(c.at + CSize(-20000, 0), c.at);
        EXPECT_EQ(PicturePointer()->GetMode(), CBitmapSelectMt::ModePointer) << c.what;
        EXPECT_EQ(PicturePointer()->GetColourPicker()->GetPicked(), nullptr) << c.what;  // stopped
        const QuarnGDI::CTransparencyAttributes* pAtts = c.object->GetTransparencyAttributes();
        ASSERT_NE(pAtts, nullptr) << c.what;
        COLORREF rgb = 0;
        ASSERT_TRUE(pAtts->GetTransparentRGB(rgb)) << c.what;
        EXPECT_EQ(pAtts->GetColourModel(), QuarnGDI::CTransparencyAttributes::ModelRGB) << c.what;
        // The picture's colour has red in its high byte and a COLORREF has it in the low one, so
        // the channels are compared one at a time, with two levels of leeway.
        EXPECT_NEAR(GetRValue(rgb), 0x3C, 2) << c.what;
        EXPECT_NEAR(GetGValue(rgb), 0x64, 2) << c.what;
        EXPECT_NEAR(GetBValue(rgb), 0xB4, 2) << c.what;
        EXPECT_EQ(pAtts->GetTransparentIndex(), c.index) << c.what;
        EXPECT_EQ(UndoText(), L"Transparency Attributes") << c.what;
        EXPECT_EQ(UndoCount(), before + 1) << c.what;
        doc->GetCmdStack().Undo();
        EXPECT_EQ(c.object->GetTransparencyAttributes(), nullptr) << c.what;
        // The redo also leaves the transparent colour in force after the loop, which the window
        // picture below relies on for both objects.
        doc->GetCmdStack().Redo();
        EXPECT_NE(c.object->GetTransparencyAttributes(), nullptr) << c.what;
    }

    // The window as the desktop shows it: both pictures left out, paper
    // where they were; the small picture of the same colour stays.
    Select({});
    view->InvalidateClient();
    view->UpdateWindow();
    Pump();
    CRect client;
    view->GetClientRect(&client);
    QuarnGDI::CLocalScreenRC shot(client);
    {
        CClientDC dc(view);
        ::BitBlt(shot.GetBitmapDC(), 0, 0, client.Width(), client.Height(), dc.GetSafeHdc(), 0, 0, SRCCOPY);
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "picture-transparent-colour.png").string();
    EXPECT_TRUE(shot.GetBitmap()->Save(CString(path.c_str()))) << path;
    // Reads the captured window at a spread point. The top byte is masked off so that only the
    // colour is compared.
    const auto at = [&](const CPoint& spread) {
        const CPoint p = Window(spread);
        return shot.GetBitmap()->GetPixel(p.x, p.y) & 0xFFFFFF;
    };
    // The point (300000, 300000) lies in the gap between the QuickShape and the picture, so it
    // shows what the bare page looks like.
    EXPECT_EQ(at(AtPixel(10, 10)), at(CPoint(300000, 300000)));  // paper
    // The transparent colour belongs to the object it was picked for, so picture2 is still drawn
    // although its bitmap has the same colour.
    EXPECT_EQ(at(CPoint(612000, 108000)), kPictureColour & 0xFFFFFF);

    // The command leaves anything but a single picture as it is.
    QuarnGDI::CTransparencyAttributes black;
    // Black differs from the colour picked earlier, so if the command did change the picture, the
    // comparison would show it.
    black.SetTransparentRGB(RGB(0, 0, 0));
    Select({ picture.Get(), indexed.Get() });
    // A copy, not a reference, so that the check after the command compares against the earlier
    // values and not against the object's current ones.
    const QuarnGDI::CTransparencyAttributes former(*picture->GetTransparencyAttributes());
    doc->DoCmd(new CCmdTransparencyAtts(black));
    EXPECT_TRUE(*picture->GetTransparencyAttributes() == former);
}
