// Object defaults: what new objects get, synchronising from the selection
// as the switches say, the switches themselves, and the stored form.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/defaults/SynchroniseDefaultsTable.h"
#include "model/defaults/TextAtts.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/document/Spread.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/objects/dimensions/DsLinear.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/selection/Selection.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>
#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace ObjectsTest;

namespace {

// The cast gives null for a fill of another class, so a wrong fill records a failure here and the
// function still returns instead of dereferencing null. The fallback 0xFFFFFFFF cannot equal an
// RGB() value, whose top byte is 0, so the caller's comparison fails too and points at the line
// that asked.
COLORREF SolidColour(const QuarnGDI::CFill& fill)
{
    const auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&fill);
    EXPECT_NE(pSolid, nullptr);
    return pSolid != nullptr ? pSolid->GetRGB() : 0xFFFFFFFF;
}

// Gives a test its own document with a spread at index 0, the one that Select names and the tests
// fill through GetSpread(0). The switch table is a single shared instance outside this fixture, so
// a test that changes a switch must put the table back itself with SetDefaults.
class DefaultsTest : public CoreTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so the document lives wholly
        // inside what the base class prepares.
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        // The fixture keeps no pointer to this spread and does not delete it; tests fetch it back
        // from the document.
        m_doc->InsertSpread(0, new CSpread);
    }
    void TearDown() override
    {
        // Left to the member's destructor, the document would go after the base tear-down; the
        // explicit reset keeps the order the reverse of SetUp.
        m_doc.reset();
        CoreTest::TearDown();
    }
    CObjectDefaults& Defaults() { return m_doc->GetObjectDefaults(); }
    // Replaces the selected objects with the given ones, in the given order. The order matters for
    // kind 0: the first selected text supplies the values that are kept where texts differ.
    void Select(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector list;
        for (CBaseDo* pObject : objects)
            list.emplace_back(pObject);
        m_doc->GetSelection().SetSpread(0);
        m_doc->GetSelection().SetObjects(list);
    }

    std::unique_ptr<CVectrineDoc> m_doc;
};

TEST_F(DefaultsTest, NewObjectsGetTheDefaultsOfTheirKind)
{
    auto rect = MakeRect(CRect(0, 0, 50000, 50000));
    Defaults().ApplyTo(rect.Get(), true);
    EXPECT_EQ(SolidColour(rect->GetFill(false, true)), RGB(255, 255, 255));
    // Asserted, not just expected, because the next lines dereference the pointer.
    ASSERT_NE(rect->GetLineStyle(), nullptr);
    EXPECT_FALSE(rect->GetLineStyle()->IsNone());
    EXPECT_EQ(rect->GetLineStyle()->GetWidth(), 1000);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleSolid*>(rect->GetLineStyle()), nullptr);

    // Text: a black fill and no line.
    EXPECT_EQ(SolidColour(Defaults().GetFill(CObjectDefaults::KindText)), RGB(0, 0, 0));
    // The text kind must differ from the rectangle's defaults above, which have a white fill and a
    // visible line of width 1000.
    EXPECT_TRUE(Defaults().GetLineStyle(CObjectDefaults::KindText).IsNone());

    // An object with no fill is never left without a line.
    Defaults().SetLineStyle(CObjectDefaults::KindOther, QuarnGDI::CLineStyleSolid(0), QuarnGDI::CLineStyle::MaskAll);
    // Width 0 together with no fill would leave nothing to draw. The 1000 expected below therefore
    // cannot come from the stored style: ApplyTo has to supply it for the object while the stored
    // default still says 0.
    Defaults().SetFill(CObjectDefaults::KindOther, QuarnGDI::CFillNone());
    auto open = MakeLine(CPoint(0, 0), CPoint(50000, 0));
    Defaults().ApplyTo(open.Get(), true);
    EXPECT_EQ(open->GetLineStyle()->GetWidth(), 1000);
}

TEST_F(DefaultsTest, SynchronisingFollowsTheSwitchesAndNeedsOneSelectedObject)
{
    CSynchroniseDefaultsTable& table = CSynchroniseDefaultsTable::Instance();
    // Starts from the known switch positions, since an earlier test in the same process works on
    // the same instance.
    table.SetDefaults();
    // The second argument comes back below as the line width, so 3000 or 4000 in the defaults
    // would tell which rectangle was taken, and 1000 that neither was.
    auto red = MakeRect(CRect(0, 0, 50000, 50000), 3000);
    auto other = MakeRect(CRect(0, 0, 50000, 50000), 4000);
    m_doc->GetSpread(0)->AddObject(red.Get());
    m_doc->GetSpread(0)->AddObject(other.Get());

    // With two objects selected nothing may be taken: the fill stays the built-in white although
    // the rectangles have another colour.
    Select({ red.Get(), other.Get() });
    Defaults().SynchroniseFromSelection(false);
    EXPECT_EQ(SolidColour(Defaults().GetFill(CObjectDefaults::KindOther)), RGB(255, 255, 255));

    // One group is switched off while the others stay on. From the single rectangle the fill 200,
    // 40, 40 is taken, but the line keeps 1000 and does not become 3000.
    table.Set(CSynchroniseDefaultsTable::LineStyle, false);
    Select({ red.Get() });
    Defaults().SynchroniseFromSelection(false);
    EXPECT_EQ(SolidColour(Defaults().GetFill(CObjectDefaults::KindOther)), RGB(200, 40, 40));
    EXPECT_EQ(Defaults().GetLineStyle(CObjectDefaults::KindOther).GetWidth(), 1000);
    // Forced, every group is taken.
    Defaults().SynchroniseFromSelection(true);
    // The line switch is still off here, so the 3000 shows that the true argument overrides the
    // switches.
    EXPECT_EQ(Defaults().GetLineStyle(CObjectDefaults::KindOther).GetWidth(), 3000);
    // Puts the shared table back, or the line switch would stay off for later tests.
    table.SetDefaults();
}

TEST_F(DefaultsTest, TheSwitchesStartWithFillLineAndTransparencyOn)
{
    // A table of its own, not the shared instance, so Load alone decides what is tested.
    CSynchroniseDefaultsTable table;
    table.Load();
    // Runs one step past both ends of the nine switches: -1 and 9 must read as off rather than
    // fail. Of the valid indices 0, 1, 3 and 4 are on, while 2 and 5 to 8 are off.
    for (int i = -1; i <= 9; ++i)
        EXPECT_EQ(table.IsOn(i), i == 0 || i == 1 || i == 3 || i == 4) << i;
    CSynchroniseDefaultsTable stored;
    // The list must be found under this key once Load has returned, complete with its nine
    // entries.
    EXPECT_TRUE(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(
        L"Preferences", L"Synchronize Defaults Options", stored));
    EXPECT_EQ(stored.GetCount(), 9);

    // A shorter stored list leaves the missing switches off.
    const TestSupport::Bytes shorter = TestSupport::StoreArchive([](CArchive& ar) {
        // After the leading 1 comes the count, 2, and then two switch values, both on. Indices 0
        // and 1 are thus given by the record and index 3, which the default set has on, is not.
        ar << 1 << 2 << 1 << 1;
    });
    TestSupport::LoadArchive(shorter, stored);
    EXPECT_TRUE(stored.IsOn(1));
    // Loading replaces the earlier contents of the table; a switch the record does not reach must
    // not keep its old value.
    EXPECT_FALSE(stored.IsOn(3));
    // A count of 100000 with no values behind it must be refused as a bad index, before the reader
    // tries to take in that many switches.
    const TestSupport::Bytes tooMany = TestSupport::StoreArchive([](CArchive& ar) { ar << 1 << 100000; });
    EXPECT_EQ(TestSupport::LoadCause(tooMany, [&](CArchive& ar) { stored.Serialize(ar); }), CArchiveException::badIndex);
}

TestSupport::Bytes Store(CObjectDefaults& defaults)
{
    // The pointer map session is opened before Serialize and lives until the lambda ends; the
    // loads in these tests wrap Serialize in the same way. Returning plain bytes lets a test store
    // a loaded copy again and compare the two records.
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        defaults.Serialize(ar);
    });
}

// The stored form of schema 11, written field by field: the kind count,
// five kinds of attributes with empty text and effects, two empty
// dimension styles; no chain parameter, 3-D block or brush style.
TestSupport::Bytes Schema11(BYTE kinds)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar << 11;
        // The argument changes just this count byte, as five kinds are written whatever it says.
        // Schema11(5) is thus a valid record and Schema11(4) one whose count does not fit.
        ar << kinds;
        // The order of the writes is the format: line style, line fill, fill, transparency, then
        // empty slots for text and effects. Swapping two of them would make the reader meet an
        // object of the wrong class.
        for (int k = 0; k < 5; ++k) {
            QuarnGDI::CLineStyleSolid style(2000);
            QuarnGDI::CFillSolid line(RGB(1, 2, 3));
            QuarnGDI::CFillSolid fill(RGB(10, 20, 30));
            QuarnGDI::CTransparencyNone transparency;
            ar.WriteObject(&style);
            ar.WriteObject(&line);
            ar.WriteObject(&fill);
            ar.WriteObject(&transparency);
            ar.WriteObject(nullptr);
            ar.WriteObject(nullptr);
        }
        // The number of dimension styles, followed by that many slots. An empty slot is read as
        // the built-in style, which the dimension test checks with this same record.
        ar << static_cast<BYTE>(2);
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
    });
}

TEST_F(DefaultsTest, TheStoredFormRoundTripsAndOlderFormsLoad)
{
    // A colour that no built-in default has, put in one kind, so finding it after loading proves
    // that the value went through the record and into the right kind.
    Defaults().SetFill(CObjectDefaults::KindConnector, QuarnGDI::CFillSolid(RGB(9, 8, 7)));
    const TestSupport::Bytes bytes = Store(Defaults());
    CObjectDefaults loaded(m_doc.get());
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        loaded.Serialize(ar);
    });
    EXPECT_EQ(SolidColour(loaded.GetFill(CObjectDefaults::KindConnector)), RGB(9, 8, 7));
    // Storing the loaded copy must give the same bytes. This also covers fields that the test does
    // not read one by one, and hex text makes a difference readable in the failure message.
    EXPECT_EQ(TestSupport::Hex(Store(loaded)), TestSupport::Hex(bytes));

    // Saved as the user's defaults, they come back from the per-user file.
    Defaults().Save();
    CObjectDefaults fromFile(m_doc.get());
    // A newly built object still has white here, so the constructor does not read the user's file;
    // the colour arrives with the explicit Load.
    EXPECT_EQ(SolidColour(fromFile.GetFill(CObjectDefaults::KindConnector)), RGB(255, 255, 255));
    fromFile.Load();
    EXPECT_EQ(SolidColour(fromFile.GetFill(CObjectDefaults::KindConnector)), RGB(9, 8, 7));

    CObjectDefaults older(m_doc.get());
    TestSupport::LoadArchive(Schema11(5), [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        older.Serialize(ar);
    });
    EXPECT_EQ(SolidColour(older.GetFill(CObjectDefaults::KindOther)), RGB(10, 20, 30));
    EXPECT_EQ(older.GetLineStyle(CObjectDefaults::KindText).GetWidth(), 2000);
    // The older record holds neither a chain parameter nor a 3-D block, so these two values are
    // what the reader leaves in place for missing fields, unlike the fill and width above, which
    // come from the record.
    EXPECT_EQ(older.GetChainParameter(), 15000.0);
    EXPECT_FALSE(older.Is3dOn(CObjectDefaults::KindOther));

    // Loads a record into a fresh object and gives back the cause of the archive exception, so a
    // failed load cannot influence the next one.
    auto cause = [&](const TestSupport::Bytes& record) {
        return TestSupport::LoadCause(record, [&](CArchive& ar) {
            Persist::CPtrMapsSession maps(ar);
            CObjectDefaults target(m_doc.get());
            target.Serialize(ar);
        });
    };
    // Four kinds are announced where the reader wants five.
    EXPECT_EQ(cause(Schema11(4)), CArchiveException::badSchema);
    TestSupport::Bytes newer = bytes;
    // The record begins with its schema number, low byte first, so changing byte 0 turns it into
    // schema 15, which is newer than the reader accepts. The rest stays a valid record, so the
    // number alone causes the refusal.
    newer[0] = 15;
    EXPECT_EQ(cause(newer), CArchiveException::badSchema);
}

TEST_F(DefaultsTest, DimensionStylesAreKeptAppliedAndSynchronised)
{
    // Built in, and as older records (empty slots) read.
    for (int index : { 0, 1 }) {
        // Both slots start with units -2 and precision 2. The older record loaded further down
        // must give the same units from its empty slot.
        EXPECT_EQ(Defaults().GetDimensionStyle(index).GetUnits(), -2);
        EXPECT_EQ(Defaults().GetDimensionStyle(index).GetPrecision(), 2);
    }
    // Units and precision differ from the built-in values, so a field that is not carried along
    // shows in the comparisons below.
    CDsBase millimetres;
    millimetres.SetUnits(2);
    millimetres.SetPrecision(1);
    millimetres.SetTextPosition(1);
    Defaults().SetDimensionStyle(1, millimetres);

    // A new dimension line takes the second style's fields into its own
    // (linear) style.
    Kernel::CPtr<CDimensionLineDo> line = new CDimensionLineDo;
    // The kind decides which defaults an object gets, so a dimension line and a connector must be
    // told apart.
    EXPECT_EQ(CObjectDefaults::GetKind(line), CObjectDefaults::KindDimension);
    Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
    EXPECT_EQ(CObjectDefaults::GetKind(connector), CObjectDefaults::KindConnector);
    Defaults().ApplyTo(line, false);
    // The line keeps a style of its own class while the field values equal those of the plain base
    // style: ApplyTo copies fields and does not swap the style object.
    EXPECT_TRUE(line->GetStyle().IsKindOf(RUNTIME_CLASS(CDsLinear)));
    EXPECT_TRUE(line->GetStyle().Equals(millimetres, CDsBase::MaskAll));

    // Stored and read back with the rest.
    const TestSupport::Bytes bytes = Store(Defaults());
    CObjectDefaults loaded(m_doc.get());
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        loaded.Serialize(ar);
    });
    EXPECT_TRUE(loaded.GetDimensionStyle(1).Equals(millimetres, CDsBase::MaskAll));
    // Slot 0 was not set and must still be built in; together with the line above this shows that
    // the two slots are stored separately and in order.
    EXPECT_EQ(loaded.GetDimensionStyle(0).GetUnits(), -2);
    EXPECT_EQ(TestSupport::Hex(Store(loaded)), TestSupport::Hex(bytes));
    CObjectDefaults older(m_doc.get());
    TestSupport::LoadArchive(Schema11(5), [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        older.Serialize(ar);
    });
    EXPECT_EQ(older.GetDimensionStyle(1).GetUnits(), -2);

    // Synchronising from a selected dimension line takes its style.
    CDsBase inches;
    inches.SetUnits(1);
    // The mask limits the change to the units, which turns the line's 2 into 1; its other fields
    // stay as ApplyTo left them.
    line->SetStyle(inches, CDsBase::MaskUnits);
    m_doc->GetSpread(0)->AddObject(line.Get());
    Select({ line.Get() });
    Defaults().SynchroniseFromSelection(true);
    // The style goes into slot 1, the one that new dimension lines are given, and slot 0 keeps -2.
    EXPECT_EQ(Defaults().GetDimensionStyle(1).GetUnits(), 1);
    EXPECT_EQ(Defaults().GetDimensionStyle(0).GetUnits(), -2);
}

} // namespace

namespace {

// Makes a text object of nine glyphs, "Some text", in the document's story root. The delta names
// just the face and the size, so these are the attributes in which the texts of a test differ.
Kernel::CPtr<CArtTextDo> Text(CVectrineDoc& doc, const wchar_t* face, int size)
{
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Some text");
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetFace(face);
    delta->SetInt(Story::GlyphIntSize, size);
    text->ApplyGlyphDelta(delta);
    return text;
}

// Dereferences without a check, so the range must hold something. For a mixed attribute this gives
// the value kept from the first text, so ask IsIntMixed or IsFaceMixed before relying on it.
const Story::CGlyphAtts& Values(const CTextAtts& atts)
{
    return *atts.GetGlyphRange().GetValues();
}

}  // namespace

// Text attributes: built from the story root's defaults, taken from one
// selected text object when switch 6 is on, what several selected ones share
// for kind 0, applied over the whole of new text, and stored.
TEST_F(DefaultsTest, TextAttributesAreTakenAppliedAndStored)
{
    CSynchroniseDefaultsTable& table = CSynchroniseDefaultsTable::Instance();
    table.SetDefaults();
    const CTextAtts& text = Defaults().GetTextAtts(CObjectDefaults::KindText);
    ASSERT_FALSE(text.GetGlyphRange().IsEmpty());
    // Copied, because synchronising later changes the attributes that the reference above leads
    // to.
    const CString builtInFace = Values(text).GetFace();
    EXPECT_FALSE(text.GetFrameSettings().IsFrameText());
    // Text inside another object counts as frame text, while the text kind stands for text objects
    // of their own.
    EXPECT_TRUE(Defaults().GetTextAtts(CObjectDefaults::KindOther).GetFrameSettings().IsFrameText());

    // The two texts have the same face and differ in size, 30000 against 12000, which the mixed
    // check further down needs.
    auto serif = Text(*m_doc, L"DejaVu Serif", 30000);
    auto sans = Text(*m_doc, L"DejaVu Serif", 12000);
    m_doc->GetSpread(0)->AddObject(serif.Get());
    m_doc->GetSpread(0)->AddObject(sans.Get());
    Select({ serif.Get() });
    // First with the switch off: the face must stay the built-in one although exactly one text is
    // selected.
    table.Set(CSynchroniseDefaultsTable::TextAttributes, false);
    Defaults().SynchroniseFromSelection(false);
    EXPECT_EQ(Values(Defaults().GetTextAtts(CObjectDefaults::KindText)).GetFace(), builtInFace);
    table.Set(CSynchroniseDefaultsTable::TextAttributes, true);
    Defaults().SynchroniseFromSelection(false);
    EXPECT_EQ(Values(Defaults().GetTextAtts(CObjectDefaults::KindText)).GetFace(), CString(L"DejaVu Serif"));
    EXPECT_EQ(Values(Defaults().GetTextAtts(CObjectDefaults::KindText)).GetInt(Story::GlyphIntSize), 30000);

    // New text, still empty as the text tool makes it, takes them for what
    // is typed.
    Kernel::CPtr<CArtTextDo> fresh = new CArtTextDo;
    fresh->SetDocumentRoot(&m_doc->GetStoryRoot());
    fresh->SetText(CString());
    // The story has no typed glyph to change, so the attributes must reach its defaults, from
    // which typed text starts, and glyph 0, which in an empty text is the end mark.
    Defaults().ApplyTo(fresh.Get(), false);
    const Story::CStory& story = *fresh->GetTextAtt()->GetStory();
    EXPECT_EQ(story.GetDefaultGlyphAtts().GetFace(), CString(L"DejaVu Serif"));
    EXPECT_EQ(story.GetDefaultGlyphAtts().GetInt(Story::GlyphIntSize), 30000);
    EXPECT_EQ(story.GetGlyphAtts(0).GetInt(Story::GlyphIntSize), 30000);

    // Kind 0 follows the selection: two sizes are mixed, the face is shared.
    Select({ serif.Get(), sans.Get() });
    Defaults().RefreshFromSelection(false);
    const CTextAtts& selected = Defaults().GetTextAtts(CObjectDefaults::KindSelection);
    EXPECT_TRUE(selected.GetGlyphRange().IsIntMixed(Story::GlyphIntSize));
    EXPECT_FALSE(selected.GetGlyphRange().IsFaceMixed());
    // A mixed attribute is left out of the delta. If it were put in, applying the delta back to
    // the selection would level 30000 and 12000 to one size.
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(selected.GetGlyphRange().MakeDelta());
    EXPECT_FALSE(delta->ChangesInt(Story::GlyphIntSize));

    // While a story is edited, kind 0 is what its text selection has, not the objects'.
    CTextAtt* edited = serif->GetTextAtt();
    Story::CGlyphAttsDelta smaller;
    smaller.SetInt(Story::GlyphIntSize, 8000);
    // Gives glyph 0 the size 8000 and leaves the rest of the text at 30000, so the text selection
    // can tell the two sides of position 1 apart.
    edited->GetStory()->ApplyGlyphDelta(0, 1, smaller);
    m_doc->GetStoryRoot().SetCurrentLayout(edited->GetLayout());
    // With 0 to 1 selected the size is that of glyph 0, 8000. A caret at 1 takes glyph 1, the one
    // that follows it, and so 30000 rather than the 8000 before it.
    struct {
        int first, last, size;
    } editCases[] = { { 0, 1, 8000 }, { 1, 1, 30000 } };  // a selected glyph; the caret after it
    for (const auto& c : editCases) {
        edited->GetSelection().Select(c.first, c.last);
        Defaults().RefreshFromSelection(true);
        const CTextAtts& fromEdit = Defaults().GetTextAtts(CObjectDefaults::KindSelection);
        EXPECT_FALSE(fromEdit.GetGlyphRange().IsIntMixed(Story::GlyphIntSize)) << c.first << ".." << c.last;
        EXPECT_EQ(Values(fromEdit).GetInt(Story::GlyphIntSize), c.size) << c.first << ".." << c.last;
    }
    // Without a current layout the two selected objects count again, and their sizes are mixed.
    // The object selection itself was not touched in between.
    m_doc->GetStoryRoot().ClearCurrentLayout();
    Defaults().RefreshFromSelection(false);
    EXPECT_TRUE(Defaults().GetTextAtts(CObjectDefaults::KindSelection).GetGlyphRange().IsIntMixed(Story::GlyphIntSize));

    const TestSupport::Bytes bytes = Store(Defaults());
    CObjectDefaults loaded(m_doc.get());
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        loaded.Serialize(ar);
    });
    EXPECT_TRUE(loaded.GetTextAtts(CObjectDefaults::KindText) == Defaults().GetTextAtts(CObjectDefaults::KindText));
    EXPECT_EQ(TestSupport::Hex(Store(loaded)), TestSupport::Hex(bytes));
    table.SetDefaults();
}

namespace {

// What several texts share is read off their paragraphs: it must be what
// the story gives glyph by glyph, whatever the order of the texts, with runs
// across paragraph ends, sets shared between texts, and an empty text.
TEST_F(DefaultsTest, WhatSelectedTextsShareIsWhatTheirGlyphsGive)
{
    // Equal to the starting state of the other serif texts, so that the differences come from the
    // deltas below alone.
    auto plain = Text(*m_doc, L"DejaVu Serif", 12000);
    auto runs = Text(*m_doc, L"DejaVu Serif", 12000);
    runs->GetTextAtt()->GetStory()->SetText(L"Ab\nCd\nEf");
    Story::CGlyphAttsDelta bigger, wider;
    bigger.SetInt(Story::GlyphIntSize, 20000);
    wider.SetFloat(Story::GlyphFloatWidth, 1.5);
    // The glyphs are A0 b1 end2 C3 d4 end5 E6 f7. The range 1 to 4 takes b, the first end mark and
    // C, so one run lies across two paragraphs; 7 to 8 takes f alone.
    runs->GetTextAtt()->GetStory()->ApplyGlyphDelta(1, 4, bigger);  // over the first end mark
    runs->GetTextAtt()->GetStory()->ApplyGlyphDelta(7, 8, wider);   // the last client glyph
    // A copy of a story shares its sets.
    auto twin = Text(*m_doc, L"DejaVu Serif", 12000);
    *twin->GetTextAtt()->GetStory() = *runs->GetTextAtt()->GetStory();
    Kernel::CPtr<CArtTextDo> empty = new CArtTextDo;
    empty->SetDocumentRoot(&m_doc->GetStoryRoot());
    empty->SetText(CString());
    auto wideOnly = Text(*m_doc, L"DejaVu Sans", 12000);
    // Covers the nine glyphs of "Some text" but not the end mark behind them. If the end mark were
    // counted, this text would wrongly appear to have a mixed width.
    wideOnly->GetTextAtt()->GetStory()->ApplyGlyphDelta(0, 9, wider);

    // Puts empty texts first, in the middle and last, repeats a text, and pairs two stories with
    // shared sets, since these are the places where reading by paragraph could part from reading
    // by glyph.
    const std::vector<std::vector<CArtTextDo*>> orders = {
        { plain.Get(), plain.Get() },
        { wideOnly.Get(), wideOnly.Get() },  // its end mark is no client glyph
        { runs.Get(), twin.Get() },
        { plain.Get(), runs.Get(), twin.Get() },
        { twin.Get(), empty.Get(), plain.Get() },
        { empty.Get(), empty.Get() },
        { empty.Get(), wideOnly.Get(), runs.Get() },
        { wideOnly.Get(), plain.Get(), empty.Get(), runs.Get() },
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        // Two results are built side by side: gathered by the code under test, with TakeFrom for
        // the first text and AddFrom for the others, and glyphs and paras straight from the
        // stories as the reference.
        CTextAtts gathered;
        Story::CGlyphAttsRange glyphs;
        Story::CParaAttsRange paras;
        for (size_t i = 0; i < orders[o].size(); ++i) {
            CTextAtt& frame = *orders[o][i]->GetTextAtt();
            if (i == 0)
                gathered.TakeFrom(frame);
            else
                gathered.AddFrom(frame);
            const Story::CStory& story = *frame.GetStory();
            // An empty text has no client glyph to add, so its default attributes stand in. Its
            // paragraph is still counted below.
            if (story.IsClientEmpty())
                glyphs.Add(story.GetDefaultGlyphAtts());
            else
                glyphs.AddStory(story, 0, story.GetClientGlyphCount());
            paras.AddStory(story, 0, story.GetParagraphCount());
        }
        EXPECT_TRUE(gathered.GetGlyphRange() == glyphs) << "order " << o;
        EXPECT_TRUE(gathered.GetParaRange() == paras) << "order " << o;
        EXPECT_EQ(gathered.GetGlyphRange().IsIntMixed(Story::GlyphIntSize), glyphs.IsIntMixed(Story::GlyphIntSize))
            << "order " << o;
    }
}

// Kind 0 follows the selected texts as the selection changes, in its order.
TEST_F(DefaultsTest, KindZeroFollowsTheSelectedTextsAsTheyChange)
{
    auto small = Text(*m_doc, L"DejaVu Serif", 12000);
    auto large = Text(*m_doc, L"DejaVu Sans", 30000);
    Kernel::CPtr<CQShapeDo> box = new CQShapeDo;
    box->SetKind(1);
    box->SetBounds(CRect(0, 0, 100000, 100000));
    // The stacking order is small, box, large. The test selects large first, so selection order
    // and stacking order give different first texts.
    for (CBaseDo* pObject : { static_cast<CBaseDo*>(small.Get()), static_cast<CBaseDo*>(box.Get()),
                              static_cast<CBaseDo*>(large.Get()) })
        m_doc->GetSpread(0)->AddObject(pObject);
    CSelection& selection = m_doc->GetSelection();
    // Refreshes kind 0 and then returns its size, or -1 where the size is mixed. Reading the
    // attributes without this helper shows the state of the last refresh.
    const auto size = [&] {
        Defaults().RefreshFromSelection(false);
        const CTextAtts& atts = Defaults().GetTextAtts(CObjectDefaults::KindSelection);
        return atts.GetGlyphRange().IsIntMixed(Story::GlyphIntSize) ? -1 : Values(atts).GetInt(Story::GlyphIntSize);
    };
    // The first text gives the values that are kept.
    Select({ large.Get(), box.Get() });
    EXPECT_EQ(size(), 30000);
    // The box has no text yet, so it is selected but not listed among the text objects.
    EXPECT_EQ(selection.GetTextObjects(), std::vector<CBaseDo*>({ large.Get() }));
    selection.Add(small.Get());
    EXPECT_EQ(size(), -1);
    EXPECT_EQ(selection.GetTextObjects(), std::vector<CBaseDo*>({ large.Get(), small.Get() }));
    // Sorting changes which text comes first. The list follows at once, but kind 0 still shows the
    // face of large until the next refresh and then that of small.
    selection.Sort(CSelection::SortStacking);
    EXPECT_EQ(selection.GetTextObjects(), std::vector<CBaseDo*>({ small.Get(), large.Get() }));
    EXPECT_EQ(Values(Defaults().GetTextAtts(CObjectDefaults::KindSelection)).GetFace(), CString(L"DejaVu Sans"));
    Defaults().RefreshFromSelection(false);
    EXPECT_EQ(Values(Defaults().GetTextAtts(CObjectDefaults::KindSelection)).GetFace(), CString(L"DejaVu Serif"));
    selection.ToggleObjects({ CBaseDoPtr(large.Get()) }, 0);
    // With large toggled off, small is the one text left, so the size is no longer mixed.
    EXPECT_EQ(size(), 12000);
    Select({ box.Get() });
    // No selected object has text, so kind 0 falls back to the defaults of the text kind.
    EXPECT_EQ(size(), Values(Defaults().GetTextAtts(CObjectDefaults::KindText)).GetInt(Story::GlyphIntSize));
    // A frame given to a selected object is noted with SetDirty, as the
    // commands do.
    Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
    frame->SetRoot(&m_doc->GetStoryRoot());
    frame->SetText(L"Inside");
    Story::CGlyphAttsDelta tiny;
    tiny.SetInt(Story::GlyphIntSize, 5000);
    // "Inside" has six glyphs, so 0 to 7 takes in the end mark as well and the whole text has one
    // size.
    frame->GetStory()->ApplyGlyphDelta(0, 7, tiny);
    box->SetTextAtt(frame.Get());
    // The selected objects are the same as before, so the selection has to be told that one of
    // them now has text; the list of text objects is then expected to name the box.
    selection.SetDirty();
    EXPECT_EQ(selection.GetTextObjects(), std::vector<CBaseDo*>({ box.Get() }));
    EXPECT_EQ(size(), 5000);
}

TEST_F(DefaultsTest, InATextContextKindZeroTakesTheTextsFill)
{
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(1);
    shape->SetBounds(CRect(0, 0, 100000, 100000));
    // The shape is red and its text blue, so the colour found in kind 0 tells which of the two was
    // asked.
    shape->SetFill(QuarnGDI::CFillSolid(RGB(200, 10, 10)), false, true);
    Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
    frame->SetRoot(&m_doc->GetStoryRoot());
    frame->SetText(L"Inside");
    frame->SetFill(QuarnGDI::CFillSolid(RGB(10, 10, 200)), false);
    shape->SetTextAtt(frame.Get());
    m_doc->GetSpread(0)->AddObject(shape.Get());
    Select({ shape.Get() });

    Defaults().RefreshFromSelection(false);
    EXPECT_EQ(SolidColour(Defaults().GetFill(CObjectDefaults::KindSelection)), RGB(200, 10, 10));
    // The same selection, and no story is being edited: the argument alone moves the question from
    // the shape to its text.
    Defaults().RefreshFromSelection(true);
    EXPECT_EQ(SolidColour(Defaults().GetFill(CObjectDefaults::KindSelection)), RGB(10, 10, 200));
}

} // namespace
