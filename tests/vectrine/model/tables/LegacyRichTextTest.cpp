// The text and set-up records of older documents: character attributes by
// schema, the shared attribute table of the older rich text with its repair
// of damaged records, its conversion into story text, the older document
// style and the line style that places a display list.
#include "../CoreTestSupport.h"

#include "model/document/VnDocModel.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/legacy/ConvertOldDocStyle.h"
#include "model/tables/legacy/ConvertOldLines.h"
#include "model/tables/legacy/ConvertOldRichText.h"
#include "model/tables/oldstyles/DocStyle.h"
#include "model/tables/oldstyles/GlyphCache.h"
#include "model/tables/oldstyles/OldDisplayListLine.h"
#include "model/tables/oldstyles/RichText.h"
#include "model/tables/oldstyles/VectrineMesh.h"

#include <QuarnGDI/lines/LineStyleChain.h>
#include <Story/Column.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using TestSupport::Bytes;

namespace {

// Drives the older rich text records from hand-built or stored bytes through the archive readers
// and on into the current document types. Small helpers build the bytes and load them. One checker
// recounts the attribute table against the characters, and the rich text tests call it after
// edits, repairs and round trips. The conversion tests fill a rich text, convert it and inspect
// the resulting story, where lengths come out 50 times larger. The remaining tests apply the same
// store, load and convert pattern to document styles, display list lines and meshes, ending with
// sizes too extreme to measure.
class LegacyRichTextTest : public CoreTest
{
};

// Copies the bit pattern of the float into a DWORD, so that Bytes can append it like any other
// four-byte field. memcpy avoids the aliasing trouble a pointer cast would bring.
Bytes Float(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Bytes().Dword(bits);
}

// Character attributes as an object record of the given schema: face "Tms",
// style bits 3, size 300, spacing 1.5 absolute, leading 2 proportional,
// extra 0.25, alignment 2, and from schema 2 offsets 0.5, -0.5 and tenths 25.
Bytes AttributesRecord(DWORD schema)
{
    // Two numbers govern the record. The class tag carries 10 whatever the argument, while the
    // DWORD after it carries the schema under test. The face name is preceded by its length, 3, so
    // another name needs another length byte.
    Bytes bytes = Bytes().NewClass(10, "CCharAttributes").Dword(schema).Byte(3).Ascii("Tms").Byte(0).Byte(34).Dword(3);
    // The order matters: both absolute flags sit between the spacing and the leading. The 1
    // belongs to the spacing of 1.5 and the 0 to the leading of 2; swapping them would still load
    // but turn the two meanings round.
    bytes.Append(Float(300)).Append(Float(1.5f)).Byte(1).Byte(0).Append(Float(2)).Append(Float(0.25f)).Byte(2);
    if (schema >= 2)
        bytes.Append(Float(0.5f)).Append(Float(-0.5f)).Word(25);
    return bytes;
}

// Loads the bare contents, with no class tag before them, which is why the hand-made records can
// start directly with a character count.
std::unique_ptr<CKRichText> ReadRich(const Bytes& bytes)
{
    auto rich = std::make_unique<CKRichText>();
    TestSupport::LoadArchive(bytes, *rich);
    return rich;
}

// Gives a set that differs from the default in its size alone, so two calls with different sizes
// yield sets the table must keep apart.
CCharAttributes Sized(float size)
{
    CCharAttributes atts;
    atts.SetSize(size);
    return atts;
}

// Every character names a live entry that counts it, and nothing else does.
void ExpectConsistent(const CKRichText& rich)
{
    // Recounts the uses from the characters themselves, independently of the counts the table
    // keeps, and then compares the two.
    std::vector<int> counted(static_cast<size_t>(rich.GetTableSize()), 0);
    for (int i = 0; i < rich.GetLength(); ++i) {
        const int index = rich.GetIndexAt(i);
        // These have to be fatal, because the index is used on the local vector below. A fatal
        // failure leaves only this helper; the calling test carries on after it.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, rich.GetTableSize());
        ASSERT_NE(rich.GetEntry(index), nullptr) << "character " << i;
        ++counted[static_cast<size_t>(index)];
    }
    for (int i = 0; i < rich.GetTableSize(); ++i) {
        EXPECT_EQ(rich.GetUseCount(i), counted[static_cast<size_t>(i)]) << "entry " << i;
        // An entry exists exactly when some character uses it: a live entry with no users fails
        // here just as a missing one with users does.
        EXPECT_EQ(rich.GetEntry(i) != nullptr, counted[static_cast<size_t>(i)] > 0) << "entry " << i;
    }
}

} // namespace

TEST_F(LegacyRichTextTest, CharacterAttributesReadBySchemaAndShareTheirFont)
{
    for (DWORD schema : { 1u, 2u, 10u }) {
        SCOPED_TRACE(schema);
        std::unique_ptr<CObject> object;
        // The record holds a class tag, so it goes through ReadObject, which creates the object.
        // The unique_ptr takes over the new object.
        TestSupport::LoadArchive(AttributesRecord(schema), [&](CArchive& ar) { object.reset(ar.ReadObject(RUNTIME_CLASS(CCharAttributes))); });
        auto* atts = dynamic_cast<CCharAttributes*>(object.get());
        ASSERT_NE(atts, nullptr);
        EXPECT_EQ(atts->GetFaceName(), CString(L"Tms"));
        EXPECT_EQ(atts->GetPitchAndFamily(), 34);
        EXPECT_EQ(atts->GetStyle(), 3u);
        EXPECT_EQ(atts->GetSize(), 300.0f);
        EXPECT_TRUE(atts->IsSpacingAbsolute());
        EXPECT_FALSE(atts->IsLeadingAbsolute());
        EXPECT_EQ(atts->GetLeading(), 2.0f);
        EXPECT_EQ(atts->GetAlignment(), 2);
        // Schema 1 ends after the alignment, so the offsets and tenths must keep their zero
        // defaults instead of being read from bytes that are not there.
        EXPECT_EQ(atts->GetOffsetX(), schema >= 2 ? 0.5f : 0.0f);
        EXPECT_EQ(atts->GetTenths(), schema >= 2 ? 25 : 0);
        // Written at the current schema and read back the same.
        const Bytes again = TestSupport::StoreArchive(*atts);
        // Here the attributes are stored without a class tag, so they load into an existing
        // object. A set that came from schema 1 must survive this too, with its defaults written
        // out.
        CCharAttributes back;
        TestSupport::LoadArchive(again, back);
        EXPECT_TRUE(back.IsSame(*atts));
    }
    // Schema 10 is the newest accepted above; 11 has to be refused as a bad schema before the
    // missing fields are reached, since running out of bytes would give another cause.
    EXPECT_EQ(TestSupport::LoadCause(Bytes().Dword(11), [](CArchive& ar) { CCharAttributes().Serialize(ar); }),
              CArchiveException::badSchema);

    CCharAttributes a;
    EXPECT_EQ(a.GetFaceName(), CString(L"Arial"));
    EXPECT_EQ(a.GetSize(), 480.0f);
    CGlyphSet* set = a.GetGlyphSet();
    ASSERT_NE(set, nullptr);
    a.SetStyle(0x20, 0x20);
    EXPECT_TRUE(a.IsGlyphSetCurrent()) << "a style bit that makes no other font";
    a.SetSize(240);
    EXPECT_TRUE(a.IsGlyphSetCurrent()) << "the set does not depend on the size";
    // The set's metrics are for an em of 7200 and are scaled on demand. At size 240 the factor is
    // 240 / 7200, or 1/30, so a set ascent of 6000 would give 200. This is why a change of size
    // can keep the set.
    EXPECT_EQ(a.GetAscent(), static_cast<int>(std::lround(240.0 / CCharAttributes::GetEmHeight() * set->GetAscent())));
    CCharAttributes b;
    b.Copy(a);
    EXPECT_EQ(b.GetGlyphSet(), set) << "a copy shares the current set";
    // Unlike 0x20 above, this style change selects another font, so the set that b shares with a
    // is no longer current for b. The set itself is left alone and a goes on using it.
    b.SetStyle(0, 0x100);
    EXPECT_FALSE(b.IsGlyphSetCurrent());
    CCharAttributes c;
    c.Copy(a);
    CCharAttributes d(c);
    d.SetFont(L"Arial", DEFAULT_CHARSET, FF_SWISS);  // the same values, no set
    EXPECT_TRUE(c.IsSame(d)) << "the sets held do not count";
    EXPECT_EQ(CCharAttributes::GetEmHeight(), 7200);
}

TEST_F(LegacyRichTextTest, TheAttributeTableSharesEqualSetsAndReusesFreedSlots)
{
    CKRichText rich;
    const CCharAttributes a = Sized(300);
    rich.InsertString(0, 0, L"abc", a);
    // Passes a separate object with equal values, so the sharing expected below has to come from
    // comparing values and not addresses.
    rich.InsertString(3, 0, L"de", CCharAttributes(a));
    ASSERT_EQ(rich.GetTableSize(), 1);
    EXPECT_EQ(rich.GetUseCount(0), 5);
    rich.InsertString(5, 0, L"fg", Sized(400));
    rich.InsertString(7, 0, L"h", Sized(500));
    EXPECT_EQ(rich.GetRunLength(0, 100), 5);
    // The second argument caps the answer: four characters of the run remain from position 1, but
    // only two are asked for.
    EXPECT_EQ(rich.GetRunLength(1, 2), 2);
    EXPECT_EQ(rich.GetRunLength(7, 100), 1) << "from the last character";
    // Deleting the run of 400 frees its slot; the next new set takes it.
    wchar_t out[2] = {};
    // The deleted characters are copied out without a terminator, as the buffer has room for just
    // the two; the string below is therefore built with an explicit length.
    rich.DeleteChars(out, 5, 2);
    EXPECT_EQ(std::wstring(out, 2), L"fg");
    EXPECT_EQ(rich.GetEntry(1), nullptr);
    // The second argument is the number of characters replaced. Z takes the place of a, so entry 0
    // drops from five uses to four, and the new set goes into the freed slot 1 and not into a
    // fourth slot.
    rich.InsertString(0, 1, L"Z", Sized(600));
    EXPECT_EQ(rich.GetIndexAt(0), 1);
    EXPECT_EQ(rich.GetText(), CString(L"Zbcdeh"));
    ExpectConsistent(rich);

    // A copy owns its sets.
    CKRichText copy;
    copy.Copy(rich);
    // Writes through the reference into the copy's own entry. Were entries shared between the two
    // texts, the size of 600 in the original would change as well.
    copy.GetAttributesAt(0).SetSize(1);
    EXPECT_EQ(rich.GetAttributesAt(0).GetSize(), 600.0f);
    // Stored and read back alike.
    std::unique_ptr<CKRichText> back = ReadRich(TestSupport::StoreArchive(rich));
    EXPECT_EQ(back->GetText(), rich.GetText());
    for (int i = 0; i < rich.GetLength(); ++i)
        EXPECT_TRUE(back->GetAttributesAt(i).IsSame(rich.GetAttributesAt(i))) << i;
    ExpectConsistent(*back);
}

// Records written by hand: the arrays of older writers carry an element
// version before their count; damaged ones are repaired, never trusted.
TEST_F(LegacyRichTextTest, RecordsAreReadWithMarkersAndRepaired)
{
    const Bytes attributes = AttributesRecord(10);
    // Lays out four arrays in reading order: characters, indices, entries and use counts, each
    // after its own count. A nonzero marker goes before the characters, the indices and the use
    // counts, but not before the entries.
    const auto record = [&](LONG marker, std::vector<short> indices, bool nullEntry, std::vector<LONG> uses) {
        Bytes bytes;
        if (marker != 0)
            bytes.Dword(DWORD(marker));
        bytes.Dword(3).Word('a').Word('b').Word('c');
        if (marker != 0)
            bytes.Dword(DWORD(marker));
        bytes.Dword(DWORD(indices.size()));
        for (short i : indices)
            bytes.Word(WORD(i));
        // The class tag inside the attributes announces a new class, so they can be appended once
        // only. The second entry is therefore a null object, which an MFC archive writes as a zero
        // word.
        bytes.Dword(nullEntry ? 2 : 1).Append(attributes);
        if (nullEntry)
            bytes.Word(0);
        if (marker != 0)
            bytes.Dword(DWORD(marker));
        bytes.Dword(DWORD(uses.size()));
        for (LONG u : uses)
            bytes.Dword(DWORD(u));
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<int> indices;  // -1: the default set
    } cases[] = {
        { "plain", record(0, { 0, 0, 0 }, false, { 3 }), { 0, 0, 0 } },
        { "element version marker", record(-1, { 0, 0, 0 }, false, { 3 }), { 0, 0, 0 } },
        { "counts that disagree", record(0, { 0, 0, 0 }, false, { 7, 9 }), { 0, 0, 0 } },
        { "an index past the table", record(0, { 0, 5, 0 }, false, { 3 }), { 0, -1, 0 } },
        { "a negative index", record(0, { -2, 0, 0 }, false, { 3 }), { -1, 0, 0 } },
        { "an index at a null entry", record(0, { 1, 0, 0 }, true, { 1, 2 }), { -1, 0, 0 } },
        { "too few indices", record(0, { 0 }, false, { 3 }), { 0, -1, -1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CKRichText> rich = ReadRich(c.bytes);
        ASSERT_EQ(rich->GetText(), CString(L"abc"));
        // The repair must also leave the table in order. With indices 0, 5, 0 the entry for Tms
        // ends with two uses, and the default set given to the middle character needs a live entry
        // counting one.
        ExpectConsistent(*rich);
        for (int i = 0; i < 3; ++i) {
            const CCharAttributes& atts = rich->GetAttributesAt(i);
            // The face tells the two outcomes apart: Tms comes only from the record, Arial only
            // from a default set.
            EXPECT_EQ(atts.GetFaceName(), CString(c.indices[size_t(i)] < 0 ? L"Arial" : L"Tms")) << i;
        }
    }
    // Counts beyond the bytes left end the record before anything is made.
    for (const Bytes& cut : { Bytes().Dword(0x7FFFFFFF), Bytes().Dword(DWORD(-1)).Dword(DWORD(-5)),
                              Bytes().Dword(0).Dword(0).Dword(100000) }) {
        CKRichText rich;
        EXPECT_EQ(TestSupport::LoadCause(cut, [&](CArchive& ar) { rich.Serialize(ar); }), CArchiveException::endOfFile);
    }
}

// Indices are 16-bit: a character whose set would need a 32768th entry takes
// the previous character's, which counts it.
TEST_F(LegacyRichTextTest, AThirtyTwoThousandSevenHundredAndSixtyEighthSetTakesTheNeighboursEntry)
{
    const int full = CKRichText::kMaxEntries;
    // Fills the table by hand up to its limit, giving each character an entry of its own. Entry i
    // gets size i + 1, which the expectations below rely on.
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << LONG(full);
        for (int i = 0; i < full; ++i)
            ar << WORD('x');
        ar << LONG(full);
        for (int i = 0; i < full; ++i)
            ar << short(i);
        ar << LONG(full);
        // All the sets stay alive at separate addresses until the archive is done. MFC archives
        // recognise objects by address, so one set reused in the loop would be written once and
        // then only referred to.
        std::vector<CCharAttributes> sets(static_cast<size_t>(full));
        for (int i = 0; i < full; ++i) {
            sets[size_t(i)].SetSize(float(i + 1));
            ar.WriteObject(&sets[size_t(i)]);
        }
        // An empty array of use counts is enough, since the counts are rebuilt from the indices on
        // loading.
        ar << LONG(0);
    });
    std::unique_ptr<CKRichText> rich = ReadRich(bytes);
    ASSERT_EQ(rich->GetTableSize(), full);
    // Size 0.5 matches no entry and no slot is free, so both characters take entry 9 from the
    // character at position 9. Its count goes from 1 to 3.
    rich->InsertString(10, 0, L"yy", Sized(0.5f));
    EXPECT_EQ(rich->GetIndexAt(10), 9);
    EXPECT_EQ(rich->GetIndexAt(11), 9);
    EXPECT_EQ(rich->GetUseCount(9), 3);
    EXPECT_EQ(rich->GetTableSize(), full);
    // A set already in the table is still shared.
    rich->InsertString(0, 0, L"z", Sized(5));
    EXPECT_EQ(rich->GetIndexAt(0), 4);
    ExpectConsistent(*rich);
}

TEST_F(LegacyRichTextTest, RichTextBecomesStoryText)
{
    const auto convert = [](CKRichText& rich, CArtTextDo& object) {
        ConvertOldRichText(*object.GetTextAtt(), rich, CRect(10, 20, 110, 120));
        return object.GetTextAtt()->GetStory();
    };
    // An empty text changes nothing.
    {
        Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
        ASSERT_NE(object->GetTextAtt(), nullptr);
        // Alignment and box are noted beforehand, because a conversion that ran on an empty text
        // would overwrite both with the older text's values.
        object->GetTextAtt()->SetArtisticAlign(1);
        const CRect box = object->GetTextAtt()->GetColumn()->GetFlowBox();
        CKRichText empty;
        Story::CStory* story = convert(empty, *object);
        EXPECT_TRUE(story->IsClientEmpty());
        EXPECT_EQ(object->GetTextAtt()->GetSettings().artisticAlign, 1);
        EXPECT_EQ(object->GetTextAtt()->GetColumn()->GetFlowBox(), box);
    }
    // A, line feed, B: two paragraphs, the first spaced by the set.
    {
        Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
        CKRichText rich;
        CCharAttributes atts;
        atts.SetAlignment(2);
        rich.InsertString(0, 0, L"A\nB", atts);
        Story::CStory* story = convert(rich, *object);
        EXPECT_EQ(rich.GetLength(), 0) << "the rich text is emptied";
        ASSERT_EQ(story->GetParagraphCount(), 2);
        // The single line feed of the older text becomes a carriage return and line feed in the
        // story's text.
        EXPECT_EQ(story->GetText(), CString(L"A\r\nB"));
        const Story::CParaAtts& para = story->GetParaAtts(0);
        EXPECT_EQ(para.GetInt(Story::ParaIntLeadingType), 0);
        const double line = atts.GetAscent() + atts.GetDescent() + atts.GetExternalLeading();
        // The older leading multiplies the size, the story's multiplies the line height. So 1.1
        // times 480, or 528, is divided by the line height: with a line of 550 the result would be
        // 0.96.
        EXPECT_NEAR(para.GetFloat(Story::ParaFloatLeading), 1.1f * 480 / line, 1e-6);
        EXPECT_EQ(object->GetTextAtt()->GetSettings().artisticAlign, 2);
        // The box is scaled by 50 on every side: 10, 20, 110, 120 become 500, 1000, 5500, 6000.
        EXPECT_EQ(object->GetTextAtt()->GetColumn()->GetFlowBox(), CRect(500, 1000, 5500, 6000));
        const Story::CGlyphAtts& glyph = story->GetGlyphAtts(0);
        // The internal leading is taken off the older size before scaling by 50, so the story's
        // glyph size is smaller than 480 times 50 whenever that leading is positive.
        EXPECT_EQ(glyph.GetInt(Story::GlyphIntSize), static_cast<int>(std::nearbyint((480.0 - atts.GetInternalLeading()) * 50)));
        EXPECT_EQ(glyph.GetFace(), CString(L"Arial"));
    }
    // One paragraph of runs with absolute leadings 200 and 300, a second
    // closed by the following line feed in the same chunk: each paragraph
    // takes the largest leading of its own runs.
    {
        Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
        CKRichText rich;
        CCharAttributes small, large;
        small.SetLeading(200, true);
        large.SetLeading(300, true);
        rich.InsertString(0, 0, L"ab", small);
        rich.InsertString(2, 0, L"cd\n\nx", large);
        Story::CStory* story = convert(rich, *object);
        ASSERT_EQ(story->GetParagraphCount(), 3);
        EXPECT_EQ(story->GetParaAtts(0).GetInt(Story::ParaIntLeadingType), 1);
        // The larger of 200 and 300 wins, times 50. Taking the first run's set alone would give
        // 10000.
        EXPECT_EQ(story->GetParaAtts(0).GetInt(Story::ParaIntLeading), 15000);
        EXPECT_EQ(story->GetParaAtts(1).GetInt(Story::ParaIntLeading), 15000) << "the empty paragraph takes its chunk's set";
    }
    // Style bits, rotation and the chunks of a long run.
    {
        CCharAttributes styled;
        styled.SetStyle(0x1F, 0x1F);
        styled.SetTenths(25);
        Kernel::CPtr<Story::CGlyphAtts> glyph(MakeOldGlyphAtts(Story::CGlyphAtts(), styled));
        EXPECT_EQ(glyph->GetInt(Story::GlyphIntWeight), 700);
        EXPECT_EQ(glyph->GetInt(Story::GlyphIntItalic), 1);
        EXPECT_EQ(glyph->GetInt(Story::GlyphIntUnderline), 1);
        // The rotation is rounded to a multiple of ten: 25 goes up to 30, and 24 below goes down
        // to 20.
        EXPECT_EQ(glyph->GetInt(Story::GlyphIntRotation), 30);
        styled.SetTenths(24);
        glyph = MakeOldGlyphAtts(Story::CGlyphAtts(), styled);
        EXPECT_EQ(glyph->GetInt(Story::GlyphIntRotation), 20);

        CKRichText rich;
        rich.InsertString(0, 0, CString(L'q', 300), CCharAttributes());
        rich.InsertString(300, 0, L"r", Sized(100));
        // A chunk ends at 128 characters or where the set changes. The 300 equal characters split
        // into 128, 128 and 44, and the r with its own size stands alone. The glyph count of 301
        // below shows that nothing is lost at the joins.
        EXPECT_EQ(OldTextChunks(rich), (std::vector<int> { 128, 128, 44, 1 }));
        Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
        Story::CStory* story = convert(rich, *object);
        EXPECT_EQ(story->GetClientGlyphCount(), 301);
    }
}

TEST_F(LegacyRichTextTest, DocumentStylesBecomeDocumentModels)
{
    EXPECT_EQ(CDocStyle(true).GetKeyName(), CString(L"Document Preferences In-Place"));
    EXPECT_EQ(CDocStyle(false).GetKeyName(), CString(L"Document Preferences"));
    CDocStyle style;
    style.SetSheetSize(CSize(11520, 8640));
    style.SetMargins(CRect(720, 360, 1440, 0));
    style.SetPageLayout(CDocStyle::LayoutFacingPages);
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&style); });
    std::unique_ptr<CVnDocModel> model;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ReadOldDocStyle(ar, model); });
    ASSERT_NE(model, nullptr);
    // Sheet and margins are scaled by 50: 11520 by 8640 becomes 576000 by 432000, and the margin
    // of 720 becomes 36000.
    EXPECT_EQ(model->GetDocSheetSize(), CSize(576000, 432000));
    EXPECT_EQ(model->GetMargins(), CRect(36000, 18000, 72000, 0));
    EXPECT_TRUE(model->IsOptionalFacingPages());
    EXPECT_EQ(model->GetType(), QuarnUiGdi::DocModel::TypeDrawing);
    // The one layout field carries two unrelated facts. This value changes the type of the model,
    // and as it replaces the facing pages value, that option is off again.
    style.SetPageLayout(CDocStyle::LayoutDocumentKind);
    std::unique_ptr<CVnDocModel> animation(ConvertOldDocStyle(style));
    EXPECT_EQ(animation->GetType(), QuarnUiGdi::DocModel::TypeAnimation);
    EXPECT_FALSE(animation->IsOptionalFacingPages());
    // A sheet no document could have is damage.
    style.SetSheetSize(CSize(-5, 100));
    const Bytes bad = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&style); });
    // The style itself stores the negative width without complaint; the refusal comes while
    // reading it back.
    EXPECT_EQ(TestSupport::LoadCause(bad, [&](CArchive& ar) { ReadOldDocStyle(ar, model); }), CArchiveException::genericException);
}

TEST_F(LegacyRichTextTest, DisplayListLinesAndMeshesKeepTheirOlderForms)
{
    CLsDisplayList line;
    line.SetWidth(40);
    line.SetDisplayList(new CDisplayList);
    line.SetName(L"Beads");
    const Bytes stored = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&line); });
    std::unique_ptr<CObject> read;
    // Asks for the base class, as a reader of mixed line styles would; the class tag decides what
    // is created and the cast below confirms it.
    TestSupport::LoadArchive(stored, [&](CArchive& ar) { read.reset(ar.ReadObject(RUNTIME_CLASS(CLsBase))); });
    auto* back = dynamic_cast<CLsDisplayList*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), CString(L"Beads"));
    ASSERT_NE(back->GetDisplayList(), nullptr);
    std::unique_ptr<QuarnGDI::CLineStyle> converted(ConvertOldLineStyle(*back));
    auto* chain = dynamic_cast<QuarnGDI::CLineStyleChain*>(converted.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_NE(chain->GetChain(), nullptr);
    // Version 11 has no name: the record ends after the list.
    Bytes older(stored.begin(), stored.end());
    const size_t nameAt = older.size() - 6;  // the name "Beads" and its length byte
    older.resize(nameAt);
    // The class name has 14 characters and the object's own data follows it directly, so this is
    // the offset of the record's first byte. That byte is the low one of the version.
    const size_t versionAt = std::string(older.begin(), older.end()).find("CLsDisplayList") + 14;
    older[versionAt] = 11;
    // Resetting the pointer deletes the line read before, so back dangles until it is assigned
    // again below.
    TestSupport::LoadArchive(older, [&](CArchive& ar) { read.reset(ar.ReadObject(RUNTIME_CLASS(CLsBase))); });
    back = dynamic_cast<CLsDisplayList*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetName().IsEmpty());

    CVectrineMesh mesh;
    mesh.Create(2, 2);
    EXPECT_EQ(mesh.GetClearValue(), COLORREF(0xFFFFFF));
    const Bytes meshBytes = TestSupport::StoreArchive(mesh);
    // Must be fatal, since stepping back four bytes from the end of a shorter buffer would be
    // undefined.
    ASSERT_GE(meshBytes.size(), 4u);
    // The mesh record closes with the number 11 as a little-endian DWORD, which pins the bytes of
    // the stored form beyond what the round trip can show.
    EXPECT_EQ(TestSupport::Hex(Bytes(meshBytes.end() - 4, meshBytes.end())), "0b000000");
    CVectrineMesh meshBack;
    TestSupport::LoadArchive(meshBytes, meshBack);
    EXPECT_TRUE(meshBack.IsEqual(mesh));
}

// Found by fuzzing: a size no text could have overflowed the metrics'
// sum. Such a size measures nothing, and its glyph values stay in range.
TEST_F(LegacyRichTextTest, SizesNoTextCouldHaveMeasureNothing)
{
    // Covers values that are not finite and finite ones of either sign. 3e38 still fits a float,
    // but 50 times as much does not, so checking for infinity on input would not be enough.
    for (float size : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f, 2e7f }) {
        SCOPED_TRACE(size);
        CCharAttributes atts;
        atts.SetSize(size);
        atts.SetLeading(size, false);
        EXPECT_EQ(atts.GetAscent(), 0);
        EXPECT_EQ(atts.GetDescent(), 0);
        EXPECT_EQ(atts.GetInternalLeading(), 0);
        const COldLineSpacing spacing = COldLineSpacing::Of(atts);
        EXPECT_TRUE(std::isfinite(spacing.leading));
        // A line height of zero is the awkward case for a proportional leading, which is otherwise
        // divided by that height. The leading must stay finite here and in the paragraph built
        // from it below.
        EXPECT_EQ(spacing.lineHeight, 0);
        Kernel::CPtr<Story::CGlyphAtts> glyph(MakeOldGlyphAtts(Story::CGlyphAtts(), atts));
        EXPECT_GE(glyph->GetInt(Story::GlyphIntSize), 1);
        Kernel::CPtr<Story::CParaAttsDelta> para(MakeOldParagraphBreak(spacing, atts));
        Kernel::CPtr<Story::CParaAtts> paragraph(para->Apply(Story::CParaAtts()));
        EXPECT_TRUE(std::isfinite(paragraph->GetFloat(Story::ParaFloatLeading)));
    }
}
