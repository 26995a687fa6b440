// Explicit tab stops (left, centre, right and decimal, with leaders), the
// strike-out and client attribute slots of glyph sets, and the archive forms
// that carry them: sets that use none keep their older forms byte for byte,
// older forms read back have none, and damaged lists are refused.
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>
#include <Story/TabStops.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <numeric>

using namespace Story;
using TestSupport::ArchiveCause;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

namespace {

// Composes short tabbed texts and reads where the glyphs of the line land, then stores attribute
// sets as bytes and loads them back. CTabbedText builds a whole story in its constructor, so a
// layout test needs only the text, its stops and perhaps an even spacing before reading positions.
// The record tests work on the bytes: they check the form number in the first byte, relabel, alter
// or shorten a stored set, and compare the cause the load raises. In those checks -1 stands for a
// load that raised no archive exception.
struct CTabbedText
{
    Kernel::CPtr<CStory> story { new CStory };
    Kernel::CPtr<CLayout> layout { new CLayout };
    Kernel::CPtr<CColumn> column { new CColumn };

    CTabbedText(const wchar_t* text, const CTabStops& stops, int spacing = 0)
    {
        column->SetFlowBox(CRect(0, 0, 10000000, 10000000));
        layout->ClientAppend(column);
        story->Append(layout);
        story->SetText(text);
        Kernel::CPtr<CTabStopsDelta> tabs(new CTabStopsDelta);
        for (int i = 0; i < stops.GetCount(); ++i)
            tabs->SetStop(stops.Get(i));
        CParaAttsDelta delta;
        delta.SetTabStopsDelta(tabs);
        // Set even when it is 0, so the spacing composed with is the caller's and not whatever the
        // story started with.
        delta.SetInt(ParaIntTabSpacing, spacing);
        story->ApplyParaDelta(0, story->GetParagraphCount(), delta);
        // Has to come last: the positions the tests read come from this composition, which needs
        // the text, the stops and the spacing in place.
        layout->ComposeClient(true);
    }

    const CLine& Line() const { return column->GetLine(0); }
    double X(int k) const { return Line().x[static_cast<size_t>(k)]; }
    double Advance(int k) const { return Line().advance[static_cast<size_t>(k)]; }
    // Where glyphs k..last-1 end.
    double End(int last) const { return X(last - 1) + Advance(last - 1); }
};

// The list may come in any order, since Set keeps the stops sorted by place.
CTabStops Stops(std::initializer_list<CTabStop> list)
{
    CTabStops stops;
    for (const CTabStop& stop : list)
        stops.Set(stop);
    return stops;
}

} // namespace

TEST(TabStops, EachKindPlacesTheTextAfterTheTab)
{
    constexpr int stop = 200000;
    // "a<tab>12.50": the text after the tab is glyphs 2..6, its point glyph 4.
    const CTabbedText left(L"a\t12.50", Stops({ { stop, TabLeft } }));
    EXPECT_DOUBLE_EQ(left.X(2), stop);
    const CTabbedText right(L"a\t12.50", Stops({ { stop, TabRight } }));
    // End takes the index past the last glyph: End(7) is the right edge of glyph 6, the final 0.
    EXPECT_NEAR(right.End(7), stop, 1e-6);
    const CTabbedText centre(L"a\t12.50", Stops({ { stop, TabCentre } }));
    EXPECT_NEAR((centre.X(2) + centre.End(7)) / 2, stop, 1e-6);
    const CTabbedText decimal(L"a\t12.50", Stops({ { stop, TabDecimal } }));
    EXPECT_NEAR(decimal.X(4), stop, 1e-6) << "the point lies on the stop";
    // A decimal stop without a point in the text acts as a right stop.
    const CTabbedText whole(L"a\t1250", Stops({ { stop, TabDecimal } }));
    // Without the point the text is one glyph shorter, glyphs 2..5, so its end is End(6).
    EXPECT_NEAR(whole.End(6), stop, 1e-6);
}

TEST(TabStops, TextTooWideForItsStopStartsAtTheTabAndLaterTabsFallBackToTheSpacing)
{
    // A right stop nearer than the text is wide: the text starts at the tab.
    const CTabbedText tight(L"a\twide words", Stops({ { 20000, TabRight } }));
    // Glyph 1 is the tab itself. Lining the text's end up with 20000 would need a tab of negative
    // width, so it gets none.
    EXPECT_DOUBLE_EQ(tight.Advance(1), 0);
    // The second tab is past every stop: the even spacing takes it on.
    const CTabbedText spaced(L"a\tb\tc", Stops({ { 50000, TabLeft } }), 150000);
    EXPECT_DOUBLE_EQ(spaced.X(2), 50000);
    // The b starts at 50000 and ends short of 150000, so the first multiple of the spacing beyond
    // the pen is 150000 itself.
    EXPECT_DOUBLE_EQ(spaced.X(4), 150000);
    // A stop the pen stands on is passed.
    const CTabbedText two(L"\t\tx", Stops({ { 40000, TabLeft }, { 90000, TabLeft } }));
    // The first tab puts the pen exactly on 40000. If the second accepted a stop at the pen it
    // would have no width and x would land on 40000 too.
    EXPECT_DOUBLE_EQ(two.X(2), 90000);
}

TEST(TabStops, TheLineKeepsTheStopEachTabReached)
{
    const CTabStop dots { 120000, TabLeft, LeaderChars, L'.' };
    const CTabbedText text(L"a\tb\tc", Stops({ dots }), 300000);
    ASSERT_NE(text.Line().GetTabStop(1), nullptr);
    // Compares the whole stop, so the leader and its character must reach the line as well as the
    // place and kind.
    EXPECT_EQ(*text.Line().GetTabStop(1), dots);
    EXPECT_EQ(text.Line().GetTabStop(3), nullptr) << "a tab of the even spacing";
    EXPECT_EQ(text.Line().GetTabStop(0), nullptr);
}

TEST(TabStops, LeaderCharactersShareTheTabWidthExactly)
{
    // 1003 / 100 gives ten pieces with 3 units over. They are spread one to a piece: seven of 100
    // and three of 101 make 1003.
    const std::vector<int> ten = SplitLeader(1003, 100);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(std::accumulate(ten.begin(), ten.end(), 0), 1003);
    for (int piece : ten)
        EXPECT_TRUE(piece == 100 || piece == 101) << piece;
    EXPECT_TRUE(SplitLeader(1000, 0).empty()) << "a character without advance gives none";
    EXPECT_TRUE(SplitLeader(99, 100).empty());
    EXPECT_TRUE(SplitLeader(-5, 100).empty());
    // The same rule without whole units: three pieces fit in 10, and the 1 left over is shared
    // among them, so the sum is still 10.
    const std::vector<double> thirds = SplitLeader(10.0, 3.0);
    EXPECT_EQ(thirds.size(), 3u);
    EXPECT_DOUBLE_EQ(std::accumulate(thirds.begin(), thirds.end(), 0.0), 10.0);
}

TEST(TabStops, DeltasSetRemoveAndDeleteAll)
{
    CTabStops stops = Stops({ { 300, TabRight }, { 100, TabLeft } });
    ASSERT_EQ(stops.GetCount(), 2);
    EXPECT_EQ(stops.Get(0).pos, 100) << "kept in order";
    CTabStopsDelta change;
    change.RemoveStop(100);
    change.SetStop({ 200, TabCentre, LeaderLine, L'-' });
    change.SetStop({ 300, TabDecimal });
    // From 100 and 300 the delta drops 100, adds 200 and replaces 300, which leaves two stops
    // again, at 200 and 300.
    change.Apply(stops);
    ASSERT_EQ(stops.GetCount(), 2);
    EXPECT_EQ(stops.Get(0).kind, TabCentre);
    EXPECT_EQ(stops.Get(1).kind, TabDecimal) << "a stop at a held place replaces it";
    CTabStopsDelta clear;
    clear.DeleteAllStops();
    clear.Apply(stops);
    EXPECT_TRUE(stops.IsEmpty());

    // A range of paragraphs with the same stops carries them whole; mixed
    // stops are left alone.
    Kernel::CPtr<CParaAtts> a(new CParaAtts), b(new CParaAtts);
    a->SetTabStops(Stops({ { 500, TabRight } }));
    CParaAttsRange same(*a);
    // Adding an equal set must not make the range mixed, or the delta made from it would carry no
    // stops.
    same.Add(*a);
    Kernel::CPtr<CParaAttsDelta> carry(same.MakeDelta());
    Kernel::CPtr<CParaAtts> onto(carry->Apply(*b));
    EXPECT_EQ(onto->GetTabStops(), a->GetTabStops());
    // A set with a stop and a set with none already count as mixed.
    CParaAttsRange mixed(*a);
    mixed.Add(*b);
    EXPECT_TRUE(mixed.AreTabStopsMixed());
    Kernel::CPtr<CParaAttsDelta> leave(mixed.MakeDelta());
    EXPECT_EQ(leave->GetTabStopsDelta(), nullptr);
}

TEST(TabStopsRecord, StopsTravelOnlyInTheThirdFormAndOlderFormsReadWithout)
{
    CParaAtts plain;
    plain.SetInt(ParaIntTabSpacing, 36000);
    const TestSupport::Bytes second = StoreArchive(plain);
    EXPECT_EQ(second[0], 11) << "no stops: the form it had before";

    CParaAtts tabbed(plain);
    tabbed.SetTabStops(Stops({ { 72000, TabDecimal, LeaderChars, L'.' }, { 144000, TabRight, LeaderLine, L'.' } }));
    const TestSupport::Bytes third = StoreArchive(tabbed);
    EXPECT_EQ(third[0], 12);
    // Each stop takes 14 bytes: 4 each for place, kind and leader, and 2 for the character. Two
    // stops and the 4-byte count add 32.
    EXPECT_EQ(third.size(), second.size() + 4 + 2 * 14) << "a count, then place, kind, leader and its character";
    Kernel::CPtr<CParaAtts> back(new CParaAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(third, *back); }), -1);
    EXPECT_TRUE(*back == tabbed);
    EXPECT_EQ(StoreArchive(*back), third);

    // The same bytes labelled with the second form: the list is never read.
    TestSupport::Bytes older(third.begin(), third.begin() + static_cast<long>(second.size()));
    older[0] = 11;
    Kernel::CPtr<CParaAtts> old(new CParaAtts);
    // Stops are put in beforehand so that the load has something to clear; an empty set would pass
    // even if the older form left them untouched.
    old->SetTabStops(tabbed.GetTabStops());
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(older, *old); }), -1);
    EXPECT_TRUE(old->GetTabStops().IsEmpty());

    // A schema one above is refused.
    TestSupport::Bytes newer = third;
    newer[0] = 13;
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(newer, *old); }), CArchiveException::badSchema);
}

TEST(TabStopsRecord, DamagedListsAreRefused)
{
    CParaAtts tabbed;
    tabbed.SetTabStops(Stops({ { 100, TabLeft }, { 200, TabRight } }));
    const TestSupport::Bytes good = StoreArchive(tabbed);
    // The list is the tail of the archive, so its start is found by counting back the count and
    // two stops.
    const size_t list = good.size() - 4 - 2 * 14;
    struct Damage
    {
        const char* what;
        size_t at;
        BYTE value;
    };
    // One byte is enough for each damage because numbers are stored low byte first. The top byte
    // of the count turns 2 into 0x7f000002, and the low byte of the second place turns 200 into
    // 50, which is below the first stop's 100.
    const Damage damages[] = {
        { "a huge count", list + 3, 0x7f },
        { "an unknown kind", list + 4 + 4, 9 },
        { "an unknown leader", list + 4 + 8, 9 },
        { "stops out of order", list + 4 + 14, 50 },  // the second now at 50
        { "a stop at no place", list + 4, 0 },
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        TestSupport::Bytes bad = good;
        bad[d.at] = d.value;
        Kernel::CPtr<CParaAtts> read(new CParaAtts);
        EXPECT_NE(ArchiveCause([&] { LoadArchive(bad, *read); }), -1);
    }
    // Cuts from before the count up to 30 of the list's 32 bytes, so they fall inside the count
    // and inside both stops.
    for (size_t cut = list; cut < good.size(); cut += 5) {
        TestSupport::Bytes shorter(good.begin(), good.begin() + static_cast<long>(cut));
        Kernel::CPtr<CParaAtts> read(new CParaAtts);
        EXPECT_NE(ArchiveCause([&] { LoadArchive(shorter, *read); }), -1) << cut;
    }
}

TEST(GlyphRecord, StrikeOutAndClientAttributesTravelOnlyInTheThirdForm)
{
    CGlyphAtts plain;
    plain.SetInt(GlyphIntKerning, 1);
    const TestSupport::Bytes second = StoreArchive(plain);
    EXPECT_EQ(second[0], 11);

    CGlyphAtts struck(plain);
    struck.SetInt(GlyphIntStrikeOut, 1);
    const TestSupport::Bytes third = StoreArchive(struck);
    EXPECT_EQ(third[0], 12);
    // Strike-out has a place in the older layout already, so the third form adds only the 4-byte
    // mask of client slots.
    EXPECT_EQ(third.size(), second.size() + 4) << "the places as before, and an empty slot mask";
    Kernel::CPtr<CGlyphAtts> back(new CGlyphAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(third, *back); }), -1);
    EXPECT_TRUE(*back == struck);
    LOGFONTW font;
    back->GetLogFont(font);
    EXPECT_EQ(font.lfStrikeOut, 1);

    // The second form never had strike-out: its place reads as off.
    TestSupport::Bytes older(third.begin(), third.end() - 4);
    // Dropping the mask and relabelling leaves the 1 in the strike-out place. The load must ignore
    // that value yet still read the kerning.
    older[0] = 11;
    Kernel::CPtr<CGlyphAtts> old(new CGlyphAtts);
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(older, *old); }), -1);
    EXPECT_EQ(old->GetInt(GlyphIntStrikeOut), 0);
    EXPECT_EQ(old->GetInt(GlyphIntKerning), 1);

    // A client slot holds an attribute of its own kind only.
    CGlyphAtts slotted;
    Kernel::CPtr<CAtt> colour(new CColorAtt(RGB(1, 2, 3)));
    slotted.Set(GlyphAttColour, colour);
    EXPECT_EQ(slotted.Get(GlyphAttColour), nullptr) << "the colour slot is set as the colour";
    // Set takes the wrong kind without complaint; it is the load that checks the class and refuses
    // with badClass.
    slotted.Set(GlyphAttPen, colour);  // a colour where a pen goes
    const TestSupport::Bytes wrong = StoreArchive(slotted);
    Kernel::CPtr<CGlyphAtts> refused(new CGlyphAtts);
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(wrong, *refused); }), CArchiveException::badClass);
    TestSupport::Bytes newer = third;
    newer[0] = 13;
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(newer, *refused); }), CArchiveException::badSchema);
}

TEST(GlyphRecord, DeltasAndRangesCarryTheClientSlots)
{
    Kernel::CPtr<CAtt> pen(new CColorAtt(RGB(9, 9, 9)));
    CGlyphAtts base;
    CGlyphAttsDelta delta;
    delta.SetAtt(GlyphAttTransparency, pen);
    delta.SetAtt(GlyphAttColour, pen);  // not a client slot: ignored
    Kernel::CPtr<CGlyphAtts> changed(delta.Apply(base));
    // The slot holds the very object given to the delta, not a copy, which is why it must be
    // immutable by now.
    EXPECT_EQ(changed->Get(GlyphAttTransparency), pen.Get());
    EXPECT_TRUE(pen->IsImmutable());
    // The colour slot was ignored, so the transparency slot alone makes the two sets differ.
    EXPECT_FALSE(*changed == base);
    CGlyphAttsRange range(base);
    range.Add(*changed);
    EXPECT_TRUE(range.IsAttMixed(GlyphAttTransparency));
    EXPECT_FALSE(range.IsAttMixed(GlyphAttPen));
    // The range's archive keeps the mixed slots, in its second form only.
    const TestSupport::Bytes bytes = StoreArchive([&](CArchive& ar) { range.Serialize(ar); });
    EXPECT_EQ(bytes[0], 11);
    CGlyphAttsRange back;
    ASSERT_EQ(ArchiveCause([&] { LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); }); }), -1);
    EXPECT_TRUE(back == range);
    CGlyphAttsRange same(base);
    // A range of one set has no mixed slots and so keeps the older form, 10.
    EXPECT_EQ(StoreArchive([&](CArchive& ar) { same.Serialize(ar); })[0], 10);
}
