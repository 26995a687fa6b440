// The docking library in a small frame of its own: tabs dragged between
// sheds, out to float and back, sheds collapsed and expanded, splitters,
// hiding and showing every pane, and layout files: a round trip, and every
// kind of damaged file refused whole without touching the file.
#include <QUI/Dock/Field.h>
#include <QUI/Dock/Frame.h>
#include <QUI/Dock/LimitFarm.h>
#include <QUI/Dock/LimitPane.h>
#include <QUI/Dock/LimitShed.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Renderer.h>

#include <TestSupport/TempFolder.h>

#include <afxwin.h>
#include <afxframe.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

using namespace QUI::Dock;

namespace {

class TestPane : public LimitPane
{
public:
    TestPane(const wchar_t* name, int order)
        : LimitPane(0, order, CSize(50, 40), CSize(200, 150), CSize(2000, 2000)), m_name(name)
    {
    }
    CString GetTitle() const override { return m_name; }
    CString GetKey() const override { return m_name; }
    void OnIdleUpdate() override { ++idles; }
    // Whether the pane showed each time it heard it came in front.
    void OnPaneActivate(int) override { activations.push_back(IsWindowVisible() != FALSE); }
    int idles { 0 };
    std::vector<bool> activations;

private:
    CString m_name;
};

// A frame that gives the farm its client area first, as the program's does.
class HostFrame : public CFrameWnd
{
public:
    HostFrame() : farm(this, true) {}
    void RecalcLayout(BOOL = TRUE) override
    {
        CRect rect;
        GetClientRect(&rect);
        farm.DoRecalcLayout(rect);
        rest = rect;
    }
    LimitFarm farm;
    CRect rest;
};

void Put32(std::vector<BYTE>& bytes, size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = BYTE(value >> (8 * i));
}

// Length and check sum made to agree with the bytes, so that what is checked
// after them is reached.
std::vector<BYTE> Sealed(std::vector<BYTE> bytes)
{
    if (bytes.size() >= 20) {
        Put32(bytes, 12, static_cast<DWORD>(bytes.size()));
        Put32(bytes, 16, QUI::Dock::LayoutCheckSum(bytes.data() + 20, bytes.size() - 20));
    }
    return bytes;
}

std::vector<BYTE> ReadFile(const std::wstring& path)
{
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CPoint ScreenCentre(CWnd* pWnd, CRect client)
{
    CPoint point = client.CenterPoint();
    pWnd->ClientToScreen(&point);
    return point;
}

class Dock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = new HostFrame;
        ASSERT_TRUE(m_host->Create(nullptr, L"Dock host", WS_OVERLAPPEDWINDOW, CRect(100, 100, 700, 600)));
        m_host->ShowWindow(SW_SHOW);
        const wchar_t* names[] = { L"A", L"B", L"C", L"D", L"E" };
        for (int i = 0; i < 5; ++i) {
            m_panes.push_back(std::make_unique<TestPane>(names[i], i));
            ASSERT_TRUE(m_panes.back()->Create(m_host));
            Farm().RegisterPane(m_panes.back().get());
        }
        ArrangeDefault();
    }

    void TearDown() override
    {
        Farm().InitFields();
        Farm().OnIdle();
        m_panes.clear();
        m_host->DestroyWindow();
    }

    // Right column: [A B] [C] [D E]; an empty left field.
    void ArrangeDefault()
    {
        Farm().SetFieldHeight(200);
        Farm().InitFields();
        Field* pRight = Farm().AddFields(FieldFixed | FieldRight);
        Farm().AddFields(FieldFixed | FieldLeft);
        const std::vector<std::vector<int>> sheds = { { 0, 1 }, { 2 }, { 3, 4 } };
        for (const auto& panes : sheds) {
            Shed* pShed = Farm().FactoryCreateShed();
            pRight->GetPaddock().AddChild(pShed, nullptr, CSize(200, 150), false);
            for (int i : panes)
                pShed->AddPane(Pane(i), nullptr, false);
        }
        Layout();
    }

    void Layout() { m_host->RecalcLayout(); }
    LimitFarm& Farm() { return m_host->farm; }
    TestPane* Pane(int i) { return m_panes[i].get(); }
    Field* Right() { return Farm().GetFixedField(0); }
    Shed* ShedOf(int i) { return Right()->GetPaddock().GetChildren()[i]; }
    size_t ShedCount() { return Right()->GetPaddock().GetChildren().size(); }
    CRect PlacedRect(Shed* pShed)
    {
        for (const auto& [placed, rect] : Right()->GetShedRects())
            if (placed == pShed)
                return rect;
        return CRect();
    }
    static std::vector<CString> Keys(const Shed* pShed)
    {
        std::vector<CString> keys;
        for (QUI::Dock::Pane* pPane : pShed->GetPanes())
            keys.push_back(pPane->GetKey());
        return keys;
    }

    // Presses on the pane's tab, moves and lets go over the screen point.
    void DragTab(QUI::Dock::Pane* pPane, CPoint screen)
    {
        Shed* pShed = pPane->GetShed();
        ASSERT_NE(pShed, nullptr);
        const std::vector<QUI::Dock::Pane*> visible = pShed->GetVisiblePanes();
        const auto at = std::find(visible.begin(), visible.end(), pPane) - visible.begin();
        const CPoint press = pShed->GetTabRects()[static_cast<size_t>(at)].CenterPoint();
        CPoint to = screen;
        pShed->ScreenToClient(&to);
        pShed->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        pShed->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        pShed->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }

    void Picture(const wchar_t* name) { VnSaveWindowImage(m_host->GetSafeHwnd(), (std::wstring(L"" VN_TEST_OUTPUT "/") + name).c_str()); }

    HostFrame* m_host { nullptr };
    std::vector<std::unique_ptr<TestPane>> m_panes;
};

} // namespace

TEST_F(Dock, TheFieldTakesItsRoomAndItsShedsShareTheColumn)
{
    const int header = Farm().GetRenderer().GetHeaderHeight();
    const int splitter = Farm().GetRenderer().GetSplitterWidth();
    CRect client;
    m_host->GetClientRect(&client);
    EXPECT_EQ(m_host->rest.right, client.right - 200) << "the right field is 200 deep, the empty left one takes nothing";
    EXPECT_EQ(m_host->rest.left, 0);
    ASSERT_EQ(Right()->GetShedRects().size(), 3u);
    int total = 0;
    for (const auto& [pShed, rect] : Right()->GetShedRects()) {
        EXPECT_EQ(rect.Width(), 200 - splitter);
        EXPECT_GT(rect.Height(), header);
        total += rect.Height();
        // The front pane fills the shed under its strip; the others wait hidden.
        QUI::Dock::Pane* pShown = pShed->GetShownPane();
        ASSERT_NE(pShown, nullptr);
        EXPECT_TRUE(pShown->IsWindowVisible());
        EXPECT_EQ(pShown->GetParent(), pShed);
        CRect paneRect;
        pShown->GetClientRect(&paneRect);
        EXPECT_EQ(paneRect.Height(), rect.Height() - header);
    }
    EXPECT_EQ(total + 2 * splitter, client.Height()) << "the sheds and their splitters fill the column";
    EXPECT_FALSE(Pane(1)->IsWindowVisible());
    Picture(L"dock-three-sheds.png");
}

TEST_F(Dock, TabsDragBetweenSheds)
{
    struct Case
    {
        const char* what;
        int pane;        // dragged
        int target;      // shed
        bool onTab;      // dropped on the target's first tab, else in its body
        std::vector<std::vector<CString>> after;
    };
    const Case cases[] = {
        { "onto a tab: before it", 1, 1, true, { { L"A" }, { L"B", L"C" }, { L"D", L"E" } } },
        { "into the body: at the end", 1, 1, false, { { L"A" }, { L"C", L"B" }, { L"D", L"E" } } },
        { "a shed's last pane: the shed goes", 2, 0, false, { { L"A", L"B", L"C" }, { L"D", L"E" } } },
        { "onto its own tab: nothing moves", 0, 0, true, { { L"A", L"B" }, { L"C" }, { L"D", L"E" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangeDefault();
        Shed* pTarget = ShedOf(c.target);
        CRect client;
        pTarget->GetClientRect(&client);
        const CPoint point = c.onTab ? pTarget->GetTabRects().front().CenterPoint() : client.CenterPoint();
        CPoint screen = point;
        pTarget->ClientToScreen(&screen);
        DragTab(Pane(c.pane), screen);
        Farm().OnIdle();
        ASSERT_EQ(ShedCount(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(Keys(ShedOf(static_cast<int>(i))), c.after[i]) << "shed " << i;
        EXPECT_EQ(Pane(c.pane)->GetShed()->GetFrontPane(), Pane(c.pane)) << "the dragged tab comes to the front";
        EXPECT_TRUE(Pane(c.pane)->IsWindowVisible());
        EXPECT_EQ(Pane(c.pane)->GetParent(), Pane(c.pane)->GetShed());
    }
    Picture(L"dock-tab-dragged.png");
}

// A pane that shows what it reads from the view can do so only once visible.
TEST_F(Dock, APaneBroughtInFrontHearsItOnceItShows)
{
    Shed* pShed = ShedOf(0);
    const CPoint tab = pShed->GetTabRects()[1].CenterPoint();
    pShed->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
    pShed->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
    EXPECT_EQ(pShed->GetShownPane(), Pane(1));
    EXPECT_EQ(Pane(1)->activations, std::vector<bool>{ true });

    // Shown by its tab command while hidden, and in front already: once each.
    Pane(3)->SetVisible(false, true, false);
    Layout();
    Pane(3)->SetVisible(true, true, true);
    Layout();
    Pane(1)->SetVisible(true, true, true);
    EXPECT_EQ(Pane(3)->activations, std::vector<bool>{ true });
    EXPECT_EQ(Pane(1)->activations, (std::vector<bool>{ true, true }));
}

TEST_F(Dock, ATabDroppedOutsideFloatsAndComesBack)
{
    // The docked palette of two tabs: B goes out to float...
    CRect frameRect;
    m_host->GetWindowRect(&frameRect);
    DragTab(Pane(1), CPoint(frameRect.left - 150, frameRect.top + 40));
    ASSERT_EQ(Farm().GetFrames().size(), 1u);
    Frame* pFrame = Farm().GetFrames().front();
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_EQ(pFrame->GetShed(), Pane(1)->GetShed());
    EXPECT_TRUE(Pane(1)->IsWindowVisible());
    EXPECT_EQ(Keys(ShedOf(0)), std::vector<CString>({ L"A" }));
    VnSaveWindowImage(pFrame->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/dock-floating-frame.png");

    // ...and the floating layout survives a round trip...
    const std::vector<BYTE> floating = Farm().SaveToBytes();
    ASSERT_TRUE(Farm().LoadFromBytes(floating.data(), floating.size()));
    Layout();
    EXPECT_EQ(Farm().SaveToBytes(), floating);
    ASSERT_EQ(Farm().GetFrames().size(), 1u);

    // ...then back onto its old shed, and the frame goes.
    CRect client;
    ShedOf(0)->GetClientRect(&client);
    DragTab(Pane(1), ScreenCentre(ShedOf(0), client));
    Farm().OnIdle();
    EXPECT_TRUE(Farm().GetFrames().empty());
    EXPECT_EQ(Keys(ShedOf(0)), std::vector<CString>({ L"A", L"B" }));
    EXPECT_TRUE(Pane(1)->IsWindowVisible());
}

TEST_F(Dock, HidingEveryPaneEmptiesTheFieldAndShowingBringsBackWhatShowed)
{
    // E is hidden for good (remembered); the rest come and go together.
    Pane(4)->SetVisible(false, true, false);
    Layout();
    const std::vector<BYTE> before = Farm().SaveToBytes();
    for (auto& pane : m_panes)
        pane->SetVisible(false, false, false);
    Layout();
    CRect client;
    m_host->GetClientRect(&client);
    EXPECT_EQ(m_host->rest, client) << "a field without a visible pane takes no room";
    EXPECT_FALSE(Right()->IsWindowVisible());
    for (auto& pane : m_panes)
        pane->SetVisible(pane->GetRememberedVisible(), false, false);
    Layout();
    EXPECT_EQ(Farm().SaveToBytes(), before);
    EXPECT_FALSE(Pane(4)->IsVisible());
    EXPECT_TRUE(Pane(3)->IsWindowVisible());
}

TEST_F(Dock, ShedsCollapseToTheirStripsAndExpandAgain)
{
    const int header = Farm().GetRenderer().GetHeaderHeight();
    auto* pFirst = dynamic_cast<LimitShed*>(ShedOf(0));
    ASSERT_NE(pFirst, nullptr);
    const CRect second = PlacedRect(ShedOf(1));
    pFirst->Collapse();
    EXPECT_FALSE(pFirst->IsExpanded());
    EXPECT_EQ(PlacedRect(pFirst).Height(), header);
    EXPECT_FALSE(Pane(0)->IsWindowVisible()) << "a collapsed shed shows its strip alone";
    EXPECT_GT(PlacedRect(ShedOf(1)).Height(), second.Height()) << "the others share the room";
    Picture(L"dock-collapsed.png");

    // A double click on the strip expands it again, to where it was.
    pFirst->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, header / 2));
    EXPECT_TRUE(pFirst->IsExpanded());
    EXPECT_EQ(PlacedRect(ShedOf(1)), second);
    EXPECT_TRUE(Pane(0)->IsWindowVisible());
}

TEST_F(Dock, WithoutRoomTheLeastImportantShedsCollapseFirst)
{
    const int header = Farm().GetRenderer().GetHeaderHeight();
    // Room for the three strips and one open shed: the sheds whose shown
    // panes have the lowest collapse order (A 0, C 2) show their strips
    // alone; D's (3) keeps the room.
    m_host->SetWindowPos(nullptr, 0, 0, 600, 3 * header + 8 + 45, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    m_host->GetClientRect(&client);
    const int room = client.Height() - 2 * Farm().GetRenderer().GetSplitterWidth();
    ASSERT_LT(room, 3 * header + 2 * 30);
    ASSERT_GE(room, 3 * header + 30);
    Layout();
    EXPECT_EQ(PlacedRect(ShedOf(0)).Height(), header);
    EXPECT_EQ(PlacedRect(ShedOf(1)).Height(), header);
    EXPECT_GT(PlacedRect(ShedOf(2)).Height(), header) << "the shed whose pane matters most keeps its room";
    EXPECT_TRUE(dynamic_cast<LimitShed*>(ShedOf(0))->IsExpanded()) << "the user's choice stays";
}

TEST_F(Dock, SplittersMoveTheirNeighboursAndTheFieldEdge)
{
    const CRect first = PlacedRect(ShedOf(0)), second = PlacedRect(ShedOf(1)), third = PlacedRect(ShedOf(2));
    // The splitter under the first shed, 30 pixels down.
    const CPoint bar(first.CenterPoint().x, first.bottom + 1);
    Right()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar.x, bar.y));
    Right()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bar.x, bar.y + 30));
    Right()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(bar.x, bar.y + 30));
    EXPECT_EQ(PlacedRect(ShedOf(0)).Height(), first.Height() + 30);
    EXPECT_EQ(PlacedRect(ShedOf(1)).Height(), second.Height() - 30);
    EXPECT_EQ(PlacedRect(ShedOf(2)), third);

    // The inner edge, 40 pixels toward the middle: the field grows.
    Right()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 50));
    Right()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-39, 50));
    Right()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-39, 50));
    EXPECT_EQ(Right()->GetHeight(), 240);
    CRect client;
    m_host->GetClientRect(&client);
    EXPECT_EQ(m_host->rest.right, client.right - 240);
}

TEST_F(Dock, LayoutFilesRoundTrip)
{
    TestSupport::TempFolder folder;
    // Something of everything: a collapsed shed, a hidden pane, a front pane
    // that is not the first, a shed in the left field.
    dynamic_cast<LimitShed*>(ShedOf(2))->Collapse();
    Pane(4)->SetVisible(false, true, false);
    ShedOf(0)->SetFrontPane(Pane(1), false);
    Shed* pLeft = Farm().FactoryCreateShed();
    Farm().GetFixedField(1)->GetPaddock().AddChild(pLeft, nullptr, CSize(120, 150), false);
    pLeft->AddPane(Pane(2), nullptr, true);
    Farm().RemoveEmptySheds();
    Farm().GetFixedField(1)->SetHeight(120, false);
    Layout();
    Picture(L"dock-before-save.png");
    const std::wstring path = (folder.Root() / "layout.wtb").wstring();
    ASSERT_TRUE(Farm().Save(path.c_str()));
    const std::vector<BYTE> saved = ReadFile(path);
    EXPECT_EQ(saved, Farm().SaveToBytes());
    EXPECT_FALSE(std::filesystem::exists(path + L".part"));

    ArrangeDefault();
    ASSERT_NE(Farm().SaveToBytes(), saved);
    ASSERT_TRUE(Farm().Load(path.c_str()));
    Layout();
    EXPECT_EQ(Farm().SaveToBytes(), saved);
    ASSERT_EQ(ShedCount(), 2u);
    EXPECT_EQ(Keys(ShedOf(0)), std::vector<CString>({ L"A", L"B" }));
    EXPECT_EQ(ShedOf(0)->GetFrontPane(), Pane(1));
    EXPECT_FALSE(ShedOf(1)->IsExpanded());
    EXPECT_FALSE(Pane(4)->IsVisible());
    EXPECT_FALSE(Pane(4)->GetRememberedVisible());
    EXPECT_EQ(Farm().GetFixedField(1)->GetHeight(), 120);
    EXPECT_EQ(Pane(2)->GetShed()->GetPaddock()->GetField(), Farm().GetFixedField(1));
    EXPECT_EQ(ReadFile(path), saved) << "loading leaves the file as it was";
}

TEST_F(Dock, SavingWhereNoFileCanBeMadeLeavesNothing)
{
    TestSupport::TempFolder folder;
    const std::wstring missing = (folder.Root() / "no such folder" / "layout.wtb").wstring();
    EXPECT_FALSE(Farm().Save(missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "no such folder"));
    // An old file is replaced whole.
    const std::wstring path = (folder.Root() / "old.wtb").wstring();
    WriteFile(path, std::vector<BYTE>(5000, 0x55));
    ASSERT_TRUE(Farm().Save(path.c_str()));
    EXPECT_EQ(ReadFile(path), Farm().SaveToBytes());
}

TEST_F(Dock, DamagedLayoutFilesAreRefusedWholeAndLeftAsTheyWere)
{
    TestSupport::TempFolder folder;
    const std::vector<BYTE> good = Farm().SaveToBytes();
    const std::wstring path = (folder.Root() / "bad.wtb").wstring();
    auto refused = [&](const std::vector<BYTE>& bytes) {
        WriteFile(path, bytes);
        const bool loaded = Farm().Load(path.c_str());
        EXPECT_EQ(ReadFile(path), bytes) << "the file is never written while loading";
        // Nothing of a refused file was applied.
        EXPECT_EQ(Farm().SaveToBytes(), good);
        return !loaded;
    };
    // Cut anywhere: inside the header, a field, a shed, a name, the frames.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_TRUE(refused(std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(length)))) << length;
    // Any byte changed: the check sum finds it.
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<BYTE> bytes = good;
        bytes[at] ^= 0x41;
        EXPECT_TRUE(refused(bytes)) << at;
    }

    // With a length and check sum that agree, the fields themselves are checked.
    // Offsets: 20 farm flags, 24 field count, 28 first field's flags, 32 its
    // height, 36 its shed count, 40 the first shed (size, best size,
    // expanded, pane count at 56, front at 60, first name's length at 64).
    struct Case
    {
        const char* what;
        size_t at;
        DWORD value;
    };
    const Case cases[] = {
        { "a newer version", 8, 2 },
        { "version 0", 8, 0 },
        { "unknown farm flags", 20, 0x100 },
        { "no fields", 24, 0 },
        { "a huge field count", 24, 0xFFFFFFFF },
        { "more fields than there are", 24, 16 },
        { "an unknown edge", 28, 0x1005 },
        { "a huge field height", 32, 0x7FFFFFFF },
        { "a negative field height", 32, 0xFFFFFFFF },
        { "a huge shed count", 36, 0xFFFFFFFF },
        { "a huge shed size", 40, 0x40000000 },
        { "expanded neither 0 nor 1", 52, 7 },
        { "a huge pane count", 56, 0xFFFFFFFF },
        { "no panes", 56, 0 },
        { "a front past the panes", 60, 2 },
        { "a front below -1", 60, 0xFFFFFFFE },
        { "a huge name length", 64, 0xFFFF },
        { "a name of no length", 64, 0 },
        { "a name no pane has", 66, 'Z' },
        { "a control character in a name", 66, 1 },
        { "the same pane twice", 66, 'B' },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = good;
        if (c.at == 64 || c.at == 66) {
            bytes[c.at] = BYTE(c.value);
            bytes[c.at + 1] = BYTE(c.value >> 8);
        } else {
            Put32(bytes, c.at, c.value);
        }
        EXPECT_TRUE(refused(Sealed(bytes))) << c.what;
    }
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    EXPECT_TRUE(refused(Sealed(longer))) << "bytes after the last record";
    EXPECT_TRUE(refused(Sealed(std::vector<BYTE>(2 << 20, 0)))) << "a file past the size bound";
    // The good bytes themselves load.
    WriteFile(path, good);
    EXPECT_TRUE(Farm().Load(path.c_str()));
}
