// "HintPane" windows: the heading before the first line feed in bold above
// the hint, the hint wrapped to the box, the tooltip colours, and the font
// the window was given or the system font.
#include "dialogs/controls/HintPane.h"

#include <afxdc.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The box painted into memory: for each pixel row, how many pixels differ
// from the background.
struct Painted {
    COLORREF corner;
    std::vector<int> inkPerRow;
};

Painted Paint(const wchar_t* text, int width, int height)
{
    HWND hwnd = ::CreateWindowExW(0, L"HintPane", text, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  AfxGetInstanceHandle(), nullptr);
    auto* pane = dynamic_cast<CHintPane*>(CWnd::FromHandlePermanent(hwnd));
    EXPECT_NE(pane, nullptr);
    Painted painted { 0, std::vector<int>(static_cast<size_t>(height), 0) };
    if (pane == nullptr)
        return painted;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    pane->Paint(memory);
    painted.corner = memory.GetPixel(1, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            painted.inkPerRow[static_cast<size_t>(y)] += memory.GetPixel(x, y) != painted.corner;
    memory.SelectObject(old);
    ::DestroyWindow(hwnd);
    return painted;
}

// The runs of rows with ink: (first row, row count).
std::vector<std::pair<int, int>> Lines(const Painted& painted)
{
    std::vector<std::pair<int, int>> lines;
    for (int y = 0; y < static_cast<int>(painted.inkPerRow.size()); ++y) {
        if (painted.inkPerRow[static_cast<size_t>(y)] == 0)
            continue;
        if (!lines.empty() && lines.back().first + lines.back().second == y)
            ++lines.back().second;
        else
            lines.emplace_back(y, 1);
    }
    return lines;
}

int Ink(const Painted& painted, std::pair<int, int> line)
{
    int ink = 0;
    for (int y = line.first; y < line.first + line.second; ++y)
        ink += painted.inkPerRow[static_cast<size_t>(y)];
    return ink;
}

} // namespace

TEST(HintPane, HeadingIsBoldAboveTheWrappedHint)
{
    ASSERT_TRUE(RegisterHintPaneClass());
    const Painted both = Paint(L"Steps\nSteps", 200, 80);
    EXPECT_EQ(both.corner, ::GetSysColor(COLOR_INFOBK));
    const auto lines = Lines(both);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(Ink(both, lines[0]), Ink(both, lines[1])) << "the heading is the bolder of the same word";

    // A long hint wraps to the box: several lines, none wider than the box.
    const Painted wrapped = Paint(L"Steps\nThe number of steps between the two objects of the blend", 120, 120);
    EXPECT_GE(Lines(wrapped).size(), 3u);

    // Without a line feed the whole text is the hint, in one weight.
    const Painted plain = Paint(L"Steps", 200, 40);
    const auto plainLines = Lines(plain);
    ASSERT_EQ(plainLines.size(), 1u);
    EXPECT_EQ(Ink(plain, plainLines[0]), Ink(both, lines[1]));
}

TEST(HintPane, SplitsAtTheFirstLineFeedOnly)
{
    CString heading, hint;
    CHintPane::SplitText(L"A\nB\nC", heading, hint);
    EXPECT_EQ(heading, L"A");
    EXPECT_EQ(hint, L"B\nC");
    CHintPane::SplitText(L"Only", heading, hint);
    EXPECT_TRUE(heading.IsEmpty());
    EXPECT_EQ(hint, L"Only");
}
