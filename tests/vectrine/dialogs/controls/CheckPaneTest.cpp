// Preview panes as buttons: clicks on selectable and unselectable panes,
// radio groups that end at the next group, arrows past disabled panes, the
// button state, the proportional fit of their contents, and what the object
// and picture panes draw.
#include "dialogs/CheckPane.h"
#include "dialogs/DoPane.h"
#include "dialogs/GdiFilePane.h"
#include "model/pictures/DIBitmap.h"

#include "../../model/objects/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

class PaneParent : public CWnd
{
public:
    std::vector<std::pair<int, int>> m_clicks;  // id, code

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_clicks.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
};

class CheckPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100),
                                      nullptr, 0));
        // Two groups: panes 1 to 4, then 5 and 6.
        for (size_t i = 0; i < m_panes.size(); ++i) {
            CCheckPane& pane = m_panes[i];
            pane.SetRadio(1);
            const int x = static_cast<int>(i) * 50;
            ASSERT_TRUE(pane.Create(&m_parent, CRect(x, 0, x + 40, 40), static_cast<UINT>(i + 1)));
        }
        m_panes[0].ModifyStyle(0, WS_GROUP);
        m_panes[4].ModifyStyle(0, WS_GROUP);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    std::vector<int> Checks() const
    {
        std::vector<int> checks;
        for (const CCheckPane& pane : m_panes)
            checks.push_back(static_cast<int>(::SendMessageW(pane.m_hWnd, BM_GETCHECK, 0, 0)));
        return checks;
    }

    PaneParent m_parent;
    std::array<CCheckPane, 6> m_panes;
};

TEST_F(CheckPaneTest, CheckingOneRadioPaneUnchecksItsGroupOnly)
{
    m_panes[4].SetCheck(1);
    m_panes[1].SetCheck(1);
    m_panes[3].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Checks(), (std::vector<int> { 0, 0, 0, 1, 1, 0 }));
    EXPECT_EQ(m_parent.m_clicks, (std::vector<std::pair<int, int>> { { 4, BN_CLICKED } }));
    // A click on the checked pane says nothing again; a double click does.
    m_panes[3].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    m_panes[3].SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(m_parent.m_clicks.size(), 2u);
    EXPECT_EQ(m_parent.m_clicks.back(), std::make_pair(4, static_cast<int>(BN_DOUBLECLICKED)));
    EXPECT_EQ(m_panes[3].SendMessage(BM_GETSTATE), BST_CHECKED | BST_FOCUS);
    EXPECT_EQ(m_panes[4].SendMessage(BM_GETSTATE), BST_CHECKED);
    // Both painting paths run.
    m_panes[3].SetDoubleBuffer(1);
    for (CCheckPane& pane : m_panes) {
        pane.Invalidate();
        pane.UpdateWindow();
    }
}

TEST_F(CheckPaneTest, ArrowKeysSkipDisabledPanesAndWrapInTheGroup)
{
    m_panes[1].EnableWindow(FALSE);
    m_panes[0].SendMessage(BM_SETCHECK, 1);
    m_panes[0].SetFocus();
    struct Case {
        UINT key;
        size_t from;
        size_t to;
    };
    const Case cases[] = {
        { VK_RIGHT, 0, 2 },  // past the disabled pane
        { VK_DOWN, 2, 3 },
        { VK_RIGHT, 3, 0 },  // wraps before the next group
        { VK_LEFT, 0, 3 },
    };
    for (const Case& c : cases) {
        m_panes[c.from].SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(::GetFocus(), m_panes[c.to].m_hWnd) << c.from << " to " << c.to;
        EXPECT_EQ(m_panes[c.to].IsChecked(), 1);
        EXPECT_EQ(m_panes[c.from].IsChecked(), 0);
    }
    // With every other pane of its group disabled the arrows do nothing.
    m_panes[5].SendMessage(BM_SETCHECK, 1);
    m_panes[4].EnableWindow(FALSE);
    m_panes[5].SetFocus();
    m_panes[5].SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(::GetFocus(), m_panes[5].m_hWnd);
    EXPECT_EQ(m_panes[5].IsChecked(), 1);
}

TEST_F(CheckPaneTest, UnselectablePaneIgnoresClicksAndAnswersAsStatic)
{
    CCheckPane pane;
    ASSERT_TRUE(pane.Create(&m_parent, CRect(0, 50, 40, 90), 20));
    EXPECT_FALSE(pane.GetStyle() & WS_TABSTOP);
    m_panes[0].SetFocus();
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    pane.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_TRUE(m_parent.m_clicks.empty());
    EXPECT_EQ(::GetFocus(), m_panes[0].m_hWnd);
    EXPECT_EQ(pane.SendMessage(WM_GETDLGCODE), DLGC_STATIC);
    EXPECT_EQ(m_panes[0].SendMessage(WM_GETDLGCODE), DLGC_RADIOBUTTON | DLGC_WANTARROWS);
    // A focused radio pane that is not checked hands the focus to the checked one.
    m_panes[2].SetCheck(1);
    pane.SetFocus();
    m_panes[0].SetFocus();
    EXPECT_EQ(::GetFocus(), m_panes[2].m_hWnd);
}

TEST(CheckPaneFit, KeepsProportionsCentred)
{
    struct Case {
        int w, h;
        CRect target;
        CRect fitted;
    };
    const Case cases[] = {
        { 10, 40, CRect(0, 0, 101, 100), CRect(38, 0, 63, 100) },   // tall: 25 wide, 76 left over split 38/38
        { 40, 10, CRect(0, 0, 100, 101), CRect(0, 38, 100, 63) },   // wide
        { 10, 10, CRect(0, 0, 100, 51), CRect(24, 0, 75, 51) },     // odd leftover to the right
        { 0, 10, CRect(5, 5, 50, 50), CRect(5, 5, 50, 50) },        // no width: the target as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCheckPane::FitRect(c.w, c.h, c.target), c.fitted) << c.w << "x" << c.h;
}

// An object pane 120 x 80: the content inside the one-pixel edge, the
// object 10 pixels further in, stretched or kept in proportion.
TEST_F(CheckPaneTest, ObjectPaneStretchesOrKeepsTheObjectsProportions)
{
    CDoPane pane;
    ASSERT_TRUE(pane.Create(&m_parent, CRect(0, 0, 120, 80), 30));
    const CRect content(1, 1, 119, 79);
    EXPECT_EQ(pane.GetObjectRect(content), CRect(11, 11, 109, 69)) << "no object";
    const struct {
        CRect object;  // document units
        int keep;
        CRect drawn;
    } cases[] = {
        { CRect(0, 0, 72000, 216000), 0, CRect(11, 11, 109, 69) },   // tall, stretched
        { CRect(0, 0, 72000, 216000), 1, CRect(50, 11, 69, 69) },    // 19 wide, centred
        { CRect(0, 0, 216000, 72000), 1, CRect(11, 23, 109, 56) },   // wide
        { CRect(0, 0, 72000, 0), 1, CRect(11, 11, 109, 69) },        // no height: stretched
    };
    for (const auto& c : cases) {
        Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(c.object);
        pane.SetObject(object.Get());
        pane.SetKeepAspect(c.keep);
        const CRect drawn = pane.GetObjectRect(content);
        EXPECT_EQ(drawn.Width(), c.drawn.Width()) << c.object.Width() << " keep " << c.keep;
        EXPECT_EQ(drawn.Height(), c.drawn.Height()) << c.object.Width() << " keep " << c.keep;
        EXPECT_NEAR(drawn.left, c.drawn.left, 1);
        EXPECT_NEAR(drawn.top, c.drawn.top, 1);
    }
    Kernel::CPtr<CPolyCurveDo> tall = ObjectsTest::MakeRect(CRect(0, 0, 72000, 216000));
    pane.SetObject(tall.Get());
    pane.SetKeepAspect(1);
    pane.Invalidate();
    pane.UpdateWindow();
    CClientDC dc(&pane);
    const CRect drawn = pane.GetObjectRect(content);
    EXPECT_EQ(dc.GetPixel(drawn.CenterPoint().x, drawn.CenterPoint().y), RGB(200, 40, 40));
    EXPECT_EQ(dc.GetPixel(20, 40), ::GetSysColor(COLOR_WINDOW)) << "beside the kept proportions";
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(::VnSaveWindowImage(pane.m_hWnd, CString(VN_TEST_OUTPUT "/object-pane-keep-aspect.png")));
    pane.SetObject(nullptr);
    pane.UpdateWindow();
    EXPECT_EQ(dc.GetPixel(60, 40), ::GetSysColor(COLOR_WINDOW));
}

// A bitmap smaller than the pane is drawn at its own size, centred on white;
// a larger one is shrunk to fit.
TEST_F(CheckPaneTest, PicturePaneDrawsSmallBitmapsAsTheyAreAndShrinksLargeOnes)
{
    CGdiFilePane pane;
    ASSERT_TRUE(pane.Create(&m_parent, CRect(0, 0, 102, 62), 31));
    auto blue = [](int width, int height) {
        std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + size_t(width) * 4 * height);
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
        *h = { sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        for (size_t i = sizeof(BITMAPINFOHEADER); i < packed.size(); i += 4)
            packed[i] = 255;  // blue
        auto picture = std::make_unique<CDIBitmap>();
        EXPECT_TRUE(picture->LoadFromPacked(packed.data(), packed.size()));
        return picture;
    };
    const struct {
        int width, height;
        CPoint inside, outside;
        COLORREF outsideColour;
    } cases[] = {
        { 20, 10, CPoint(50, 30), CPoint(35, 30), RGB(255, 255, 255) },  // 20 x 10 centred on white
        { 400, 100, CPoint(5, 30), CPoint(50, 10), RGB(255, 255, 255) },  // 100 x 25, full width
    };
    for (const auto& c : cases) {
        const auto picture = blue(c.width, c.height);
        pane.SetPreview(picture.get());
        pane.UpdateWindow();
        CClientDC dc(&pane);
        EXPECT_EQ(dc.GetPixel(c.inside.x, c.inside.y), RGB(0, 0, 255)) << c.width;
        EXPECT_EQ(dc.GetPixel(c.outside.x, c.outside.y), c.outsideColour) << c.width;
        pane.SetPreview(nullptr);
    }
}

}  // namespace
