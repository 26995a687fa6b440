// A window with every common control, drawn into an image file that shows
// what the controls look like.
#include "ComctlTestSupport.h"
#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>
#include <set>

using namespace comctltest;

namespace {

// Builds one window holding a list, a tree, tabs, a trackbar, an edit field with its up-down
// control and a progress bar, then renders it through Qt into a single image. The image is saved
// for people to look at, and the test itself only checks that enough different colours appear in
// each control's area. The controls are filled first, then messages are pumped, and only then is
// the picture taken, so that it shows their final state.
TEST(ScreenshotTest, EveryCommonControlDrawsIntoTheWindowImage)
{
    Recorded().Clear();
    HWND parent = MakeParent(640, 360);
    ASSERT_TRUE(parent);
    HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);

    HWND list = MakeControl(parent, WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 150, 1);
    // A mask of 0 means that the whole set of extended styles is replaced by the value given, not
    // that nothing changes.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(c ? L"Size" : L"Layer");
        column.cx = c ? 80 : 150;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < 4; ++i) {
        LVITEMW item {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(i % 2 ? L"Outline" : L"Fill");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW select {};
    select.state = select.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));

    HWND tree = MakeControl(parent, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES, 320,
                            10, 300, 150, 2);
    TVINSERTSTRUCTW insert {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(L"Drawing");
    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // The same structure is used again for the children: only the parent and the text change, and
    // insertion at the end keeps them in the order listed.
    insert.hParent = root;
    for (LPCWSTR text : { L"Background", L"Shapes", L"Text" }) {
        insert.item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    // Expanded only after the children exist, so that there is something to open and the picture
    // shows all four entries.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));

    HWND tab = MakeControl(parent, WC_TABCONTROLW, 0, 10, 170, 300, 100, 3);
    for (LPCWSTR text : { L"General", L"Colour", L"Export" }) {
        TCITEMW item {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        // Index 9 lies past the end each time, so every tab is appended and the order of the loop
        // is kept.
        SendMessageW(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    HWND slider = MakeControl(parent, TRACKBAR_CLASSW, TBS_AUTOTICKS, 320, 170, 300, 36, 4);
    SendMessageW(slider, TBM_SETTICFREQ, 10, 0);
    SendMessageW(slider, TBM_SETPOS, TRUE, 35);
    HWND buddy = MakeControl(parent, L"Edit", WS_BORDER, 320, 220, 80, 22, 5);
    // With UDS_AUTOBUDDY the control takes the window before it in the z-order as its buddy, so
    // the edit field must be created directly before it. The position 12 set next then appears as
    // text in that field.
    HWND spin = MakeControl(parent, UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 16, 22, 6);
    SendMessageW(spin, UDM_SETPOS32, 0, 12);
    HWND progress = MakeControl(parent, PROGRESS_CLASSW, 0, 320, 260, 300, 18, 7);
    SendMessageW(progress, PBM_SETPOS, 60, 0);
    ASSERT_TRUE(list && tree && tab && slider && buddy && spin && progress);
    Pump();

    const QImage image = WidgetOf(parent)->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // VN_TEST_OUTPUT has to be a string literal, since it is joined to the file name at compile
    // time. Saving fails if that directory cannot be written.
    EXPECT_TRUE(image.save(QStringLiteral(VN_TEST_OUTPUT "/common_controls.png")));
    // Each control's area shows more than one colour: it drew itself.
    for (HWND control : { list, tree, tab, slider, spin, progress }) {
        RECT r;
        GetWindowRect(control, &r);
        // Turns the screen rectangle into the parent's coordinates. Only its width and height are
        // used below, while the place in the image comes from the Qt widgets.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
        const QPoint origin = WidgetOf(control)->mapTo(WidgetOf(parent), QPoint(0, 0));
        std::set<QRgb> colours;
        for (int y = 0; y < r.bottom - r.top; y += 2)
            for (int x = 0; x < r.right - r.left; x += 2)
                colours.insert(image.pixel(origin.x() + x, origin.y() + y));
        // Asks for at least three different colours, so a flat area or one with a single-coloured
        // frame fails. The control's id, the last argument of MakeControl, names the culprit in
        // the message.
        EXPECT_GT(colours.size(), 2u) << "control " << GetDlgCtrlID(control);
    }
    ImageList_Destroy(icons);
    DestroyWindow(parent);
    Pump();
}

} // namespace
