// The title source: units to pixels, where alignment and scrolling put the
// text's box, what copies of sets and columns share, tweens, the archive form
// with its older schemas, threads sharing one manager, and pictures of a
// title's runs.
#include "ClipReaders.h"

#include "effects/sources/TextParams.h"
#include "effects/sources/TextSourceOp.h"
#include "effects/text/TextFillAtt.h"
#include "effects/text/TextPenAtt.h"
#include "effects/text/TextTransAtt.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>
#include <TestSupport/ArchiveBytes.h>

#include <Q2DDblRect.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::Sources;
using namespace TestSupport;

namespace TitleTest {

// A column of the manager holding the text in its default attributes (24-point Arial, white).
Kernel::CPtr<CTextColumn> ColumnOf(CTextManager* manager, const wchar_t* text)
{
    // The column is tied to the manager it is made with, and copies of it keep that manager. No
    // layout is asked for here; sets and the renderer work from the story's text.
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    // Paragraphs are parted with \r\n in the text, and each such pair counts as one glyph when
    // ranges are given later: in "ab\r\ncd" the c is glyph 3.
    story->Insert(0, CString(text), story->GetDefaultGlyphAtts());
    return column;
}

// Gives glyphs first..last the fill, transparency and pen.
void Colour(Story::CStory& story, int first, int last, const CBrush& brush, const CPen& pen)
{
    // A delta names just the attributes to change, so the run keeps its font and size. The range
    // is half open: 0, 3 touches glyphs 0, 1 and 2.
    Story::CGlyphAttsDelta delta;
    Kernel::CPtr<Story::CColorAtt> att(new CTextFillAtt(brush, pen));
    att->MakeImmutable();
    delta.SetColorAtt(att);
    story.ApplyGlyphDelta(first, last, delta);
}

// The DIB format gives the frame its size, against which alignment points are taken as fractions.
// With the default 768 x 576 the point (0.5, 0.5) is pixel (384, 288), the numbers the tests below
// expect.
CTextParams Titled(CTextColumn* column, LONG width = 768, LONG height = 576)
{
    CTextParams set;
    set.SetDIBFormat(CDIBFormat(CSize(width, height)));
    set.SetColumn(column);
    return set;
}

// Where the set puts a point of the text's box.
Q2DDblPoint Placed(const CTextParams& set, double x, double y)
{
    // The point goes in as text units and comes out as frame pixels, so one call covers both the
    // unit scale and the placing. A failed transform is reported but doesn't end the test.
    Q2DLtPlanar transform;
    EXPECT_TRUE(set.GetFullTransform(transform, true));
    Q2DDblPoint p(x, y);
    transform.ApplyTo(p);
    return p;
}

// Takes the path a render takes: the set makes its own target, fills it in, and the operation then
// draws the wanted area into a frame it hands back. SetIntoTarget has to come before Execute,
// since it is what gives the operation the column and the placing.
Kernel::CPtr<CVideoFrame> DrawTitle(const CTextParams& set, const CRect& area)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CTextSourceOp*>(target.Get());
    EXPECT_TRUE(op);
    EXPECT_TRUE(set.SetIntoTarget(op));
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> frame;
    EXPECT_EQ(op->Execute(frame, &allocator, CDIBFormat(), area), CmdResult_Done);
    return frame;
}

} // namespace TitleTest

using namespace TitleTest;

TEST(TitleSource, TextUnitsToPixels)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    // 72000 units an inch makes a unit a thousandth of a point, so 24-point text is 24000 units
    // high.
    EXPECT_EQ(manager->GetDpi(), 72000);
    CTextParams set = Titled(ColumnOf(manager, L"Unit"));
    Q2DLtScale scale;
    ASSERT_TRUE(set.GetLogToDevScale(scale));
    // The frame counts 96 pixels an inch, so 750 units make a pixel and 24000 units come to 32
    // pixels.
    EXPECT_DOUBLE_EQ(scale.GetScaleX(), 96.0 / 72000);
    EXPECT_DOUBLE_EQ(scale.GetScaleY(), 96.0 / 72000);
    // Scaling the set multiplies the unit scale, each axis by its own factor: vertically 3 * 96 /
    // 72000 = 0.004 pixels a unit.
    set.Scale(2, 3);
    ASSERT_TRUE(set.GetLogToDevScale(scale));
    EXPECT_DOUBLE_EQ(scale.GetScaleY(), 3 * 96.0 / 72000);
}

TEST(TitleSource, AlignmentPlacesTheAnchorOnThePoint)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    CTextParams set = Titled(ColumnOf(manager, L"Centre"));
    // The box is in text units, not pixels; it has to go through Placed before it can be compared
    // with the frame.
    const CRect box = set.GetTextBBox();
    // An empty box would make the placing checks below mean little, so the test stops here.
    ASSERT_FALSE(box.IsRectEmpty());
    // Defaults: the box's centre on the frame's.
    Q2DDblPoint centre = Placed(set, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
    // Half of 768 and half of 576; the tolerance leaves room for rounding in the chained
    // transforms.
    EXPECT_NEAR(centre.x, 384, 1e-6);
    EXPECT_NEAR(centre.y, 288, 1e-6);
    // Left edge on the frame's left edge; an unknown alignment acts as the centre.
    CTextParams::CData data;
    // The alignment picks which edge of the box is the anchor and the point says where in the
    // frame it goes. Both are needed: left with x = 0 puts the left edge at 0 * 768 = 0.
    data.SetAlignH(CTextParams::AlignH_Left);
    data.SetAlignPoint(Q2DDblPoint(0, 0.5));
    // The settings live in a value of their own and the set holds a copy, so a change to data
    // counts only once SetData is called again.
    set.SetData(data);
    EXPECT_NEAR(Placed(set, box.left, box.top).x, 0, 1e-6);
    // 7 is none of the named alignments. The set must still give a usable transform, and the box's
    // middle lands on 384 as with the default.
    data.SetAlignH(7);
    data.SetAlignPoint(Q2DDblPoint(0.5, 0.5));
    set.SetData(data);
    EXPECT_NEAR(Placed(set, (box.left + box.right) / 2.0, 0).x, 384, 1e-6);
}

TEST(TitleSource, RollingTextEntersAtTheBottomAndLeavesAtTheTop)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    CTextParams set = Titled(ColumnOf(manager, L"Credits"));
    // Vertical alignment stays in the data while the text scrolls, but along the scrolling axis
    // the progress decides the place, as the three positions below show.
    CTextParams::CData data;
    data.SetScroll(CTextParams::Scroll_Up);
    data.SetAlignV(CTextParams::AlignV_Top);
    set.SetData(data);
    // A scrolling title looks different at each progress, so it has to ask for the progress and
    // must not let one result be kept for the whole clip.
    EXPECT_TRUE(set.IsUsingProgress());
    EXPECT_FALSE(set.IsResultCached());
    const CRect box = set.GetTextBBox();
    // At the start the box's top lies on the frame's bottom edge: the text is just out of sight.
    set.SetProgress(0);
    EXPECT_NEAR(Placed(set, box.left, box.top).y, 576, 1e-6);
    // At the end the box's bottom has reached the frame's top edge, so the way travelled is the
    // frame's height plus the box's.
    set.SetProgress(1);
    EXPECT_NEAR(Placed(set, box.left, box.bottom).y, 0, 1e-6);
    // Halfway the middles meet. With a box 32 pixels high the top runs from 576 to -32, is at 272
    // at p = 0.5, and the middle is then at 272 + 16 = 288.
    set.SetProgress(0.5);
    EXPECT_NEAR(Placed(set, box.left, (box.top + box.bottom) / 2.0).y, 288, 1e-6);
    // Crawling left: enters at the right edge.
    data.SetScroll(CTextParams::Scroll_Left);
    set.SetData(data);
    // The same rule turned sideways: at 0 the box's left edge lies on the frame's right edge, x =
    // 768.
    set.SetProgress(0);
    EXPECT_NEAR(Placed(set, box.left, box.top).x, 768, 1e-6);
}

TEST(TitleSource, WithoutAColumnThereIsNothingToDraw)
{
    // A set that was never given a column has to answer every question put to it here without
    // failing: an empty source rectangle, a target that can be made, and a refusal when asked to
    // fill it.
    CTextParams set;
    EXPECT_TRUE(set.GetSourceRect().IsRectEmpty());
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    // False tells the caller there is nothing to run, so the target must not be executed.
    EXPECT_FALSE(set.SetIntoTarget(target));
    // Nothing scrolls, so the result doesn't depend on progress, unlike the rolling title above.
    EXPECT_TRUE(set.IsResultCached());
}

TEST(TitleSource, CopiesOwnTheirColumnsAssignmentsShareThem)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    CTextParams set = Titled(ColumnOf(manager, L"Mine"));
    // The copy constructor clones the column under the same manager, so editing one set's text
    // can't alter the other's.
    CTextParams copy(set);
    ASSERT_TRUE(copy.GetColumn());
    EXPECT_NE(copy.GetColumn(), set.GetColumn());
    EXPECT_EQ(copy.GetColumn()->GetManager(), manager.Get());
    EXPECT_EQ(copy.GetColumn()->GetStory()->GetText(), CString(L"Mine"));
    // Text and settings are the same, yet the sets differ: equality goes by which column is held,
    // not by what it says. A plain copy is therefore unequal to its source.
    EXPECT_FALSE(copy == set);
    CTextParams assigned;
    // Assignment takes the very same column, so the two compare equal, and an edit made through
    // one shows in the other.
    assigned = set;
    EXPECT_EQ(assigned.GetColumn(), set.GetColumn());
    EXPECT_TRUE(assigned == set);

    CTextColumn* writable = set.GetColumn();
    // A column that is already writable comes back as it is, with no copy taken.
    EXPECT_EQ(CTextColumn::GetWritable(writable), writable);
    // Asking for a read-only column gives a separate one with a story of its own, so later edits
    // to the writable column can't reach what is being shown.
    Kernel::CPtr<const CTextColumn> shown(CTextColumn::GetReadOnly(writable));
    ASSERT_NE(shown.Get(), writable);
    EXPECT_TRUE(shown->IsReadOnly());
    EXPECT_EQ(shown->GetStory()->GetText(), CString(L"Mine"));
    EXPECT_NE(shown->GetStory(), writable->GetStory());
    // Already read-only, so no further copy is made; repeated requests are cheap.
    EXPECT_EQ(CTextColumn::GetReadOnly(shown.Get()), shown.Get());
    // Changing a shown column takes a copy of its own, writable again.
    Kernel::CPtr<CTextColumn> edited(CTextColumn::GetWritable(const_cast<CTextColumn*>(shown.Get())));
    // The const_cast above only satisfies the signature: the shown column is left alone and the
    // edit gets a new one, with the same manager.
    ASSERT_NE(edited.Get(), shown.Get());
    EXPECT_TRUE(edited->IsWritable());
    EXPECT_EQ(edited->GetManager(), manager.Get());
    // Both helpers pass null through, so callers need no check of their own for a set without a
    // column.
    EXPECT_EQ(CTextColumn::GetWritable(nullptr), nullptr);
    EXPECT_EQ(CTextColumn::GetReadOnly(nullptr), nullptr);

    // Both ends say "Mine", so whichever column the tween takes, its text must be that. The
    // tweened set is a new object owned by the caller.
    std::unique_ptr<CParams> early(set.TweenParams(0.999, &copy));
    EXPECT_EQ(static_cast<CTextParams*>(early.get())->GetColumn()->GetStory()->GetText(), CString(L"Mine"));
}

TEST(TitleSource, PointerOperatorsRoundTripAndEveryNameMakesIt)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    // Building from another set clones the column, so the one to colour is reached through title,
    // not through the column ColumnOf made.
    Kernel::CPtr<CSourceParams> set(new CTextParams(Titled(ColumnOf(manager, L"Stored\r\ntwice"))));
    auto* title = static_cast<CTextParams*>(set.Get());
    // Gives the first three letters a fill and a pen, so the archive has to carry an attribute as
    // well as text.
    Colour(*title->GetColumn()->GetStory(), 0, 3, CBrush(RGB(255, 0, 0)), CPen(200.0, RGB(0, 0, 255)));
    CTextParams::CData data;
    data.SetScroll(CTextParams::Scroll_Down);
    data.SetAlignPoint(Q2DDblPoint(0.25, 0.75));
    title->SetData(data);
    // The lambda looks at set when it is called, not now; once set is replaced further down, the
    // same lambda stores the loaded object.
    const auto write = [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        // The same pointer goes out twice within one session, so the loader can tell that both
        // mean one object.
        ar << static_cast<const CSourceParams*>(set.Get()) << static_cast<const CSourceParams*>(set.Get());
    };
    const Bytes stored = StoreArchive(write);
    Kernel::CPtr<CSourceParams> first, second;
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second;
    });
    ASSERT_TRUE(first);
    // One object, not two equal ones: sharing survives the trip. Reading needs a session around it
    // just as writing does.
    EXPECT_EQ(first.Get(), second.Get());
    auto* loaded = dynamic_cast<CTextParams*>(first.Get());
    ASSERT_TRUE(loaded && loaded->GetColumn());
    EXPECT_TRUE(loaded->GetData() == data);
    EXPECT_EQ(loaded->GetColumn()->GetStory()->GetText(), CString(L"Stored\r\ntwice"));
    // From here write stores what was loaded. The title pointer belongs to the set being replaced
    // and must not be used below.
    set = first;
    EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));

    // The class must be found both by its full name with the "class" prefix and by its bare name.
    for (const char* name : { "class QuarnAV::Sources::CTextParams", "CTextParams" }) {
        std::unique_ptr<CSourceParams> made(CreateObject<CSourceParams>(name));
        EXPECT_TRUE(dynamic_cast<CTextParams*>(made.get())) << name;
    }
    // Column and manager are made through the map for persistent objects, again under both
    // spellings.
    for (const char* name : { "class QuarnAV::CTextColumn", "CTextColumn", "class QuarnAV::CTextManager",
                              "CTextManager" }) {
        std::unique_ptr<CPersist> made(Dynamic::CFactoryMap::Instance().CreateObject(name));
        EXPECT_TRUE(made) << name;
    }
}

TEST(TitleAttributes, StoredLoadedAndStoredAgainToTheSameBytes)
{
    QuarnGDI::CFillLinear gradient;
    // 160000 by 20000 text units, about 213 by 27 pixels at 750 units a pixel. The negative top
    // puts it above the origin.
    const CRect box(0, -20000, 160000, 0);
    Kernel::CPtr<CTextFillAtt> shaded(new CTextFillAtt(gradient));
    shaded->SetFill(gradient, &box);
    Kernel::CPtr<CTextTransAtt> trans(new CTextTransAtt(gradient));
    trans->SetTransparency(QuarnGDI::CTransparencyFlat(90), &box);
    Kernel::CPtr<CTextPenAtt> pen(new CTextPenAtt(CPen(2.5, RGB(1, 2, 3))));
    // Raw pointers of two kinds: three are also held by the smart pointers above, the others have
    // no owner until the loop takes them.
    const std::vector<Story::CAtt*> atts = { shaded, new CTextFillAtt(RGB(9, 8, 7)), trans, new CTextTransAtt(BYTE(50)),
                                             pen, new CTextPenAtt };
    for (Story::CAtt* made : atts) {
        // Takes a reference for this round. The attributes made in the list go away with it, while
        // shaded, trans and pen live on for the checks after the loop.
        Kernel::CPtr<Story::CAtt> att(made);
        SCOPED_TRACE(att->GetRuntimeClass()->m_lpszClassName);
        const auto write = [&](CArchive& ar) { ar.WriteObject(att.Get()); };
        const Bytes stored = StoreArchive(write);
        Kernel::CPtr<Story::CAtt> back;
        LoadArchive(stored, [&](CArchive& ar) { back = static_cast<Story::CAtt*>(ar.ReadObject(Story::CAtt::GetThisClass())); });
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->IsEqual(*att));
        // Equal attributes must give equal hashes, or looking one up by hash would miss its twin.
        EXPECT_EQ(back->GetHash(), att->GetHash());
        EXPECT_EQ(back->GetGlyphAttType(), att->GetGlyphAttType());
        // The write lambda reads att, so the next store is of the loaded attribute. The old one
        // may be destroyed here, and made is not used again.
        att = back;
        EXPECT_EQ(Hex(StoreArchive(write)), Hex(stored));
        // Every cut short raises the archive exception.
        for (size_t cut = 1; cut < stored.size(); cut += 7)
            EXPECT_GE(ArchiveCause([&] {
                // ArchiveCause gives -1 when nothing is thrown, so 0 or more means an archive
                // exception. The lengths tried are 1, 8, 15 and so on; an object that did get read
                // would be deleted.
                LoadArchive(Bytes(stored.begin(), stored.begin() + long(cut)),
                            [&](CArchive& ar) { delete ar.ReadObject(Story::CAtt::GetThisClass()); });
            }), 0) << cut;
    }
    EXPECT_EQ(trans->GetGlyphAttType(), Story::GlyphAttTransparency);
    EXPECT_EQ(pen->GetGlyphAttType(), Story::GlyphAttPen);
    // The rectangle is part of the value.
    Kernel::CPtr<CTextTransAtt> moved(new CTextTransAtt(*trans));
    const CRect other(0, 0, 10, 10);
    // Same transparency of 90, another rectangle: hash and equality must both notice, or two
    // differently placed runs would be taken for one.
    moved->SetTransparency(QuarnGDI::CTransparencyFlat(90), &other);
    EXPECT_NE(moved->GetHash(), trans->GetHash());
    EXPECT_FALSE(moved->IsEqual(*trans));
    // Without a pen there is no rectangle to report; with a pen but no rectangle given, the
    // default control rectangle stands in.
    EXPECT_TRUE(CTextPenAtt().GetBBox().IsRectNull());
    EXPECT_EQ(pen->GetBBox(), QuarnGDI::CFill::GetDefaultControlRect());
}

TEST(TitleAttributes, AFillInTheDefaultRectangleKeepsTheFirstFormByteForByte)
{
    // The first form as it was written: schema 10, the colour part, the
    // brush and the pen in place.
    const CBrush brush(QuarnGDI::CFillSolid(RGB(200, 10, 10)), QuarnGDI::CTransparencyFlat(128));
    const CPen pen(300.0, RGB(0, 0, 255));
    // Builds the expected bytes from the parts' own Serialize calls and not through CTextFillAtt,
    // so a change in that class's writing can't change the expectation too.
    const auto firstForm = [&](const CBrush& b, const CPen& p) {
        return StoreArchive([&](CArchive& ar) {
            // The order is the format: schema, colour part, brush, pen. A reader takes them one
            // after another, so none can be moved.
            SerializeSchema(ar, 10);
            Story::CColorAtt().Serialize(ar);
            const_cast<CBrush&>(b).Serialize(ar);
            const_cast<CPen&>(p).Serialize(ar);
        });
    };
    struct Case {
        const char* what;
        CBrush brush;
        CPen pen;
    };
    const Case cases[] = {
        { "carrying a transparency and a pen", CBrush(brush), CPen(pen) },
        { "a plain colour", CBrush(RGB(255, 255, 255)), CPen() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes old = firstForm(c.brush, c.pen);
        Kernel::CPtr<CTextFillAtt> read(new CTextFillAtt);
        LoadArchive(old, *read);
        // Loading an old attribute and storing it again must not move it to the later form.
        EXPECT_EQ(Hex(StoreArchive(*read)), Hex(old));
        Kernel::CPtr<CTextFillAtt> made(new CTextFillAtt(c.brush, c.pen));
        EXPECT_TRUE(read->IsEqual(*made));
        // An attribute made in code with the same brush and pen gets the old form too; the form
        // depends on the value, not on where it came from.
        EXPECT_EQ(Hex(StoreArchive(*made)), Hex(old));
    }
    // What the factory makes for a colour is stored as it always was.
    EXPECT_EQ(Hex(StoreArchive(*Kernel::CPtr<CTextFillAtt>(new CTextFillAtt(RGB(255, 255, 255))))),
              Hex(firstForm(CBrush(RGB(255, 255, 255)), CPen())));
    // A fill in a rectangle of its own needs the later form; one above is refused.
    Kernel::CPtr<CTextFillAtt> moved(new CTextFillAtt(RGB(1, 2, 3)));
    const CRect box(0, 0, 500, 50);
    moved->SetFill(QuarnGDI::CFillSolid(RGB(1, 2, 3)), &box);
    Bytes later = StoreArchive(*moved);
    // The schema comes first with its low byte leading, so byte 0 shows the form and can be
    // changed to 12 to imitate a later one.
    EXPECT_EQ(later[0], 11);
    later[0] = 12;
    Kernel::CPtr<CTextFillAtt> refused(new CTextFillAtt);
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(later, *refused); }), CArchiveException::badSchema);
}

TEST(TitleSource, OlderSchemasKeepTheDefaultAlignmentAndNewerOnesAreRefused)
{
    // The qualified call stores the base class's part alone. Each hand-built archive below needs
    // those bytes between the schema and the title's own fields.
    const Bytes setPart = StoreArchive([](CArchive& ar) {
        CTextParams empty;
        empty.CSourceParams::Serialize(ar);
    });
    const Bytes scale = StoreArchive([](CArchive& ar) { Q2DLtScale(2, 2).Serialize(ar); });
    // The two older schemas differ in the transform they carry: 11 a planar one, 12 a plain scale.
    // Each has to be read in its own shape, or the column after it would be read from the wrong
    // place.
    const Bytes planar = StoreArchive([](CArchive& ar) { Q2DLtPlanar().Serialize(ar); });
    const Bytes noColumn = Bytes().Word(0x8000).Dword(0);
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // A cause of -1 means the bytes must load. The Dword(2) after the base part is the scroll; in
    // the truncated case only two of its four bytes are there, so the read runs off the end.
    const Case cases[] = {
        { "schema 12", Concat({ Bytes().Dword(12), setPart, Bytes().Dword(2), scale, noColumn }), -1 },
        { "schema 11", Concat({ Bytes().Dword(11), setPart, Bytes().Dword(2), planar, noColumn }), -1 },
        { "schema 14", Concat({ Bytes().Dword(14), setPart }), CArchiveException::badSchema },
        { "truncated", Concat({ Bytes().Dword(12), setPart, Bytes().Word(2) }), CArchiveException::endOfFile },
    };
    for (const Case& c : cases) {
        CTextParams set;
        EXPECT_EQ(ArchiveCause([&] { LoadArchive(c.bytes, [&](CArchive& ar) { set.Serialize(ar); }); }), c.cause)
            << c.what;
        // After a refused or broken load the set's values are not worth checking.
        if (c.cause != -1)
            continue;
        EXPECT_EQ(set.GetData().GetScroll(), 2) << c.what;
        // These schemas hold no alignment, so the set must keep what it was constructed with:
        // centred both ways on the frame's middle.
        EXPECT_EQ(set.GetData().GetAlignH(), 1) << c.what;
        EXPECT_EQ(set.GetData().GetAlignV(), 1) << c.what;
        EXPECT_TRUE(set.GetData().GetAlignPoint() == Q2DDblPoint(0.5, 0.5)) << c.what;
    }
}

TEST(TitleSource, ThreadsRenderCloneAndReleaseColumnsOfOneManager)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    // Held by the test itself until all threads are joined, so the column outlives each use of it.
    Kernel::CPtr<CTextColumn> shared = ColumnOf(manager, L"Shared\r\nby eight");
    std::atomic<int> drawn { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The counter t is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Each round clones the shared column while other threads may be cloning or
                // drawing it, and releases the clone at the end of the round.
                Kernel::CPtr<CTextColumn> mine(new CTextColumn(*shared));
                // Odd rounds draw the clone, even ones the shared column, so each thread does five
                // of either.
                CTextParams set = Titled(i % 2 ? mine.Get() : shared.Get(), 160, 90);
                auto frame = DrawTitle(set, CRect(0, 0, 160, 90));
                // Adds 1 only for a frame that has something drawn in it; the count is atomic as
                // eight threads add to it.
                drawn += frame && !frame->GetLogicalRect().IsRectEmpty();
                (void)t;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 8 threads times 10 rounds.
    EXPECT_EQ(drawn.load(), 80);
}

TEST(TitleSource, PicturesOfARollingTitle)
{
    // For people to look at: four paragraphs (left, centred, right, left
    // aligned); a run filled with a gradient, a half-transparent run, an
    // underlined word, a struck-out word, a run in red outlined in blue, and
    // a total after a dot-leader decimal tab; rolling up at p = 0, 0.5 and 1
    // over 320 x 180, then still.
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    Kernel::CPtr<CTextColumn> column =
        ColumnOf(manager, L"Gradient title\r\nhalf seen struck\r\noutlined end\r\nTotal\t12.50");
    Story::CStory& story = *column->GetStory();
    // The local smart pointer owns the new attribute during the call, so it is released afterwards
    // if nothing else keeps it. Colours go through their own setter, other types by number.
    const auto give = [&](int first, int last, int type, Story::CAtt* att) {
        Kernel::CPtr<Story::CAtt> held(att);
        Story::CGlyphAttsDelta delta;
        if (type == Story::GlyphAttColour)
            delta.SetColorAtt(static_cast<Story::CColorAtt*>(att));
        else
            delta.SetAtt(type, att);
        story.ApplyGlyphDelta(first, last, delta);
    };
    // The gradient laid out across the first word's box, in text units.
    QuarnGDI::CFillLinear gradient;
    // A gradient starts out laid over the default control rectangle; this moves it onto the word,
    // or its colours would not spread across the letters.
    gradient.Transform(QuarnGDI::CFill::GetDefaultControlRect(), CRect(0, -20000, 160000, 0));
    // Glyph places count a paragraph break as one: the paragraphs start at 0, 15, 32 and 45. So 0
    // to 8 is "Gradient", 15 to 19 "half", 32 to 40 "outlined".
    give(0, 8, Story::GlyphAttColour, new CTextFillAtt(gradient));
    give(15, 19, Story::GlyphAttColour, new CTextFillAtt(RGB(255, 255, 0)));
    give(15, 19, Story::GlyphAttTransparency, new CTextTransAtt(BYTE(128)));
    give(32, 40, Story::GlyphAttColour, new CTextFillAtt(RGB(220, 30, 30)));
    give(32, 40, Story::GlyphAttPen, new CTextPenAtt(CPen(1200.0, RGB(40, 60, 255))));
    Story::CGlyphAttsDelta underline;
    underline.SetInt(Story::GlyphIntUnderline, 1);
    // 20 to 24 is "seen"; 25 to 31, below, is "struck".
    story.ApplyGlyphDelta(20, 24, underline);
    Story::CGlyphAttsDelta strike;
    strike.SetInt(Story::GlyphIntStrikeOut, 1);
    story.ApplyGlyphDelta(25, 31, strike);
    for (int para = 0; para < 4; ++para) {
        Story::CParaAttsDelta align;
        // The remainder gives 0, 1, 2 and then 0 again, so the fourth paragraph is left aligned
        // like the first.
        align.SetInt(Story::ParaIntAlign, para % 3);
        if (para == 3) {
            Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
            // 200000 units are about 267 pixels, inside the 320-pixel frame. The decimal stop
            // lines up the point of 12.50 there, and dots fill the gap after "Total".
            tabs->SetStop({ 200000, Story::TabDecimal, Story::LeaderChars, L'.' });
            align.SetTabStopsDelta(tabs);
        }
        story.ApplyParaDelta(para, para + 1, align);
    }
    CTextParams set = Titled(column, 320, 180);
    CTextParams::CData data;
    data.SetScroll(CTextParams::Scroll_Up);
    set.SetData(data);
    // The two ends must leave next to nothing in the frame, one row at most for rounding, and the
    // middle must show text.
    for (const double p : { 0.0, 0.5, 1.0 }) {
        set.SetProgress(p);
        auto frame = DrawTitle(set, CRect(0, 0, 320, 180));
        ASSERT_TRUE(frame);
        if (p == 0.5) {
            EXPECT_FALSE(frame->GetLogicalRect().IsRectEmpty());
            ClipTest::WritePicture(*frame, "title_rolling_middle.png");
        } else {
            // Just outside the frame at either end.
            EXPECT_LE(frame->GetLogicalRect().Height(), 1) << p;
        }
    }
    data.SetScroll(CTextParams::Scroll_None);
    set.SetData(data);
    set.InvalidateBBox();
    auto frame = DrawTitle(set, CRect(0, 0, 320, 180));
    ClipTest::WritePicture(*frame, "title_static.png");
    // Stored and read again, the title draws the same.
    const Bytes stored = StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << static_cast<const CSourceParams*>(&set);
    });
    Kernel::CPtr<CSourceParams> back;
    LoadArchive(stored, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> back;
    });
    auto* title = dynamic_cast<CTextParams*>(back.Get());
    ASSERT_TRUE(title);
    // The loaded set is given the frame size again so that both drawings are placed in the same
    // 320 x 180 frame.
    title->SetDIBFormat(CDIBFormat(CSize(320, 180)));
    auto again = DrawTitle(*title, CRect(0, 0, 320, 180));
    ASSERT_TRUE(again && frame);
    // Compares the rectangles the two frames report as drawn; EqualRect wants an address, hence
    // the named copy.
    const CRect drawn = frame->GetLogicalRect();
    EXPECT_TRUE(again->GetLogicalRect().EqualRect(&drawn));
}
