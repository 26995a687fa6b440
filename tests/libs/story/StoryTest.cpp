/*
 * Takes stories from plain text to whole documents: glyph indices, line breaking, archives, import
 * and export, undo, and the roots that stories belong to. Text goes into a CStory, whose layouts
 * break it into lines in their columns when they are composed; a change to the text makes a layout
 * stale until it is composed again. Glyph ranges are half open, and a paragraph end counts as one
 * glyph. A root lists its stories without keeping them alive, so a story leaves the list when its
 * last pointer goes.
 */
#include <Common/CmdStack.h>
#include <Story/Cmd.h>
#include <Story/Column.h>
#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace Story;
using TestSupport::ArchiveCause;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

namespace {

// A story with one layout of one column, laid out as artistic or frame text.
struct CLaidOut
{
    Kernel::CPtr<CStory> story { new CStory };
    Kernel::CPtr<CLayout> layout { new CLayout };
    Kernel::CPtr<CColumn> column { new CColumn };

    // With wrapping 1 the text is artistic and the empty box grows to fit it; with 0 the given box
    // limits the lines. The text is set once the column and layout are in place, and composing
    // comes last because it is what makes the lines the tests read.
    explicit CLaidOut(const wchar_t* text, int wrapping = 1, CRect box = CRect(0, 0, 0, 0))
    {
        layout->SetColumnWrapping(wrapping);
        layout->SetIsArtisticHeight(wrapping == 1);
        column->SetFlowBox(box);
        layout->ClientAppend(column);
        story->Append(layout);
        story->SetText(text);
        layout->ComposeClient(true);
    }
};

CGlyphAtts* Atts(int size, COLORREF colour)
{
    auto* atts = new CGlyphAtts;
    atts->SetInt(GlyphIntSize, size);
    atts->SetColorAtt(new CColorAtt(colour));
    return atts;
}

TEST(StoryText, ParagraphsAndGlyphIndices)
{
    Kernel::CPtr<CStory> story(new CStory);
    // Both kinds of line end split paragraphs, and both come back as a carriage return and line
    // feed from GetText.
    story->SetText(L"ab\r\ncd\ne");
    EXPECT_EQ(story->GetParagraphCount(), 3);
    EXPECT_EQ(story->GetClientGlyphCount(), 7);  // five characters and two paragraph ends
    EXPECT_EQ(story->GetChar(2), L'\r');
    EXPECT_EQ(story->GetChar(3), L'c');
    EXPECT_EQ(story->GetText(), CString(L"ab\r\ncd\r\ne"));
    // The glyphs are a, b, end, c, d, end, e. Index 4 is d, the second glyph of the second
    // paragraph, so both parts of the position are 1.
    const CLogPos pos = story->GetLogPos(4);
    EXPECT_EQ(pos.para, 1);
    EXPECT_EQ(pos.offset, 1);
    EXPECT_EQ(story->GetGlyphIndex(pos), 4);
    // The end of the range is not included: glyphs 1, 2 and 3 go.
    story->Delete(1, 4);  // "b", the end mark and "c" go; the paragraphs join
    EXPECT_EQ(story->GetText(), CString(L"ad\r\ne"));
}

TEST(StoryLayout, ArtisticLinesBreakOnlyAtParagraphEnds)
{
    CLaidOut t(L"A long first line of text\nshort");
    const CColumn& c = *t.column;
    ASSERT_EQ(c.GetLineCount(), 2);
    EXPECT_GT(c.GetLine(0).width, c.GetLine(1).width);
    // The column of artistic text is as wide as its widest line, rounded up to a whole unit so
    // that the line still fits.
    EXPECT_EQ(c.GetMeasure(), static_cast<int>(std::ceil(c.GetLine(0).width)));
    EXPECT_EQ(c.GetFlowBox().Width(), c.GetMeasure());
    EXPECT_GT(c.GetLine(1).baseline, c.GetLine(0).baseline);
    EXPECT_EQ(c.GetFlowBox().bottom, static_cast<int>(std::ceil(c.GetTextHeightUsed())));
    EXPECT_TRUE(t.layout->IsCurrent());
    // An insertion only marks the layout as stale; its lines stay old until the next compose.
    t.story->Insert(0, L"x", t.story->GetGlyphAtts(0));
    EXPECT_FALSE(t.layout->IsCurrent());
}

TEST(StoryLayout, FrameTextWrapsAtBlanksAndOverflows)
{
    CLaidOut wide(L"one two three four five six");
    // The length of the text on a single line, measured first so that the frame widths below do
    // not depend on the font.
    const double full = wide.column->GetLine(0).width;
    // A column 2.5 times narrower than the text cannot hold it in two lines, so at least three are
    // needed.
    CLaidOut narrow(L"one two three four five six", 0, CRect(0, 0, static_cast<int>(full / 2.5), 1000000));
    ASSERT_GE(narrow.column->GetLineCount(), 3);
    for (int l = 0; l < narrow.column->GetLineCount(); ++l)
        EXPECT_LE(narrow.column->GetLine(l).width, full / 2.5 + 1) << l;
    EXPECT_FALSE(narrow.layout->IsOverflowed());
    // The same width but only 20000 high, too shallow for the lines that fitted above.
    CLaidOut shallow(L"one two three four five six", 0, CRect(0, 0, static_cast<int>(full / 2.5), 20000));
    EXPECT_TRUE(shallow.layout->IsOverflowed());
}

TEST(StoryLayout, WrapShapeNarrowsLines)
{
    // A triangle standing on its base: lines near the apex are short.
    CLaidOut t(L"word word word word word word word word word word word word word word", 0,
               CRect(0, 0, 400000, 400000));
    CWrapShape triangle;
    // One outline of three points. The room at height y is y wide, centred on 200000: halfway down
    // it runs from 100000 to 300000.
    triangle.points = { { 200000, 0 }, { 400000, 400000 }, { 0, 400000 } };
    triangle.counts = { 3 };
    triangle.borders = CRect(0, 0, 0, 0);
    t.column->AddWrapShape(triangle);
    // The constructor composed the lines for the bare box, so they have to be made again for the
    // shape.
    t.layout->ComposeClient(true);
    ASSERT_GE(t.column->GetLineCount(), 2);
    const CLine& first = t.column->GetLine(0);
    const CLine& last = t.column->GetLine(t.column->GetLineCount() - 1);
    // In the bare box the first line would start at 0; here it is held in from the left and ends
    // before the right edge.
    EXPECT_LT(first.left + first.width, 400000);
    EXPECT_GT(first.left, 0);
    EXPECT_GT(last.top, first.top);
}

TEST(StoryRecord, RoundTripKeepsTextAttributesAndLayouts)
{
    CLaidOut t(L"red\nblue");
    // The changes are built by a function called on the spot and reach glyphs 0 to 2, the word
    // red.
    t.story->ApplyGlyphDelta(0, 3, [] {
        CGlyphAttsDelta d;
        d.SetColorAtt(new CColorAtt(RGB(255, 0, 0)));
        d.SetInt(GlyphIntRotation, 450);
        return d;
    }());
    CParaAttsDelta para;
    para.SetInt(ParaIntAlign, 2);
    // Starts at paragraph 1 and covers one paragraph: the second number is a count, not an end as
    // in Delete.
    t.story->ApplyParaDelta(1, 1, para);
    const auto bytes = StoreArchive(*t.story);
    Kernel::CPtr<CStory> back(new CStory);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(bytes, *back); }), -1);
    EXPECT_EQ(back->GetText(), t.story->GetText());
    EXPECT_EQ(back->GetGlyphAtts(1).GetColorAtt()->GetColour(), RGB(255, 0, 0));
    EXPECT_EQ(back->GetGlyphAtts(1).GetInt(GlyphIntRotation), 450);
    // Glyph 5 lies in the second word, outside the change, which shows that the attribute runs
    // keep their borders when read back.
    EXPECT_TRUE(back->GetGlyphAtts(5) == t.story->GetGlyphAtts(5));
    EXPECT_EQ(back->GetParaAtts(1).GetInt(ParaIntAlign), 2);
    ASSERT_EQ(back->GetLayoutCount(), 1);
    EXPECT_EQ(back->GetLayout(0)->GetColumnCount(), 1);
    EXPECT_EQ(back->GetLayout(0)->GetColumnWrapping(), 1);
}

TEST(StoryRecord, DamageFailsTheLoadBeforeAllocating)
{
    CLaidOut t(L"text");
    const TestSupport::Bytes good = StoreArchive(*t.story);
    // Schema, then the attribute table's count: a count no file could hold.
    TestSupport::Bytes huge;
    // The schema is one the reader accepts, so the load gets as far as the count and has to refuse
    // it there.
    huge.Dword(10).Dword(0xFFFFFFF0u);
    TestSupport::Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    TestSupport::Bytes newer = good;
    // One past the schema that stories are stored with, as from a newer program.
    newer[0] = 11;
    // A paragraph's text holding a null or a line end, which no story can hold
    // inside a paragraph (the null would cut the text short when read back).
    auto inText = [&](wchar_t c) {
        TestSupport::Bytes bytes = good;
        // The letters e, x, t as 16-bit characters, low byte first, as the archive holds them.
        const BYTE e[] = { 'e', 0, 'x', 0, 't', 0 };
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(e), std::end(e));
        EXPECT_NE(at, bytes.end());
        // The lambda returns a value, so the fatal ASSERT macros cannot be used in it; this test
        // keeps a failed search from writing past the end.
        if (at != bytes.end()) {
            // Overwrites the x with the unwanted character. The length stays the same, so only the
            // check of the characters can refuse the record.
            at[2] = static_cast<BYTE>(c);
            at[3] = static_cast<BYTE>(c >> 8);
        }
        return bytes;
    };
    const TestSupport::Bytes null = inText(0), lineEnd = inText(L'\n'), carriageReturn = inText(L'\r');
    const TestSupport::Bytes* cases[] = { &huge, &truncated, &newer, &null, &lineEnd, &carriageReturn };
    for (const auto* bytes : cases) {
        Kernel::CPtr<CStory> back(new CStory);
        // Any cause but -1 will do; how the damage is reported is left open.
        EXPECT_NE(ArchiveCause([&] { LoadArchive(*bytes, *back); }), -1);
        EXPECT_EQ(back->GetText(), CString());  // nothing half-read is kept
    }
}

TEST(StoryFormats, NativeAndPlainTextRoundTrip)
{
    CLaidOut t(L"Hello\nworld");
    CFactory factory;
    CRoot root(&factory, CUnit());
    std::unique_ptr<CExporter> exporter(factory.MakeExporter(&root));
    std::unique_ptr<CImporter> importer(factory.MakeImporter(&root));
    const CExportFormat& native = exporter->GetAt(0);
    // Writes from glyph 6, just past Hello and its paragraph end, to the end of the story.
    const auto bytes = native.Write(*t.story, 6, t.story->GetClientGlyphCount());
    Kernel::CPtr<CStory> in;
    // Attach takes over the story that Read returns, so it is freed with the pointer.
    in.Attach(importer->GetAt(0).Read(bytes, &root));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetText(), CString(L"world"));
    // The formats carry text and attributes but no layouts; whoever imports the story has to give
    // it one.
    EXPECT_EQ(in->GetLayoutCount(), 0);

    // Plain text comes as UTF-8 without a mark, as UTF-8 behind its byte order mark, and as
    // little-endian UTF-16 behind its mark. The marks do not become text, and the pair of
    // surrogates in the last one must stay together.
    struct Case {
        std::vector<BYTE> bytes;
        const wchar_t* text;
    } cases[] = {
        { { 'h', 0xC3, 0xA9, '\r', '\n', 'x' }, L"h\u00e9\r\nx" },
        { { 0xEF, 0xBB, 0xBF, 'a' }, L"a" },
        { { 0xFF, 0xFE, 'o', 0, 'k', 0, 0x3D, 0xD8, 0x00, 0xDE }, L"ok\U0001F600" },
    };
    const CImportFormat* text = importer->FindByExtension(L".TXT");
    ASSERT_NE(text, nullptr);
    for (const auto& c : cases) {
        Kernel::CPtr<CStory> s;
        s.Attach(text->Read(c.bytes, &root));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetText(), CString(c.text));
    }
    // Not native text: refused, not guessed at.
    const std::vector<BYTE> junk[] = { {}, { 'V', 'N', 'T', 'X', 1, 0, 0, 0, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F } };
    // Empty input and a record that ends in a huge number both give null, so a caller has to test
    // the result.
    for (const auto& bytes2 : junk)
        EXPECT_EQ(importer->GetAt(0).Read(bytes2, &root), nullptr);
}

TEST(StoryCommands, UndoRestoresAttributesAndText)
{
    CLaidOut t(L"abc def");
    QCCmdStack stack;
    CSelection selection(t.story);
    selection.Select(1, 3);
    // Kept as an address, so that the check after the undo can tell the very same set from an
    // equal copy.
    const CGlyphAtts* before = &t.story->GetGlyphAtts(1);
    Kernel::CPtr<CGlyphAttsDelta> delta(new CGlyphAttsDelta);
    delta->SetInt(GlyphIntSize, 48000);
    // The command is handed over to the stack, which keeps it for undo and redo. The selection
    // tells it which glyphs to change.
    ASSERT_TRUE(stack.AddDo(new CCmdApplyGlyphDelta(delta), &selection));
    EXPECT_EQ(t.story->GetGlyphAtts(2).GetInt(GlyphIntSize), 48000);
    // Glyph 3 is the end of the selection and so outside it.
    EXPECT_NE(t.story->GetGlyphAtts(3).GetInt(GlyphIntSize), 48000);
    selection.Select(4, 7);
    // The selected def is replaced, not pushed along, and the line end in the new text splits the
    // paragraph.
    ASSERT_TRUE(stack.AddDo(new CCmdInsertGlyphs(L"xy\nz"), &selection));
    EXPECT_EQ(t.story->GetText(), CString(L"abc xy\r\nz"));
    ASSERT_TRUE(stack.Undo());
    EXPECT_EQ(t.story->GetText(), CString(L"abc def"));
    ASSERT_TRUE(stack.Undo());
    // Undo puts the old set itself back, so stories and commands can share sets as long as nobody
    // changes one in place.
    EXPECT_EQ(&t.story->GetGlyphAtts(1), before);
    // Only the first command is redone, so the size is back while the text is still the old one.
    ASSERT_TRUE(stack.Redo());
    EXPECT_EQ(t.story->GetGlyphAtts(1).GetInt(GlyphIntSize), 48000);
}

TEST(StoryRoot, StoriesLeavingInAnyOrderKeepTheOthersInOrder)
{
    CFactory factory;
    CRoot root(&factory, CUnit());
    std::vector<Kernel::CPtr<CStory>> stories;
    for (int i = 0; i < 1000; ++i) {
        stories.emplace_back(root.NewStory());
        // The root does not keep the story alive; the vector holds the pointer that does.
        root.Append(stories.back());
    }
    // Every third leaves, then the first half of the rest dies, then one moves
    // to another root: the rest keep the order they joined in.
    for (size_t i = 0; i < stories.size(); i += 3)
        root.Remove(stories[i]);
    std::vector<CStory*> expected;
    for (size_t i = 0; i < stories.size(); ++i)
        if (i % 3 != 0)
            expected.push_back(stories[i].Get());
    // The vector's pointers are the last ones, so a reset destroys the story and it has to take
    // itself off the root's list.
    for (size_t i = 0; i < expected.size() / 2; ++i)
        for (auto& story : stories)
            if (story.Get() == expected[i])
                story.Reset();
    // Drops the pointers to the destroyed stories before any of them can be used again.
    expected.erase(expected.begin(), expected.begin() + static_cast<long>(expected.size() / 2));
    CRoot other(&factory, CUnit());
    // Joining another root takes the story out of the first one, with no Remove call needed.
    other.Append(expected.back());
    expected.pop_back();
    // Of 1000 stories 334 are removed, 333 of the other 666 die and one moves, which leaves 332.
    ASSERT_EQ(root.GetStoryCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < root.GetStoryCount(); ++i)
        EXPECT_EQ(root.GetStory(i), expected[static_cast<size_t>(i)]);
    EXPECT_EQ(other.GetStoryCount(), 1);
    root.Remove(other.GetStory(0));  // not this root's: nothing happens
    EXPECT_EQ(other.GetStoryCount(), 1);
}

TEST(StoryRoot, StoriesJoinOneRootAndLeaveWhenDestroyed)
{
    CFactory factory;
    CRoot a(&factory, CUnit()), b(&factory, CUnit());
    Kernel::CPtr<CStory> story(a.NewStory());
    // A story made by a root comes with a colour in its default set.
    ASSERT_NE(story->GetDefaultGlyphAtts().GetColorAtt(), nullptr);
    a.Append(story);
    // A story belongs to one root at a time, so the second Append is a move.
    b.Append(story);
    EXPECT_EQ(a.GetStoryCount(), 0);
    EXPECT_EQ(b.GetStoryCount(), 1);
    story.Reset();
    EXPECT_EQ(b.GetStoryCount(), 0);
}

TEST(StoryRoot, ManyStoriesLeavingInAnyOrderKeepTheOthersInTheirOrder)
{
    CFactory factory;
    CRoot root(&factory, CUnit()), other(&factory, CUnit());
    std::vector<Kernel::CPtr<CStory>> stories;
    for (int i = 0; i < 50; ++i) {
        stories.emplace_back(root.NewStory());
        root.Append(stories.back());
    }
    // Every third dies, the fifth and sixth move to another root, one is
    // removed twice; then one more joins at the end.
    std::vector<CStory*> expected;
    // Multiples of 3 are left out because they die, and index 5 because it moves. That leaves 50 -
    // 17 - 1 = 32 at first.
    for (int i = 0; i < 50; ++i)
        if (i % 3 != 0 && i != 5)
            expected.push_back(stories[static_cast<size_t>(i)].Get());
    // Goes from the back to the front, so the stories leave in another order than they joined in.
    for (int i = 48; i >= 0; i -= 3)
        stories[static_cast<size_t>(i)].Reset();
    other.Append(stories[5]);
    // The story already belongs to the other root, so this must not take it out of there.
    root.Remove(stories[5]);
    root.Remove(stories[7]);
    // The second removal finds the story without a root and does nothing.
    root.Remove(stories[7]);
    expected.erase(std::find(expected.begin(), expected.end(), stories[7].Get()));
    Kernel::CPtr<CStory> late(root.NewStory());
    root.Append(late);
    expected.push_back(late.Get());
    // A story that comes back goes to the end, behind the late one, and not to its old place. The
    // count is then 32 - 1 + 2 = 33.
    root.Append(stories[7]);
    expected.push_back(stories[7].Get());
    ASSERT_EQ(root.GetStoryCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < root.GetStoryCount(); ++i)
        EXPECT_EQ(root.GetStory(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(other.GetStoryCount(), 1);
    EXPECT_EQ(stories[5]->GetRoot(), &other);
    stories.clear();
    late.Reset();
    EXPECT_EQ(root.GetStoryCount(), 0);
    EXPECT_EQ(other.GetStoryCount(), 0);
}

// The edited selection's changes reach the root's listeners, the caret's
// place first; any other selection's do not. A command done on the edited
// selection tells once, when it hands the selection back, and the current
// selection forgets itself when it goes. Removed listeners hear nothing.
TEST(StoryRoot, TheEditedSelectionTellsTheCaretAndSelectionListeners)
{
    CFactory factory;
    CRoot root(&factory, CUnit());
    CLaidOut t(L"abc def");
    root.Append(t.story);
    std::vector<CString> heard;
    CEventRouter& router = root.GetEventRouter();
    const int caret = router.AddShowCaretListener([&](const CLayPos& pos) {
        // A position without a layout means that there is no caret to show.
        heard.push_back(pos.layout == nullptr ? CString(L"no caret") : CString(L"caret ") + CString(std::to_wstring(pos.glyph).c_str()));
    });
    const int selected = router.AddSelectionListener([&](const CSelection& s) {
        heard.push_back(CString(L"selection ") + CString(std::to_wstring(s.GetFirst()).c_str()) + L"-" +
                        CString(std::to_wstring(s.GetLast()).c_str()));
    });
    {
        CSelection other(t.story), edited(t.story);
        other.Select(1, 2);
        // The root has no current selection yet, so moving one tells nobody.
        EXPECT_TRUE(heard.empty());
        root.SetCurrentLayout(t.layout);
        root.SetCurrentSelection(&edited);
        edited.Select(2, 4);
        QCCmdStack stack;
        ASSERT_TRUE(stack.AddDo(new CCmdInsertGlyphs(L"XY"), &edited));
        // The first two come from setting the layout and the selection, before anything is
        // selected. The move to 2-4 tells the caret and then the selection. The insertion replaces
        // two glyphs with two and leaves them selected, so it tells the same pair once more.
        const std::vector<CString> expected { L"caret 0", L"caret 0", L"caret 4", L"selection 2-4", L"caret 4",
                                              L"selection 2-4" };
        EXPECT_EQ(heard, expected);
        heard.clear();
    }
    EXPECT_EQ(root.GetCurrentSelection(), nullptr) << "a selection that went is not the edited one";
    // The selection tells the caret listeners as it goes, and the selection listeners hear
    // nothing.
    EXPECT_EQ(heard, std::vector<CString> { L"caret 0" });
    router.RemoveListener(caret);
    router.RemoveListener(selected);
    EXPECT_EQ(router.GetListenerCount(), 0);
    root.SetCurrentLayout(nullptr);
    // Still the one entry from before: setting the layout after the listeners are removed adds
    // nothing.
    EXPECT_EQ(heard.size(), 1u);
    root.Remove(t.story);
}

} // namespace

TEST(StoryRoot, AFullUpdateLooksAtEachLayoutOnce)
{
    // Every story stale, as after opening a document: the update composes
    // each once and looks at no layout twice.
    CRoot root(nullptr, CUnit());
    std::vector<std::unique_ptr<CLaidOut>> texts;
    for (int i = 0; i < 600; ++i) {
        texts.push_back(std::make_unique<CLaidOut>(L"a few words", 0, CRect(0, 0, 100000, 100000)));
        root.Append(texts.back()->story);
        // The constructor composed the first text, so the new text is what makes the layout stale.
        texts.back()->story->SetText(L"other words");
    }
    // The count runs on over the root's life, so only the difference says what this update did.
    const size_t before = root.GetLayoutsLookedAt();
    root.FullUpdate(true);
    EXPECT_EQ(root.GetLayoutsLookedAt() - before, texts.size());
    for (const auto& text : texts)
        EXPECT_TRUE(text->layout->IsCurrent());
    // False means that no stale layout was left to work on.
    EXPECT_FALSE(root.PartialUpdate());
}

// New stories start with one shared pair of sets; a change to one story's
// glyphs or paragraph makes new sets and leaves every other story as it was.
TEST(StoryAtts, NewStoriesShareTheirFirstSetsAndAChangeReachesOnlyItsOwnStory)
{
    const Kernel::CPtr<CStory> first(new CStory), second(new CStory);
    first->SetText(L"first");
    second->SetText(L"second");
    // Compares addresses: the two stories use the same set, not two equal ones.
    EXPECT_EQ(&first->GetDefaultGlyphAtts(), &second->GetDefaultGlyphAtts());
    EXPECT_EQ(&first->GetParaAtts(0), &second->GetParaAtts(0));
    const int size = second->GetGlyphAtts(0).GetInt(GlyphIntSize);
    CGlyphAttsDelta bigger;
    bigger.SetInt(GlyphIntSize, size * 2);
    // Must not write into the shared set: the second story still points to it.
    first->ApplyGlyphDelta(0, 5, bigger);
    EXPECT_EQ(first->GetGlyphAtts(0).GetInt(GlyphIntSize), size * 2);
    EXPECT_EQ(second->GetGlyphAtts(0).GetInt(GlyphIntSize), size);
    // A story made after the change still gets the old size, so the shared first set itself was
    // not touched.
    EXPECT_EQ(CStory().GetDefaultGlyphAtts().GetInt(GlyphIntSize), size);
    // The stored bytes do not depend on the sharing.
    const Kernel::CPtr<CStory> own(new CStory);
    // Gives this story a set of its own with the same values, so the two stories differ in nothing
    // but the sharing.
    own->SetDefaultGlyphAtts(new CGlyphAtts(second->GetDefaultGlyphAtts()));
    own->SetText(L"second");
    EXPECT_EQ(StoreArchive([&](CArchive& ar) { second->Serialize(ar); }),
              StoreArchive([&](CArchive& ar) { own->Serialize(ar); }));
}
