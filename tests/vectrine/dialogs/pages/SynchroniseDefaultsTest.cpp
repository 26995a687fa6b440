// Synchronize Defaults as drawn: the groups on bands of the button face, the
// attributes on the tree's own background; a press right of an item's text
// selects the item.
#include "../../commands/RunningProgram.h"

#include "dialogs/document/SynchroniseDefaultsDlg.h"
#include "model/defaults/SynchroniseDefaultsTable.h"

#include <Vectrine/CommandsRes.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <filesystem>

class SynchroniseDefaults : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_SYNCHRONISE_DEFAULTS }; }
};

TEST_F(SynchroniseDefaults, GroupsLieOnBandsAndAPressBesideATextSelectsIt)
{
    COLORREF groupEnd = 0, attributeEnd = 0;
    bool selected = false;
    CAnsweredDialog::SetAnswer(IDD_SYNCHRONISE_DEFAULTS, [&](CDialog& dialog) {
        CSynchroniseDefaultsTree& tree = dynamic_cast<CSynchroniseDefaultsDlg&>(dialog).GetTree();
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        const std::string path = VN_TEST_OUTPUT "/synchronize-defaults.png";
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(path.c_str())));
        // The colours at the right end of the first group's row and of its
        // first attribute's row, read back from the picture of the dialog.
        HTREEITEM hGroup = tree.GetRootItem();
        HTREEITEM hAttribute = tree.GetChildItem(hGroup);
        CRect groupRow, attributeRow;
        tree.GetItemRect(hGroup, &groupRow, FALSE);
        tree.GetItemRect(hAttribute, &attributeRow, FALSE);
        tree.MapWindowPoints(&dialog, &groupRow);
        tree.MapWindowPoints(&dialog, &attributeRow);
        QuarnGDI::CLtBitmap picture;
        if (picture.Load(CString(path.c_str()))) {
            // A picture of the whole window has the client past the frame.
            CRect window, client;
            dialog.GetWindowRect(&window);
            dialog.GetClientRect(&client);
            dialog.ClientToScreen(&client);
            const CPoint origin =
                picture.Width() == client.Width() ? CPoint(0, 0) : CPoint(client.TopLeft() - window.TopLeft());
            const auto at = [&](const CRect& row) {
                const DWORD argb = picture.GetPixel(origin.x + row.right - 6, origin.y + row.CenterPoint().y);
                return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            };
            groupEnd = at(groupRow);
            attributeEnd = at(attributeRow);
        }
        CRect text;
        tree.GetItemRect(hAttribute, &text, TRUE);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.right + 20, text.CenterPoint().y));
        tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.right + 20, text.CenterPoint().y));
        selected = tree.GetSelectedItem() == hAttribute;
        return IDCANCEL;
    });
    Command(ID_DEFAULTS_SYNC_SETTINGS);
    EXPECT_EQ(groupEnd, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(attributeEnd, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(selected);
}
