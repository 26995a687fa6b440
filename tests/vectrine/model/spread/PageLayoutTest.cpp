/*
 * Checks that pages can be inserted, removed, relaid, copied and reset while what lies on them
 * travels along. MakeDoc builds a document from a model and marks its pages. A test then changes
 * the document and looks at it in two ways: Describe turns the contents into one line of text, and
 * ExpectModelLayout compares page rectangles and margins with the model's. CPageTransfer records
 * carry pages out of the document and back, so a removal can be undone and compared with the text
 * taken before it.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/PageTransfer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ObjectsTest;

namespace {

// Pages of 1000 x 2000 units; everything a test puts on a page sits at these
// offsets from the page's top-left corner, so a page's contents can be read
// back wherever the page went.
constexpr int kWidth = 1000, kHeight = 2000;
// This is the object's centre, not its corner: Mark builds the rectangle 50 units to either side
// of it and Describe compares the centre of the bounds. On a page at the origin the object spans
// 350 to 450 across and 850 to 950 down.
const CPoint kObjectOffset(400, 900);
const CPoint kHintOffset(100, 100);
constexpr int kGuideOffset = 200;

// Cuts each character down to one byte, which is enough for the ASCII letters and digits the tests
// use as names; a character beyond that range would lose its upper bits.
std::string Narrow(const CString& text)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

// Mark and Describe are two halves of one agreement: both work from the offsets above, so a change
// to where Mark puts something must be made in Describe as well, or its text gains a "!" after the
// name.
class PageLayoutTest : public CoreTest
{
protected:
    // The four margins differ from one another, so sides that get swapped show up in
    // ExpectModelLayout. The sheet size can be replaced by tests that change the page format.
    static CVnDocModel Model(bool facing, bool leftStart, CSize sheet = CSize(kWidth, kHeight))
    {
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(sheet);
        model.SetMargins(CRect(10, 20, 30, 40));
        model.SetIsOptionalFacingPages(facing);
        model.SetIsLeftStart(leftStart);
        return model;
    }

    // A drawing of that many pages; each page holds an object, a hint and a
    // vertical guide named by its page id.
    std::unique_ptr<CVectrineDoc> MakeDoc(bool facing, bool leftStart, int pages)
    {
        auto doc = std::make_unique<CVectrineDoc>();
        doc->SetDocModel(Model(facing, leftStart));
        // Page 0 is there once the model is set, so a drawing of 4 pages needs 3 more, inserted at
        // id 1, which is just past the end.
        if (pages > 1) {
            EXPECT_TRUE(doc->InsertPages(1, pages - 1));
        }
        // Marking waits until the pages are all in place, so that the number in a name is the
        // page's id at the start of the test. After a change the name tells where the page came
        // from, not its present id.
        for (int id = 0; id < pages; ++id)
            Mark(*doc, id, std::to_wstring(id).c_str());
        return doc;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. A failed
    // assertion ends this call but not MakeDoc, which goes on to the next page.
    static void Mark(CVectrineDoc& doc, int pageId, const wchar_t* name)
    {
        CSpread* spread = SpreadOf(doc, pageId);
        CPage* page = PageOf(doc, pageId);
        ASSERT_TRUE(spread && page);
        // Positions are in spread coordinates, so the page's corner is added. A page that starts
        // at x 1000 gets its object's centre at (1400, 900).
        const CPoint at = page->GetRect().TopLeft() + kObjectOffset;
        Kernel::CPtr<CPolyCurveDo> object = MakeRect(CRect(at.x - 50, at.y - 50, at.x + 50, at.y + 50));
        object->SetName(CString(L"P") + name);
        spread->AddObject(object.Get());
        auto* hint = new CPageHint;
        hint->SetPoint(page->GetRect().left + kHintOffset.x, page->GetRect().top + kHintOffset.y);
        hint->SetText(CString(L"h") + name);
        spread->GetPageHints().Add(hint);
        // The guide is stored in the page itself, while the object and the hint go to the spread
        // and are matched to a page by where they lie. The three marks therefore test different
        // ways of following a page.
        page->GetVerticalGuides().Add(page->GetRect().left + kGuideOffset);
    }

    // The model turns the page id into a spread id and the document is then asked for that spread.
    // The two can disagree while a transfer holds pages, so the spread found need not hold the
    // page.
    static CSpread* SpreadOf(const CVectrineDoc& doc, int pageId)
    {
        return doc.GetSpread(doc.GetDocModel().GetSpreadIdForPageId(pageId));
    }
    static CPage* PageOf(const CVectrineDoc& doc, int pageId)
    {
        CSpread* spread = SpreadOf(doc, pageId);
        // The index in the spread is the distance from the spread's first page. With a single
        // first page and pairs after it, page 2 is in spread 1, whose first page is 1, so its
        // index is 1.
        const int index = pageId - doc.GetDocModel().GetFirstPageIdForSpreadId(
                                       doc.GetDocModel().GetSpreadIdForPageId(pageId));
        // Null stands for a page that the document does not hold at that place; callers assert on
        // the result before using it.
        return spread && index >= 0 && index < spread->GetPageCount() ? spread->GetPage(index) : nullptr;
    }

    // What lies on each page, page by page, spreads separated by "|": the
    // names of objects and hints and "g" for each guide, followed by "!" when
    // one is not where it was on its page.
    static std::string Describe(const CVectrineDoc& doc)
    {
        // The order inside a page is fixed: objects from bottom to top, then hints, then guides.
        // An empty page gives "[]". The expected strings in the tests rely on this order, for
        // example "[P2 P0 h2 h0 g g]" after a copy.
        std::ostringstream out;
        for (int s = 0; s < doc.GetSpreadCount(); ++s) {
            CSpread* spread = doc.GetSpread(s);
            out << (s ? " |" : "|");
            for (int p = 0; p < spread->GetPageCount(); ++p) {
                const CRect rect = spread->GetPageRect(p);
                out << " [";
                std::string items;
                // A blank goes before each item but the first, and "!" follows the name when the
                // item is away from its offset.
                auto add = [&](const CString& name, bool placed) {
                    items += (items.empty() ? "" : " ") + Narrow(name) + (placed ? "" : "!");
                };
                // Of the ordinary layers just the bottom one is read, together with the web layer.
                // An object on a further layer such as "Ink" does not appear in the text, so tests
                // that use one check it separately.
                for (CLayer* layer : { spread->GetLayer(0), static_cast<CLayer*>(spread->GetWebLayer()) })
                    for (int i = 0; layer && i < layer->GetCount(); ++i)
                        if (spread->IsObjectOnPage(p, layer->GetItem(i)))
                            add(layer->GetItem(i)->GetName(),
                                layer->GetItem(i)->GetBoundsRect(0).CenterPoint() == rect.TopLeft() + kObjectOffset);
                for (int i = 0; i < spread->GetPageHints().GetCount(); ++i) {
                    CPageHint* hint = spread->GetPageHints().GetAt(i);
                    if (spread->IsHintOnPage(p, hint))
                        add(hint->GetText(), hint->GetPoint() == rect.TopLeft() + kHintOffset);
                }
                const CGuides& guides = spread->GetPage(p)->GetVerticalGuides();
                // Guides have no names, so a page with two of them at the right offset reads "g
                // g".
                for (int i = 0; i < guides.GetSize(); ++i)
                    add(L"g", guides.GetAt(i) == rect.left + kGuideOffset);
                out << items << "]";
            }
        }
        return out.str();
    }

    // Every page where the model puts it, with the model's margins.
    static void ExpectModelLayout(const CVectrineDoc& doc)
    {
        const CVnDocModel& model = doc.GetDocModel();
        // The counts are asserted first, because the loop below looks pages up by the model's ids
        // and would compare the wrong pages if the two differed.
        ASSERT_EQ(doc.GetSpreadCount(), model.GetSpreadCount());
        ASSERT_EQ(doc.GetPageCount(), model.GetPageCount());
        for (int id = 0; id < doc.GetPageCount(); ++id) {
            CPage* page = PageOf(doc, id);
            ASSERT_TRUE(page) << "page " << id;
            EXPECT_EQ(page->GetRect(), model.GetPageRect(id)) << "page " << id;
            EXPECT_EQ(page->GetMargins(), model.GetMargins(id)) << "page " << id;
        }
    }
};

// Runs each change on a fresh four-page drawing, so the cases do not depend on one another. The
// expected text proves two things at once: which page ended up where, and, by the missing "!",
// that its contents kept their offsets there.
TEST_F(PageLayoutTest, InsertedAndRemovedPagesMoveTheirContentsGuidesAndHints)
{
    // Facing pages from a single first page: spreads of 1, 2, 2 ... pages.
    struct Case {
        const char* name;
        bool insert;
        int pageId, count;
        const char* expected;
    };
    // Take "insert in a spread": two pages go in before page 2, so the sequence becomes P0, P1,
    // new, new, P2, P3. Cut into spreads of 1, 2, 2 and 1 pages, this gives P1 with a blank page,
    // a blank page with P2, and P3 alone.
    const Case cases[] = {
        { "insert before the first", true, 0, 1, "| [] | [P0 h0 g] [P1 h1 g] | [P2 h2 g] [P3 h3 g]" },
        { "insert in a spread", true, 2, 2, "| [P0 h0 g] | [P1 h1 g] [] | [] [P2 h2 g] | [P3 h3 g]" },
        { "insert past the end", true, 4, 1, "| [P0 h0 g] | [P1 h1 g] [P2 h2 g] | [P3 h3 g] []" },
        { "remove the first", false, 0, 1, "| [P1 h1 g] | [P2 h2 g] [P3 h3 g]" },
        { "remove a whole spread", false, 1, 2, "| [P0 h0 g] | [P3 h3 g]" },
        { "remove across spreads", false, 2, 2, "| [P0 h0 g] | [P1 h1 g]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVectrineDoc> doc = MakeDoc(true, false, 4);
        const std::string before = Describe(*doc);
        ASSERT_EQ(before, "| [P0 h0 g] | [P1 h1 g] [P2 h2 g] | [P3 h3 g]");
        // Receives the pages in the removing cases and stays empty in the inserting ones.
        CPageTransfer removed;
        if (c.insert)
            ASSERT_TRUE(doc->InsertPages(c.pageId, c.count));
        else
            ASSERT_TRUE(doc->RemovePages(removed, c.pageId, c.count));
        EXPECT_EQ(Describe(*doc), c.expected);
        ExpectModelLayout(*doc);
        if (!c.insert) {
            // Putting the removed pages back restores the drawing.
            EXPECT_EQ(removed.GetSavedPageCount(), c.count);
            // Adding the pages back uses the record up, which the IsEmpty check after it confirms.
            ASSERT_TRUE(doc->AddPages(removed));
            EXPECT_EQ(Describe(*doc), before);
            EXPECT_TRUE(removed.IsEmpty());
            ExpectModelLayout(*doc);
        }
    }
}

// Compares spreads by pointer, not by content: pages that come back must return in the same
// CSpread objects, so that pointers taken before the removal are valid again.
TEST_F(PageLayoutTest, RemovedSpreadsReturnAndNewOnesAreMadeOnlyWhenNeeded)
{
    // Pages start on the left: three spreads of two pages.
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(true, true, 6);
    const std::vector<CSpread*> spreads = { doc->GetSpread(0), doc->GetSpread(1), doc->GetSpread(2) };
    CPageTransfer removed;
    // RemovePages closes the gap, so P0 and P5 from different spreads now share one. The removed
    // pages 1 to 4 come from all three spreads, and the record counts three kept spreads.
    ASSERT_TRUE(doc->RemovePages(removed, 1, 4));
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P5 h5 g]");
    EXPECT_EQ(removed.GetKeptSpreadCount(), 3);
    ASSERT_TRUE(doc->AddPages(removed));
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 h1 g] | [P2 h2 g] [P3 h3 g] | [P4 h4 g] [P5 h5 g]");
    ASSERT_EQ(doc->GetSpreadCount(), 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(doc->GetSpread(s), spreads[s]) << "spread " << s;

    // Taking a whole spread's pages takes the spread out of the document.
    CPageTransfer transfer;
    // TakePages used directly lifts pages out without laying the rest out again, unlike
    // RemovePages above: the following spreads keep their pages and move up by one index.
    ASSERT_TRUE(transfer.TakePages(*doc, 2, 2));
    EXPECT_EQ(doc->GetSpreadCount(), 2);
    EXPECT_EQ(doc->GetSpreadIndex(spreads[1]), -1);
    // The spread must come back between its old neighbours at index 1, not at the end.
    ASSERT_TRUE(transfer.PutBackAll(*doc));
    EXPECT_EQ(doc->GetSpread(1), spreads[1]);
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 h1 g] | [P2 h2 g] [P3 h3 g] | [P4 h4 g] [P5 h5 g]");

    // Some of a spread's pages: the spread stays and gets them back in order.
    CPageTransfer part;
    // Page 2 is the first of its spread, so P3 is left alone there and P4 does not move up to fill
    // the place. Putting P2 back must set it before P3.
    ASSERT_TRUE(part.TakePages(*doc, 2, 1));
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 h1 g] | [P3 h3 g] | [P4 h4 g] [P5 h5 g]");
    ASSERT_TRUE(part.PutBackAll(*doc));
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 h1 g] | [P2 h2 g] [P3 h3 g] | [P4 h4 g] [P5 h5 g]");
    EXPECT_EQ(doc->GetSpreadCount(), 3);
}

// Changes the layout by SetDocModel alone, which moves the pages and their contents without a
// further call.
TEST_F(PageLayoutTest, FacingPagesRelayoutMovesContentsAndRecreatesMissingLayers)
{
    struct Case {
        bool facing, leftStart;
        const char* expected;
    };
    const Case cases[] = {
        { false, false, "| [P0 h0 g] | [P1 h1 g] | [P2 h2 g]" },
        { true, false, "| [P0 h0 g] | [P1 h1 g] [P2 h2 g]" },
        { true, true, "| [P0 h0 g] [P1 h1 g] | [P2 h2 g]" },
    };
    // Nine pairs are run, three of them from a layout to itself, where the relayout must change
    // nothing.
    for (const Case& from : cases) {
        for (const Case& to : cases) {
            SCOPED_TRACE(std::string(from.expected) + " -> " + to.expected);
            std::unique_ptr<CVectrineDoc> doc = MakeDoc(from.facing, from.leftStart, 3);
            EXPECT_EQ(Describe(*doc), from.expected);
            doc->SetDocModel(Model(to.facing, to.leftStart));
            EXPECT_EQ(Describe(*doc), to.expected);
            ExpectModelLayout(*doc);
        }
    }

    // Page 1 moves from its own spread, where it lies on the layer "Ink", onto
    // the first spread, which has no such layer: the layer is made again
    // there with its settings and becomes current.
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(false, false, 2);
    CSpread* second = doc->GetSpread(1);
    // Held here too: the spread it is in goes away with the relayout.
    Kernel::CPtr<CLayer> ink(new CLayer(L"Ink"));
    // Flags are numbered by bit, so the printable one is cleared through a shift. This, the
    // duration and the frame style give the later comparison settings that a layer made by name
    // alone might lack.
    ink->SetFlags(ink->GetFlags() & ~(1 << CLayer::FlagPrintable));
    ink->SetFrameDuration(250);
    ink->SetFrameStyle(CLayer::FrameOverlay);
    second->AddLayer(ink.Get());
    Kernel::CPtr<CPolyCurveDo> inked = MakeRect(CRect(300, 300, 500, 500));
    inked->SetName(L"inked");
    second->AddObject(inked.Get(), ink.Get());
    doc->SetDocModel(Model(true, true));
    ASSERT_EQ(doc->GetSpreadCount(), 1);
    CSpread* first = doc->GetSpread(0);
    CLayer* made = first->FindLayerByName(L"Ink");
    ASSERT_TRUE(made);
    // The layer is a new object, but the object on it is the one that was there before, moved and
    // not copied. Its x range 300 to 500 becomes 1300 to 1500, since page 1 now starts at 1000.
    EXPECT_NE(made, ink.Get());
    EXPECT_EQ(first->GetCurrentLayer(), made);
    EXPECT_EQ(made->GetFlags(), ink->GetFlags());
    EXPECT_EQ(made->GetFrameDuration(), 250);
    EXPECT_EQ(made->GetFrameStyle(), CLayer::FrameOverlay);
    ASSERT_EQ(made->GetCount(), 1);
    EXPECT_EQ(made->GetItem(0), inked.Get());
    EXPECT_EQ(inked->GetBoundsRect(0), CRect(1300, 300, 1500, 500));
}

TEST_F(PageLayoutTest, GuidesOutsideTheNewPageAreDropped)
{
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(false, false, 2);
    // The new page is 500 wide, so 499 is the last offset that stays and 500, the right edge
    // itself, is already outside.
    const struct {
        int offset;
        bool kept;
    } guides[] = { { 0, true }, { 450, true }, { 499, true }, { 500, false }, { 900, false } };
    for (int id = 0; id < 2; ++id) {
        CGuides& vertical = PageOf(*doc, id)->GetVerticalGuides();
        // Clears the guide that MakeDoc placed, so that the lists compared at the end hold these
        // offsets alone. Both pages start at x 0 in their own spreads here, so the offsets serve
        // as coordinates.
        vertical.RemoveAll();
        for (const auto& g : guides)
            vertical.Add(g.offset);
    }
    // Pages lie side by side when they face, so the second moves right.
    CVnDocModel narrow = Model(true, true, CSize(500, kHeight));
    doc->SetDocModel(narrow);
    for (int id = 0; id < 2; ++id) {
        SCOPED_TRACE(id);
        const CGuides& vertical = PageOf(*doc, id)->GetVerticalGuides();
        std::vector<LONG> expected;
        // Page 1 now starts at x 500, so its guide at 450 is expected at 950. The comparison also
        // covers the order of the guides.
        for (const auto& g : guides)
            if (g.kept)
                expected.push_back(g.offset + 500 * id);
        std::vector<LONG> actual;
        for (int i = 0; i < vertical.GetSize(); ++i)
            actual.push_back(vertical.GetAt(i));
        EXPECT_EQ(actual, expected);
    }
}

// The target page comes before the source in the call: the first copy puts page 0's contents on
// page 2. P1 and its hint share the spread with the source but must not be taken along.
TEST_F(PageLayoutTest, CopyingAPageCopiesOnlyItsContentsMoved)
{
    // Pages 0 and 1 share the first spread; page 2 is on the second.
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(true, true, 3);
    CSpread* first = doc->GetSpread(0);
    auto* ink = new CLayer(L"Ink");
    first->AddLayer(ink);
    Kernel::CPtr<CPolyCurveDo> inked = MakeRect(CRect(100, 1000, 300, 1200));
    inked->SetName(L"inked");
    first->AddObject(inked.Get(), ink);

    ASSERT_TRUE(CopyPageContents(*doc, 2, 0));
    CSpread* second = doc->GetSpread(1);
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 h1 g] | [P2 P0 h2 h0 g g]");
    // The second spread had no "Ink" layer, so one is made for the copy. Both pages start at the
    // left edge of their spreads, so the copy has the same bounds as the original.
    CLayer* made = second->FindLayerByName(L"Ink");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->GetCount(), 1);
    EXPECT_NE(made->GetItem(0), inked.Get());
    EXPECT_EQ(made->GetItem(0)->GetBoundsRect(0), CRect(100, 1000, 300, 1200));
    // The source is untouched.
    EXPECT_EQ(ink->GetCount(), 1);
    EXPECT_EQ(ink->GetItem(0)->GetBoundsRect(0), CRect(100, 1000, 300, 1200));

    // Onto a page of the same spread: the copies move sideways.
    ASSERT_TRUE(CopyPageContents(*doc, 1, 0));
    EXPECT_EQ(Describe(*doc), "| [P0 h0 g] [P1 P0 h1 h0 g g] | [P2 P0 h2 h0 g g]");
    // Source and target share the spread, and so its "Ink" layer: the copy joins the original
    // there, above it. Page 1 starts at 1000, which turns 100 to 300 into 1100 to 1300.
    ASSERT_EQ(ink->GetCount(), 2);
    EXPECT_EQ(ink->GetItem(1)->GetBoundsRect(0), CRect(1100, 1000, 1300, 1200));
}

// Runs the refused calls one after another on the same document, which works because each must
// leave it exactly as it was.
TEST_F(PageLayoutTest, IdsThatNameNoPageOrSpreadAreRefused)
{
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(true, false, 4);
    const std::string before = Describe(*doc);
    CPageTransfer holding;
    // Page 3 is held outside the document during the whole table. This fills the record for one
    // case and makes the page unavailable for another, while the page count stays 4.
    ASSERT_TRUE(holding.TakePages(*doc, 3, 1));
    const std::string held = Describe(*doc);
    CPageTransfer empty;
    struct Case {
        const char* name;
        std::function<bool()> call;
    };
    // The limits lie next to accepted values: inserting at 4 appends to four pages, so 5 is the
    // first refused id, and removing two pages from 3 on reaches one beyond the last. Removing
    // four of four is refused because no page would remain.
    const Case cases[] = {
        { "insert before -1", [&] { return doc->InsertPages(-1, 1); } },
        { "insert past the end", [&] { return doc->InsertPages(5, 1); } },
        { "insert no pages", [&] { return doc->InsertPages(1, 0); } },
        { "remove page -1", [&] { CPageTransfer r; return doc->RemovePages(r, -1, 1); } },
        { "remove past the end", [&] { CPageTransfer r; return doc->RemovePages(r, 3, 2); } },
        { "remove every page", [&] { CPageTransfer r; return doc->RemovePages(r, 0, 4); } },
        { "remove into a full record", [&] { return doc->RemovePages(holding, 0, 1); } },
        { "relayout spread -1", [&] { return doc->RelayoutPages(-1); } },
        { "relayout past the spreads", [&] { return doc->RelayoutPages(4); } },
        { "take page 9", [&] { CPageTransfer t; return t.TakePages(*doc, 9, 1); } },
        { "take from spread 7", [&] { CPageTransfer t; return t.TakeSpreadsFrom(*doc, 0, 7); } },
        { "add an empty record", [&] { return doc->AddPages(empty); } },
        { "copy onto page 9", [&] { return CopyPageContents(*doc, 9, 0); } },
        { "copy from page -1", [&] { return CopyPageContents(*doc, 0, -1); } },
        { "copy a page onto itself", [&] { return CopyPageContents(*doc, 1, 1); } },
        // The model has page 3; the document holds it in the transfer.
        { "copy a page that is away", [&] { return CopyPageContents(*doc, 0, 3); } },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(Describe(*doc), held) << c.name;
        EXPECT_EQ(doc->GetPageCount(), 4) << c.name;
    }
    // The record was offered to RemovePages in one of the cases; that it still restores the
    // drawing shows the refusal left the record alone too.
    ASSERT_TRUE(holding.PutBackAll(*doc));
    EXPECT_EQ(Describe(*doc), before);
}

TEST_F(PageLayoutTest, AnEmptiedDocumentLaysOutItsMinimumOfPages)
{
    std::unique_ptr<CVectrineDoc> doc = MakeDoc(true, false, 3);
    // Empties the model as well as the document, so spread 0 does not exist when RelayoutPages(0)
    // is called. The call is still accepted and makes the one page that the facing layout starts
    // with.
    doc->DeleteContents();
    EXPECT_EQ(doc->GetSpreadCount(), 0);
    EXPECT_EQ(doc->GetDocModel().GetPageCount(), 0);
    ASSERT_TRUE(doc->RelayoutPages(0));
    EXPECT_EQ(Describe(*doc), "| []");
    ExpectModelLayout(*doc);
}

TEST_F(PageLayoutTest, ResettingGivesAnEmptyDocumentItsModelsFirstPages)
{
    // A fresh document, and one with pages, contents and another origin.
    std::vector<std::unique_ptr<CVectrineDoc>> docs;
    docs.push_back(std::make_unique<CVectrineDoc>());
    docs.push_back(MakeDoc(true, false, 3));
    // Sets the origin to something other than native, so that the check after the reset has a
    // change to detect.
    docs.back()->SetOrigin(CVectrineDoc::OriginImported);
    // The documents are used for both settings: in the second round they have been reset once
    // already and go from single to facing pages.
    for (const bool facing : { false, true })
        for (const auto& doc : docs) {
            doc->ResetDocument(Model(facing, false, CSize(3000, 4000)));
            EXPECT_EQ(doc->GetOrigin(), CVectrineDoc::OriginNative);
            ASSERT_EQ(doc->GetPageCount(), doc->GetDocModel().GetMinimumPageCount());
            EXPECT_GE(doc->GetPageCount(), 1);
            ExpectModelLayout(*doc);
            EXPECT_EQ(doc->GetSpread(0)->GetPageRect(0).Size(), CSize(3000, 4000));
            for (int i = 0; i < doc->GetSpreadCount(); ++i) {
                CSpread* spread = doc->GetSpread(i);
                ASSERT_EQ(spread->GetLayerCount(), 1) << "nothing of the old contents stays";
                EXPECT_EQ(spread->GetLayer(0)->GetCount(), 0);
                EXPECT_EQ(spread->GetPageHints().GetCount(), 0);
            }
        }
}

// The first rectangle passed to AdaptPaperLayer is the new page and the second the one it
// replaces, as the later call shows by passing the first call's new page second.
TEST_F(PageLayoutTest, PaperLayerBackdropsFollowThePage)
{
    Kernel::CPtr<CSpread> owner = new CSpread;
    CSpread& spread = *owner;
    auto* paper = new CLayer(L"Paper");
    spread.InsertLayer(0, paper);
    Kernel::CPtr<CGroupDo> backdrop = MakeGroup({ MakeRect(CRect(0, 0, 1000, 1000)).Get() }, CContainerDo::KindBackdrop);
    // The watermark measures 100 by 200. On a page of 2000 by 1000 the height limits it: five
    // times the size gives 500 by 1000, with (2000 - 500) / 2 = 750 left at either side. The
    // backdrop is stretched to the page instead, without keeping its proportions.
    Kernel::CPtr<CGroupDo> watermark =
        MakeGroup({ MakeRect(CRect(100, 100, 200, 300)).Get() }, CContainerDo::KindWatermark);
    Kernel::CPtr<CGroupDo> plain = MakeGroup({ MakeRect(CRect(10, 10, 20, 20)).Get() });
    Kernel::CPtr<CPolyCurveDo> loose = MakeRect(CRect(30, 30, 40, 40));
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced.
    for (CBaseDo* object : std::initializer_list<CBaseDo*> { backdrop.Get(), watermark.Get(), plain.Get(), loose.Get() })
        spread.AddObject(object, paper);

    spread.AdaptPaperLayer(CRect(0, 0, 2000, 1000), CRect(0, 0, 1000, 1000));
    EXPECT_EQ(backdrop->GetBoundsRect(0), CRect(0, 0, 2000, 1000));
    // Half as wide as tall, as large as fits, centred.
    EXPECT_EQ(watermark->GetBoundsRect(0), CRect(750, 0, 1250, 1000));
    // An ordinary group and a single curve keep their places although they lie on the paper layer;
    // the kind of the group decides.
    EXPECT_EQ(plain->GetBoundsRect(0), CRect(10, 10, 20, 20));
    EXPECT_EQ(loose->GetBoundsRect(0), CRect(30, 30, 40, 40));

    // Without a "Paper" layer nothing changes.
    paper->SetName(L"Backdrops");
    spread.AdaptPaperLayer(CRect(0, 0, 500, 500), CRect(0, 0, 2000, 1000));
    EXPECT_EQ(backdrop->GetBoundsRect(0), CRect(0, 0, 2000, 1000));
}

} // namespace
