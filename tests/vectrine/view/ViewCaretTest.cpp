// The view's text caret and the story events it hears: text drawn again
// invalidates its area on the current spread only, the caret follows the
// position it is shown at through the view's transforms, a selection change
// scrolls an off-screen caret into view, the caret shows only in the active
// view, a closed view hears nothing more, and the caret lives on the window
// only: never in the screen buffer, never left behind when it moves.
#include "ViewTestSupport.h"
#include "../model/objects/text/TextTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuiStory/Caret.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>
#include <afxpriv.h>
#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int kInch = 72000;

class CCaretView : public CVectrineView
{
public:
    CCaretView() = default;
};

class ViewCaretTest : public CoreTest
{
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    void SetUp() override
    {
        CoreTest::SetUp();
        // Ten by seven and a half inches a spread; two spreads.
        doc = ViewTest::MakeDoc(2, CSize(10 * kInch, 15 * kInch / 2));
        doc->m_bAutoDelete = FALSE;
        view = MakeView(frame);
        view->ZoomToSpread(0);
        text = TextTest::MakeArtText(doc->GetStoryRoot(), L"Hello caret");
        text->MoveOriginTo(2 * kInch, 3 * kInch);
        doc->GetSpread(0)->AddObject(text.Get());
        pFrame = text->GetTextAtt();
        ASSERT_NE(pFrame, nullptr);
        pFrame->Compose();
    }

    void TearDown() override
    {
        EndEditing();
        for (CFrameWnd* p : { frame2, frame })
            if (p != nullptr)
                p->DestroyWindow();
        frame = frame2 = nullptr;
        view = nullptr;
        text = nullptr;
        doc.reset();
        CoreTest::TearDown();
    }

    CCaretView* MakeView(CFrameWnd*& pOwner)
    {
        pOwner = new CFrameWnd;
        EXPECT_TRUE(pOwner->Create(nullptr, L"Caret", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        auto* pView = new CCaretView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        EXPECT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), pOwner,
                                  AFX_IDW_PANE_FIRST, &context));
        pView->SendMessage(WM_INITIALUPDATE);
        return pView;
    }

    Story::CRoot& Root() { return doc->GetStoryRoot(); }

    // The text is edited with the caret before glyph `at`.
    void StartEditing(int at)
    {
        selection.SetStory(pFrame->GetStory());
        Root().SetCurrentLayout(pFrame->GetLayout());
        Root().SetCurrentSelection(&selection);
        selection.Select(at, at);
    }
    void EndEditing()
    {
        if (doc == nullptr)
            return;
        Root().SetCurrentSelection(nullptr);
        Root().SetCurrentLayout(nullptr);
    }

    static void Activate(CFrameWnd* pOwner, CVectrineView* pView)
    {
        pOwner->SetActiveView(nullptr);
        pOwner->SetActiveView(pView);
    }

    // The caret line before a glyph as the view should show it: the line's
    // pen x from ascent to descent, through the frame and spread to window.
    CRect ExpectedCaret(int glyph)
    {
        const Story::CLine& line = pFrame->GetColumn(0)->GetLine(0);
        Q2DLtGeneral toWindow = pFrame->GetTransform();
        toWindow += view->GetSpreadToDeviceTransform(0);
        Q2DDblPoint top(line.x[static_cast<size_t>(glyph)], line.baseline - line.ascent);
        Q2DDblPoint bottom(line.x[static_cast<size_t>(glyph)], line.baseline + line.descent);
        toWindow.ApplyTo(top);
        toWindow.ApplyTo(bottom);
        return CRect(static_cast<int>(std::lround(std::min(top.x, bottom.x))), static_cast<int>(std::lround(std::min(top.y, bottom.y))),
                     static_cast<int>(std::lround(std::max(top.x, bottom.x))) + 1,
                     static_cast<int>(std::lround(std::max(top.y, bottom.y))) + 1);
    }

    void Paint()
    {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    QImage Window() const { return vn::user::CopyBacking(*vn::user::Find(view->GetSafeHwnd())); }
    std::vector<BYTE> Buffer() const
    {
        const QuarnGDI::CLtBitmap* pBitmap = view->GetScreen().GetBitmap();
        const BYTE* pBits = pBitmap->GetBits();
        const size_t row = static_cast<size_t>(std::abs(pBitmap->GetRowByteInc()));
        return std::vector<BYTE>(pBits, pBits + static_cast<size_t>(pBitmap->Height()) * row);
    }
    // The pixels where two pictures of the window differ, each checked to be
    // the inverse of the other.
    static CRect Differences(const QImage& a, const QImage& b, bool& allInverted)
    {
        CRect box(0, 0, 0, 0);
        allInverted = true;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y) & 0xFFFFFF, q = b.pixel(x, y) & 0xFFFFFF;
                if (p == q)
                    continue;
                allInverted = allInverted && (p ^ q) == 0xFFFFFF;
                box = box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                                                                            std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1));
            }
        return box;
    }

    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CFrameWnd* frame2 { nullptr };
    CCaretView* view { nullptr };
    Kernel::CPtr<CArtTextDo> text;
    CTextAtt* pFrame { nullptr };
    Story::CSelection selection;
};

// Text to draw again: the column's rectangle through the frame onto the
// spread, widened to a group holding the text; nothing for a text on a
// spread the view does not show.
TEST_F(ViewCaretTest, DrawEventInvalidatesTheMappedAreaOnTheCurrentSpreadOnly)
{
    QuarnGDI::CScreenRC& screen = view->GetScreen();
    Story::CColumn& column = *pFrame->GetColumn(0);
    const CRect part(0, -10000, 20000, 2000);
    const auto expectedOnWindow = [&](CRect spread) {
        CRect client;
        view->GetClientRect(&client);
        view->GetSpreadToDeviceTransform(0).ApplyToMaxRect(spread);
        spread.NormalizeRect();
        spread.IntersectRect(spread, client);
        return spread;
    };
    const auto invalidAfterDraw = [&] {
        screen.RemoveInvalidRegions();
        Root().GetEventRouter().SendDraw(column, part);
        return screen.HasInvalidRegions() ? screen.GetInvalidBounds() : CRect(0, 0, 0, 0);
    };
    const auto expectNear = [](const CRect& got, const CRect& want) {
        EXPECT_NEAR(got.left, want.left, 1);
        EXPECT_NEAR(got.top, want.top, 1);
        EXPECT_NEAR(got.right, want.right, 1);
        EXPECT_NEAR(got.bottom, want.bottom, 1);
    };

    CRect onSpread = part;
    pFrame->GetTransform().ApplyToMaxRect(onSpread);
    onSpread.NormalizeRect();
    expectNear(invalidAfterDraw(), expectedOnWindow(onSpread));

    // In a group with a rectangle far from it: the group is drawn again whole.
    auto distant = ObjectsTest::MakeRect(CRect(6 * kInch, 5 * kInch, 7 * kInch, 6 * kInch));
    doc->GetSpread(0)->GetCurrentLayer()->Remove(text.Get());
    auto group = ObjectsTest::MakeGroup({ text.Get(), distant.Get() });
    doc->GetSpread(0)->AddObject(group.Get());
    ASSERT_EQ(GetSpreadOfObject(text.Get()), doc->GetSpread(0));
    expectNear(invalidAfterDraw(), expectedOnWindow(group->GetBoundsRect(2)));

    // The same text on the second spread, which the view does not show.
    doc->GetSpread(0)->GetCurrentLayer()->Remove(group.Get());
    doc->GetSpread(1)->AddObject(text.Get());
    ASSERT_EQ(GetSpreadOfObject(text.Get()), doc->GetSpread(1));
    EXPECT_TRUE(invalidAfterDraw().IsRectEmpty());
}

// Typing recomposes the text: the engine asks for the old and new lines to
// be drawn again, and only then.
TEST_F(ViewCaretTest, RecomposingEditedTextSendsOneDrawEventCoveringOldAndNewLines)
{
    std::vector<CRect> drawn;
    const int id = Root().GetEventRouter().AddDrawListener([&](Story::CColumn&, const CRect& rect) { drawn.push_back(rect); });
    const CRect before = pFrame->GetColumn(0)->GetBBox();
    pFrame->Compose();
    EXPECT_TRUE(drawn.empty()) << "a current layout composes nothing";
    pFrame->GetStory()->Insert(5, L" wider", pFrame->GetStory()->GetGlyphAtts(0));
    pFrame->Compose();
    ASSERT_EQ(drawn.size(), 1u);
    const CRect after = pFrame->GetColumn(0)->GetBBox();
    EXPECT_GT(after.Width(), before.Width());
    EXPECT_EQ(drawn[0], CRect(before.left, std::min(before.top, after.top), after.right, std::max(before.bottom, after.bottom)));
    Root().GetEventRouter().RemoveListener(id);
}

// The caret follows the position it is shown at through the text frame and
// the view's transforms, at any zoom; moving it redraws it on the window.
TEST_F(ViewCaretTest, ShowCaretPlacesTheCaretThroughTheFrameAndViewTransforms)
{
    Activate(frame, view);
    QuiStory::CCaret& caret = view->GetCaret();
    ASSERT_EQ(caret.GetMode(), QuiStory::CCaret::ModeShown);
    for (double zoom : { 1.0, 3.0 }) {
        view->SetZoom(zoom);
        view->ScrollLayoutTo(view->WindowToLayout(ExpectedCaret(0).CenterPoint()), view->GetViewArea().CenterPoint());
        for (int glyph : { 2, 7 }) {
            StartEditing(glyph);
            const CRect expected = ExpectedCaret(glyph);
            const CRect got = caret.GetBounds();
            EXPECT_NEAR(got.left, expected.left, 1) << zoom << " " << glyph;
            EXPECT_NEAR(got.top, expected.top, 1) << zoom << " " << glyph;
            EXPECT_NEAR(got.bottom, expected.bottom, 1) << zoom << " " << glyph;
            EXPECT_LE(got.Width(), 2);
            EXPECT_TRUE(caret.IsDrawn());
        }
    }
    EndEditing();
    EXPECT_TRUE(caret.GetBounds().IsRectEmpty()) << "no layout being edited: no caret";
}

// A selection change brings the caret into view when it is off screen; not
// while the caret is hidden or its layout is stale.
TEST_F(ViewCaretTest, SelectionEventScrollsAnOffScreenCaretIntoViewOnlyWhenComposed)
{
    Activate(frame, view);
    view->SetZoom(4.0);
    StartEditing(0);
    const CRect area = view->GetViewArea();
    const auto moveAway = [&] {
        // The caret far to the right and below of the window.
        view->ScrollLayoutTo(view->WindowToLayout(ExpectedCaret(0).CenterPoint()), CPoint(area.right + 300, area.bottom + 300));
        CRect shown;
        return !shown.IntersectRect(ExpectedCaret(0), area);
    };
    ASSERT_TRUE(moveAway());
    const CPoint before = view->WindowToLayout(CPoint(0, 0));

    // Hidden (the view is not active): nothing scrolls.
    view->GetCaret().SetMode(QuiStory::CCaret::ModeHidden, Root().GetCurrentLayout());
    selection.Select(1, 1);
    EXPECT_EQ(view->WindowToLayout(CPoint(0, 0)), before);
    // Shown but the text changed since it was placed: nothing scrolls.
    view->GetCaret().SetMode(QuiStory::CCaret::ModeShown, Root().GetCurrentLayout());
    ASSERT_TRUE(view->GetCaret().IsComposed());
    pFrame->GetStory()->Insert(0, L"x", pFrame->GetStory()->GetGlyphAtts(0));
    EXPECT_FALSE(view->GetCaret().IsComposed());
    Root().GetEventRouter().SendSelection(selection);
    EXPECT_EQ(view->WindowToLayout(CPoint(0, 0)), before);

    // The caret moves: the view scrolls to show it.
    selection.Select(0, 0);
    EXPECT_NE(view->WindowToLayout(CPoint(0, 0)), before);
    CRect inside;
    const CRect caret = view->GetCaret().GetBounds();
    EXPECT_TRUE(inside.IntersectRect(caret, area) && inside == caret)
        << caret.left << "," << caret.top << " " << caret.right << "," << caret.bottom;
}

// Mode 2 in the active view, 0 when another takes over; a closed view's
// listeners go with it, and events after that reach only the view left.
TEST_F(ViewCaretTest, OnlyTheActiveViewShowsTheCaretAndAClosedViewHearsNothing)
{
    const int listeners = Root().GetEventRouter().GetListenerCount();
    CCaretView* second = MakeView(frame2);
    EXPECT_EQ(Root().GetEventRouter().GetListenerCount(), listeners + 3);
    StartEditing(3);
    Activate(frame, view);
    EXPECT_EQ(view->GetCaret().GetMode(), QuiStory::CCaret::ModeShown);
    EXPECT_TRUE(view->GetCaret().IsDrawn());
    EXPECT_EQ(second->GetCaret().GetMode(), QuiStory::CCaret::ModeHidden);
    // The second view's window takes over.
    frame->SetActiveView(nullptr);
    Activate(frame2, second);
    EXPECT_EQ(view->GetCaret().GetMode(), QuiStory::CCaret::ModeHidden);
    EXPECT_FALSE(view->GetCaret().IsDrawn());
    EXPECT_EQ(second->GetCaret().GetMode(), QuiStory::CCaret::ModeShown);
    EXPECT_TRUE(second->GetCaret().IsDrawn());

    frame2->DestroyWindow();
    frame2 = nullptr;
    EXPECT_EQ(Root().GetEventRouter().GetListenerCount(), listeners);
    // Every kind of event again, with the closed view's caret gone.
    Activate(frame, view);
    selection.Select(5, 5);
    Root().GetEventRouter().SendDraw(*pFrame->GetColumn(0), CRect(0, 0, 100, 100));
    EXPECT_TRUE(view->GetCaret().IsDrawn());
    EXPECT_NEAR(view->GetCaret().GetBounds().left, ExpectedCaret(5).left, 1);
}

// The caret is drawn on the window only: the buffer is the same with and
// without it, the window differs from the caret-free picture only by the
// caret's inverted pixels, and after moves, partial paints and a scroll no
// trace of an earlier place is left.
TEST_F(ViewCaretTest, TheCaretNeverEntersTheBufferAndLeavesNoTrace)
{
    view->SetZoom(2.0);
    view->ScrollLayoutTo(view->WindowToLayout(ExpectedCaret(0).CenterPoint()), view->GetViewArea().CenterPoint());
    StartEditing(2);
    Paint();
    const QImage plain = Window();
    const std::vector<BYTE> plainBuffer = Buffer();

    Activate(frame, view);
    Paint();
    bool inverted = false;
    CRect changed = Differences(plain, Window(), inverted);
    EXPECT_TRUE(inverted);
    EXPECT_FALSE(changed.IsRectEmpty()) << "the caret shows";
    EXPECT_EQ(changed, view->GetCaret().GetBounds() & changed);
    EXPECT_EQ(Buffer(), plainBuffer) << "the caret is not in the buffer";

    // Moves, each followed by a paint of part of the window over the old
    // and the new place, then of all of it.
    for (int glyph : { 6, 9, 1 }) {
        const CRect old = view->GetCaret().GetBounds();
        selection.Select(glyph, glyph);
        CRect part = old;
        part.InflateRect(3, 3);
        view->InvalidateRect(&part, FALSE);
        view->UpdateWindow();
        changed = Differences(plain, Window(), inverted);
        const CRect now = view->GetCaret().GetBounds();
        EXPECT_TRUE(inverted) << glyph;
        EXPECT_EQ(changed, now) << glyph << ": " << changed.left << "," << changed.top << " " << changed.right << "," << changed.bottom
                                << " / " << now.left << "," << now.top << " " << now.right << "," << now.bottom;
    }
    Paint();
    changed = Differences(plain, Window(), inverted);
    EXPECT_EQ(changed, view->GetCaret().GetBounds());
    EXPECT_EQ(Buffer(), plainBuffer);

    // Selected text is inverted, and a caret back in its place leaves nothing.
    selection.Select(1, 5);
    Paint();
    changed = Differences(plain, Window(), inverted);
    EXPECT_TRUE(inverted);
    EXPECT_GT(changed.Width(), 4);
    selection.Select(3, 3);
    changed = Differences(plain, Window(), inverted);
    EXPECT_EQ(changed, view->GetCaret().GetBounds());

    // Scrolled: the caret moves with the text.
    view->ScrollBy(25, 10);
    Paint();
    view->GetCaret().SetMode(QuiStory::CCaret::ModeHidden, Root().GetCurrentLayout());
    Paint();
    const QImage scrolled = Window();
    view->GetCaret().SetMode(QuiStory::CCaret::ModeShown, Root().GetCurrentLayout());
    Paint();
    changed = Differences(scrolled, Window(), inverted);
    EXPECT_EQ(changed, view->GetCaret().GetBounds());
    EXPECT_NEAR(changed.left, ExpectedCaret(3).left, 1);

    // A picture of the text being edited, with its caret.
    selection.Select(6, 6);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string shot = (std::filesystem::path(VN_TEST_OUTPUT) / "view-text-caret.png").string();
    EXPECT_TRUE(Window().save(QString::fromStdString(shot))) << shot;
    selection.Select(0, 5);
    const std::string selected = (std::filesystem::path(VN_TEST_OUTPUT) / "view-text-selected.png").string();
    EXPECT_TRUE(Window().save(QString::fromStdString(selected))) << selected;
}

} // namespace
