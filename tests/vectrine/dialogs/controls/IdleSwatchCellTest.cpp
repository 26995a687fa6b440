// The idle-drawn swatch cells: white until an idle pass has made the
// picture, made once per size, never for a hidden swatch, and a cell
// destroyed with its task queued leaves a task that does nothing.
#include "dialogs/controls/IdleDrawingSwatchCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr COLORREF kPicture = RGB(200, 30, 40);

class RedCell : public CIdleDrawingSwatchCell
{
public:
    RedCell(QUISwatchWnd* pSwatch, int& drawn) : CIdleDrawingSwatchCell(pSwatch), m_drawn(drawn) {}

protected:
    bool DrawPicture(CDC& dc, const CRect& rect) override
    {
        ++m_drawn;
        m_size = rect.Size();
        dc.FillSolidRect(rect, kPicture);
        return true;
    }

public:
    int& m_drawn;
    CSize m_size;
};

class IdleSwatchCell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CIdleDrawingSwatchCell::SetIdleQueue([this](std::function<void()> call) { m_queue.push_back(std::move(call)); });
        ASSERT_TRUE(m_frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120),
                                     nullptr, 0));
        QUISwatchWnd::tagCreateAppearance appearance;
        appearance.spacingX = 3;
        appearance.spacingY = 5;
        appearance.cellWidth = 150;
        appearance.cellHeight = 20;
        appearance.columns = 1;
        ASSERT_TRUE(m_swatch.Create(&m_frame, CRect(0, 0, 200, 120), appearance, 1));
        m_cell = new RedCell(&m_swatch, m_drawn);
        m_swatch.AddCell(m_cell);
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        CIdleDrawingSwatchCell::SetIdleQueue({});
    }

    // One idle pass: runs what was queued before it.
    void IdlePass()
    {
        std::vector<std::function<void()>> pass;
        pass.swap(m_queue);
        for (auto& call : pass)
            call();
    }

    // The middle pixel of the cell painted into a bitmap of the cell's size.
    COLORREF PaintCell(CSize size = CSize(150, 20))
    {
        CClientDC screen(&m_swatch);
        CDC dc;
        CBitmap bitmap;
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        m_cell->Paint(dc, CRect(CPoint(0, 0), size));
        const COLORREF pixel = dc.GetPixel(size.cx / 2, size.cy / 2);
        dc.SelectObject(pOld);
        return pixel;
    }

    std::vector<std::function<void()>> m_queue;
    CWnd m_frame;
    QUISwatchWnd m_swatch;
    RedCell* m_cell { nullptr };
    int m_drawn { 0 };
};

TEST_F(IdleSwatchCell, ShowsWhiteThenItsPictureAfterOneIdlePass)
{
    EXPECT_EQ(PaintCell(), RGB(255, 255, 255));
    EXPECT_EQ(PaintCell(), RGB(255, 255, 255)) << "a second paint before the idle pass";
    ASSERT_EQ(m_queue.size(), 1u) << "one task for the cell, however often it paints";
    EXPECT_EQ(m_drawn, 0) << "painting never makes the picture";

    IdlePass();
    EXPECT_EQ(m_drawn, 1);
    EXPECT_EQ(m_cell->m_size, CSize(150, 20));
    EXPECT_FALSE(m_cell->IsQueued());
    CRect update;
    EXPECT_TRUE(m_swatch.GetUpdateRect(&update, FALSE)) << "the cell is repainted";
    EXPECT_EQ(PaintCell(), kPicture);
    EXPECT_TRUE(m_queue.empty());

    // The swatch as a user sees it, the cell drawn.
    m_swatch.UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(m_swatch.m_hWnd, CString(VN_TEST_OUTPUT "/idle-swatch-cell.png")));

    // Another size drops the picture and starts again.
    EXPECT_EQ(PaintCell(CSize(60, 20)), RGB(255, 255, 255));
    IdlePass();
    EXPECT_EQ(m_drawn, 2);
    EXPECT_EQ(m_cell->m_size, CSize(60, 20));
    EXPECT_EQ(PaintCell(CSize(60, 20)), kPicture);
}

TEST_F(IdleSwatchCell, ACellDestroyedWithItsTaskQueuedLeavesATaskThatDoesNothing)
{
    PaintCell();
    ASSERT_EQ(m_queue.size(), 1u);
    m_swatch.DeleteAll();
    IdlePass();
    EXPECT_EQ(m_drawn, 0);

    // The same when the queue drops the task unrun.
    m_cell = new RedCell(&m_swatch, m_drawn);
    m_swatch.AddCell(m_cell);
    PaintCell();
    m_swatch.DeleteAll();
    m_queue.clear();
    EXPECT_EQ(m_drawn, 0);
}

TEST_F(IdleSwatchCell, AHiddenSwatchMakesNoPictureAndThePaintAfterAsksAgain)
{
    PaintCell();
    m_swatch.ShowWindow(SW_HIDE);
    IdlePass();
    EXPECT_EQ(m_drawn, 0);
    EXPECT_FALSE(m_cell->HasPicture());

    m_swatch.ShowWindow(SW_SHOW);
    EXPECT_EQ(PaintCell(), RGB(255, 255, 255));
    IdlePass();
    EXPECT_EQ(m_drawn, 1);
}

TEST_F(IdleSwatchCell, WithoutAnIdleQueueTheCellStaysWhite)
{
    CIdleDrawingSwatchCell::SetIdleQueue({});
    EXPECT_EQ(PaintCell(), RGB(255, 255, 255));
    EXPECT_FALSE(m_cell->IsQueued());
    EXPECT_EQ(m_drawn, 0);
}

} // namespace
