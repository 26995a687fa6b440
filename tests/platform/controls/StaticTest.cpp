// Statics: shown text and mnemonics, images, clicks with SS_NOTIFY only,
// owner drawing.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <QLabel>

using namespace ctltest;

namespace {

// Creates static controls in a Parent fixture, drives them with window messages and checks both
// sides of each result: what the Win32 calls answer, and what the Qt widget found with WidgetOf
// shows. Notifications and owner-draw requests end at the fixture, which the tests query by
// control or by message. Fonts, brushes and bitmaps stay the property of the test that made them,
// so it deletes them once the checks are over.
TEST(StaticTest, TextShowsWithoutItsMnemonicMarksUnlessNoPrefix)
{
    Parent parent;
    HWND label = parent.Make(L"Static", SS_LEFT, 1, L"&Name && more");
    HWND raw = parent.Make(L"Static", SS_LEFT | SS_NOPREFIX, 2, L"&Name");
    HWND right = parent.Make(L"Static", SS_RIGHT, 3, L"x");
    EXPECT_EQ(qobject_cast<QLabel *>(WidgetOf(label))->text(), QStringLiteral("Name & more"));
    EXPECT_EQ(qobject_cast<QLabel *>(WidgetOf(raw))->text(), QStringLiteral("&Name"));
    EXPECT_TRUE(qobject_cast<QLabel *>(WidgetOf(right))->alignment() & Qt::AlignRight);
    SetWindowTextW(label, L"&Other");
    EXPECT_EQ(qobject_cast<QLabel *>(WidgetOf(label))->text(), QStringLiteral("Other"));
    wchar_t buffer[16] {};
    GetWindowTextW(label, buffer, 16);
    // The window text keeps its marks although the widget drops them: the label shows "Other"
    // while L"&Other" comes back whole.
    EXPECT_EQ(std::wstring(buffer), L"&Other");
    EXPECT_EQ(SendMessageW(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST(StaticTest, TextShowsInTheFontGiven)
{
    Parent parent;
    HWND label = parent.Make(L"Static", SS_LEFT, 1, L"Heading");
    LOGFONTW lf {};
    // A negative height asks for the character height in pixels, not the cell height, so the
    // widget's pixel size must be exactly 20.
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, L"DejaVu Sans");
    HFONT bold = CreateFontIndirectW(&lf);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), bold);
    const QFont shown = WidgetOf(label)->font();
    EXPECT_TRUE(shown.bold());
    EXPECT_EQ(shown.pixelSize(), 20);
    // WM_SETFONT does not hand the font over. The label goes first, so that the font is not
    // deleted while a control still uses it.
    DestroyWindow(label);
    DeleteObject(bold);
}

TEST(StaticTest, ClicksReachTheParentOnlyWithNotify)
{
    Parent parent;
    HWND quiet = parent.Make(L"Static", SS_LEFT, 1, L"quiet");
    HWND notify = parent.Make(L"Static", SS_LEFT | SS_NOTIFY, 2, L"notify");
    EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    for (HWND label : { quiet, notify }) {
        // Sent straight to the control, the clicks skip hit testing. The empty list of the quiet
        // label therefore shows that the missing SS_NOTIFY itself holds the codes back.
        SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(label, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    }
    EXPECT_TRUE(parent.Codes(quiet).empty());
    EXPECT_EQ(parent.Codes(notify), (std::vector<int> { STN_CLICKED, STN_DBLCLK }));
    EXPECT_TRUE(WidgetOf(quiet)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(WidgetOf(notify)->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(StaticTest, ImagesAndOwnerDraw)
{
    Parent parent;
    HWND picture = parent.Make(L"Static", SS_BITMAP, 1);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    // The answer is the image held before, and a new control has none.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    EXPECT_FALSE(qobject_cast<QLabel *>(WidgetOf(picture))->pixmap().isNull());

    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // Set before the owner-drawn control exists, so its first WM_DRAWITEM already finds a painter.
    // The brush is captured by reference and must outlive the painting.
    parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
        if (message != WM_DRAWITEM)
            return false;
        const auto *dis = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        FillRect(dis->hDC, &dis->rcItem, brush);
        result = TRUE;
        return true;
    };
    HWND drawn = parent.Make(L"Static", SS_OWNERDRAW, 9, L"", 10, 60, 40, 20);
    EXPECT_EQ(VnGetWindowPixel(drawn, 20, 10), RGB(10, 20, 30));
    ASSERT_FALSE(parent.Of(WM_DRAWITEM).empty());
    EXPECT_EQ(parent.Of(WM_DRAWITEM).back().draw.CtlType, static_cast<UINT>(ODT_STATIC));
    // Frames and lines are widgets of their own too.
    for (DWORD type : { SS_BLACKFRAME, SS_GRAYRECT, SS_ETCHEDHORZ })
        EXPECT_TRUE(WidgetOf(parent.Make(L"Static", type, 20)));
    DeleteObject(brush);
    DeleteObject(bitmap);
}

} // namespace
