// The font face box: the system's font families in the font manager's
// order, selection by a face's name or its beginning, Enter told to the
// toolbar, and each face drawn in itself while previews are on; the rows of
// the owner-drawn toolbar boxes.
#include "dialogs/controls/FontFaceToolbarCombo.h"
#include "dialogs/controls/FontSizeToolbarCombo.h"
#include "dialogs/controls/ToolbarComboCommands.h"

#include "dialogs/controls/ScreenFonts.h"

#include <Common/FontManager.h>
#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs the owner-drawn face and size boxes as real windows on a popup frame that is never shown.
// The fixture creates the frame, the toolbar and the face box in that order, since each is the
// parent of the next, and destroying the frame takes them all down. Selection is driven through
// the box's own methods and a hand-made Enter message, and the frame notes which box was current
// for each command. Drawing is checked by passing a filled-in DRAWITEMSTRUCT to DrawItem and
// reading pixels back from a bitmap.
constexpr UINT kFaceCommand = 40111;

// The using declaration makes DrawItem public here, so the sheet below can call it through a
// FaceCombo pointer.
class FaceCombo : public CFontFaceToolbarCombo
{
public:
    using CFontFaceToolbarCombo::DrawItem;
};

// Paints rows of the combo's list as the drop-down shows them.
class FaceListSheet : public CWnd
{
public:
    // Borrowed, not owned. Set it and m_rows before the window is created visible, because
    // painting reads both; with m_rows at 0 the loop ends before the pointer is touched.
    FaceCombo* m_pCombo { nullptr };
    int m_rows { 0 };

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // The window class is registered without a background brush, so nothing erases the client
        // area before this fill.
        dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
        for (int i = 0; i < m_rows && i < m_pCombo->GetCount(); ++i) {
            DRAWITEMSTRUCT item {};
            item.CtlType = ODT_COMBOBOX;
            item.itemID = static_cast<UINT>(i);
            item.itemAction = ODA_DRAWENTIRE;
            // With no selection GetCurSel gives CB_ERR, which is -1 and equals no row, so no row
            // is highlighted.
            item.itemState = i == m_pCombo->GetCurSel() ? ODS_SELECTED : 0;
            item.hDC = dc.GetSafeHdc();
            // Rows are stacked without gaps: row 2 spans from 2 to 3 times kItemHeight.
            item.rcItem = CRect(0, i * CFontFaceToolbarCombo::kItemHeight, client.right,
                                (i + 1) * CFontFaceToolbarCombo::kItemHeight);
            m_pCombo->DrawItem(&item);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FaceListSheet, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class FaceCommandTarget : public CWnd
{
public:
    // One entry for each command with the face box's id, in order of arrival. The pointers are not
    // owned.
    std::vector<CComboBox*> m_combos;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Only the id in the low word is compared. The notification code in the high word is
        // ignored, so any notification carrying this id adds an entry.
        if (LOWORD(wParam) == kFaceCommand)
            m_combos.push_back(GetCurrentToolbarCombo());
        return CWnd::OnCommand(wParam, lParam);
    }
};

class FontFaceCombo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on half-made
        // windows.
        ASSERT_TRUE(m_frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 400, 400), nullptr, 0));
        ASSERT_TRUE(m_toolBar.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30),
                                       &m_frame, 1));
        // For a drop-down box the height of 400 includes the opened list. CBS_HASSTRINGS makes the
        // owner-drawn box keep its strings, which GetLBText and FindStringExact rely on.
        ASSERT_TRUE(m_face.CreateButton(&m_toolBar, kFaceCommand, CRect(0, 0, 175, 400),
                                        CBS_DROPDOWN | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED));
    }
    void TearDown() override { m_frame.DestroyWindow(); }

    CString Item(int index) const
    {
        CString text;
        m_face.GetLBText(index, text);
        return text;
    }

    // The pixels of one row drawn as the list draws it.
    std::vector<COLORREF> DrawRow(int index, UINT state) { return DrawRow(m_face, index, state); }
    // Takes the base class so that the size box can be drawn too; DrawItem is virtual and reaches
    // the box's own version. The pixels come back row by row, so (x, y) is at y * 175 + x: (3, 2)
    // is element 353, and front() is the top left corner.
    std::vector<COLORREF> DrawRow(CComboBox& box, int index, UINT state)
    {
        CClientDC screen(&m_frame);
        CDC dc;
        CBitmap bitmap;
        dc.CreateCompatibleDC(&screen);
        // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap
        // and would give a picture without colours.
        bitmap.CreateCompatibleBitmap(&screen, 175, CFontFaceToolbarCombo::kItemHeight);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        DRAWITEMSTRUCT item {};
        item.CtlType = ODT_COMBOBOX;
        item.itemID = static_cast<UINT>(index);
        item.itemState = state;
        item.hDC = dc.GetSafeHdc();
        item.rcItem = CRect(0, 0, 175, CFontFaceToolbarCombo::kItemHeight);
        box.DrawItem(&item);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < CFontFaceToolbarCombo::kItemHeight; ++y)
            for (int x = 0; x < 175; ++x)
                pixels.push_back(dc.GetPixel(x, y));
        // The bitmap must leave the DC before its destructor runs, as GDI does not delete a
        // selected bitmap.
        dc.SelectObject(pOld);
        return pixels;
    }

    FaceCommandTarget m_frame;
    CWnd m_toolBar;
    FaceCombo m_face;
};

TEST_F(FontFaceCombo, ListsTheSystemsFamiliesInTheFontManagersOrder)
{
    const QCFontManager& fonts = QCFontManager::Instance();
    ASSERT_TRUE(fonts.HasFonts()) << "the box reads the system's families when the set is empty";
    ASSERT_GT(m_face.GetCount(), 0);
    // Fatal on a mismatch, because the loop uses the same index in the box and in the font
    // manager.
    ASSERT_EQ(m_face.GetCount(), fonts.GetNumFonts());
    for (int i = 0; i < m_face.GetCount(); ++i) {
        EXPECT_EQ(Item(i), fonts.GetFont(i)->faceName);
        // LF_FACESIZE counts the terminating null, so a name has at most 31 characters.
        EXPECT_LT(Item(i).GetLength(), LF_FACESIZE);
        if (i > 0) {
            // Strictly less, so two names that differ only in case fail as well as equal ones.
            EXPECT_LT(Item(i - 1).CompareNoCase(Item(i)), 0) << "sorted, each family once";
        }
    }
    // The system's families, as fontconfig lists them.
    for (const wchar_t* face : { L"DejaVu Sans", L"DejaVu Sans Mono", L"DejaVu Serif", L"Liberation Serif" })
        EXPECT_GE(m_face.FindStringExact(-1, face), 0) << face;
    EXPECT_EQ(&ScreenFontSet(), &fonts);
}

TEST_F(FontFaceCombo, SelectsAFaceByItsNameOrItsBeginningElseShowsTheText)
{
    struct Case {
        const wchar_t* text;
        bool exact;
        const wchar_t* selected;  // null: none
        const wchar_t* shown;
    };
    // "DejaVu Se" appears twice: as a beginning it finds DejaVu Serif, but as an exact name it
    // finds nothing and stays as typed text.
    const Case cases[] = {
        { L"DejaVu Sans Mono", true, L"DejaVu Sans Mono", L"DejaVu Sans Mono" },
        { L"dejavu sans", true, L"DejaVu Sans", L"DejaVu Sans" },
        { L"DejaVu Se", false, L"DejaVu Serif", L"DejaVu Serif" },
        { L"DejaVu Se", true, nullptr, L"DejaVu Se" },
        { L"No Such Face", false, nullptr, L"No Such Face" },
    };
    for (const Case& c : cases) {
        m_face.SelectByText(c.text, c.exact);
        const int selected = m_face.GetCurSel();
        if (c.selected)
            EXPECT_EQ(selected >= 0 ? Item(selected) : CString(), c.selected) << c.text;
        else
            EXPECT_EQ(selected, CB_ERR) << c.text;
        CString shown;
        m_face.GetWindowText(shown);
        EXPECT_EQ(shown, c.shown) << c.text;
    }

    // A typed face and Enter: the exact item is selected and the command
    // dispatched with the box current.
    m_face.SetWindowText(L"DejaVu Serif");
    // No message loop runs in the test, so the key press is built by hand and given straight to
    // PreTranslateMessage.
    MSG msg {};
    msg.hwnd = m_face.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_TRUE(m_face.PreTranslateMessage(&msg));
    // The last case of the table left nothing selected, so this selection comes from handling
    // Enter.
    EXPECT_EQ(Item(m_face.GetCurSel()), L"DejaVu Serif");
    EXPECT_EQ(m_face.GetLastNotification(), static_cast<UINT>(QUI_TBBN_ENTER));
    // Exactly one entry also shows that none of the SelectByText calls above sent the command.
    ASSERT_EQ(m_frame.m_combos.size(), 1u);
    EXPECT_EQ(m_frame.m_combos[0], &m_face);
}

TEST_F(FontFaceCombo, PreviewsDrawEachFaceInItself)
{
    EXPECT_FALSE(m_face.GetShowPreview());
    const int serif = m_face.FindStringExact(-1, L"DejaVu Serif");
    const int mono = m_face.FindStringExact(-1, L"DejaVu Sans Mono");
    ASSERT_GE(serif, 0);
    ASSERT_GE(mono, 0);
    // Taken before previews are switched on. Row and state are the same in both drawings, so a
    // difference can come only from the preview setting.
    const std::vector<COLORREF> plain = DrawRow(serif, 0);
    m_face.SetShowPreview(true);
    const std::vector<COLORREF> preview = DrawRow(serif, 0);
    EXPECT_NE(plain, preview) << "the name in its own face, not the box's";
    EXPECT_EQ(plain.front(), ::GetSysColor(COLOR_WINDOW));

    const std::vector<COLORREF> selected = DrawRow(mono, ODS_SELECTED);
    EXPECT_EQ(selected.front(), ::GetSysColor(COLOR_HIGHLIGHT));
    bool text = false;
    for (COLORREF pixel : selected)
        text = text || pixel == ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_TRUE(text) << "the selected name in the highlight's text colour";
    // The edit field is the edit control's.
    const std::vector<COLORREF> field = DrawRow(serif, ODS_COMBOBOXEDIT);
    // Every pixel equals the first one, so no text was drawn for the edit field.
    EXPECT_EQ(field, std::vector<COLORREF>(field.size(), field.front()));

    // The list as the user sees it.
    m_face.SelectByText(L"DejaVu Sans Mono", true);
    FaceListSheet sheet;
    sheet.m_pCombo = &m_face;
    // At most 20 rows. The count is set before CreateEx, which derives the window's height from
    // it.
    sheet.m_rows = std::min(m_face.GetCount(), 20);
    ASSERT_TRUE(sheet.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 175, sheet.m_rows * CFontFaceToolbarCombo::kItemHeight), nullptr, 0));
    // Forces the paint at once, so the image saved next already holds the rows.
    sheet.UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(sheet.m_hWnd, CString(VN_TEST_OUTPUT "/font-face-list.png")));
    sheet.DestroyWindow();
}

// The size box's rows: the size in the box's font, the selected one on the
// highlight, grey text while the box is disabled.
TEST_F(FontFaceCombo, SizeRowsAreDrawnByTheBox)
{
    // Its id is one above kFaceCommand, so the frame does not record its commands.
    CFontSizeToolbarCombo size;
    ASSERT_TRUE(size.CreateButton(&m_toolBar, kFaceCommand + 1, CRect(200, 0, 260, 200),
                                  CBS_DROPDOWN | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED));
    const int twelve = size.FindStringExact(-1, L"12");
    ASSERT_GE(twelve, 0);
    const auto has = [](const std::vector<COLORREF>& pixels, COLORREF colour) {
        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
    };
    const std::vector<COLORREF> plain = DrawRow(size, twelve, 0);
    EXPECT_EQ(plain.front(), ::GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(has(plain, ::GetSysColor(COLOR_WINDOWTEXT))) << "the size is written";
    const std::vector<COLORREF> selected = DrawRow(size, twelve, ODS_SELECTED);
    EXPECT_EQ(selected.front(), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(has(selected, ::GetSysColor(COLOR_HIGHLIGHTTEXT)));
    // The row is drawn with state 0 again, so the grey must come from the box's own disabled state
    // and not from an ODS_DISABLED flag.
    size.EnableWindow(FALSE);
    EXPECT_TRUE(has(DrawRow(size, twelve, 0), RGB(128, 128, 128)));
}

}  // namespace
