// Filter Effects and Instant 3-D opened by their commands: changes in the
// dialog show on the selected objects at once, Cancel gives the objects
// their earlier state byte for byte and OK records one step. The bitmap
// selector's remembered choice and its picture.
#include "../../commands/RunningProgram.h"

#include "dialogs/effects/BitmapSelectorDlg.h"
#include "dialogs/effects/EffectsPreview.h"
#include "dialogs/effects/LayerEffectsDlg.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/effects/DoFX.h"

#include <Vectrine/AttributesRes.h>
#include <Vectrine/MainFrameRes.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>

#include <vnpath.h>

#include <filesystem>

// The object as large as fits 10 pixels inside the window, in its middle:
// a tall, thin object is scaled by its height and centred across.
TEST(EffectsPreview, TheObjectFitsTenPixelsInsideInTheMiddle)
{
    struct Case { CRect client, object, world; };
    // In the first case 200 by 100 less the margins leaves 180 by 80 pixels. The height decides:
    // 10000 / 80 is 125 units a pixel, so the world is 25000 by 12500 around the object's centre
    // (500, 5000), which gives -12000 to 13000 and -1250 to 11250. In the second the width
    // decides, at 10000 / 100 units a pixel. An empty object, or a client only 20 wide that the
    // margins use up, gives an empty rectangle.
    const Case cases[] = {
        { CRect(0, 0, 200, 100), CRect(0, 0, 1000, 10000), CRect(-12000, -1250, 13000, 11250) },
        { CRect(0, 0, 120, 120), CRect(0, 0, 10000, 1000), CRect(-1000, -5500, 11000, 6500) },
        { CRect(0, 0, 200, 100), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0) },
        { CRect(0, 0, 20, 100), CRect(0, 0, 1000, 1000), CRect(0, 0, 0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEffectsPreview::WorldRect(c.client, c.object), c.world) << c.object.Width() << "x" << c.object.Height();
}

// Shared base of the dialog tests here: a derived class names its own dialog, and Form gives a
// text of the document that can be compared before and after an edit.
class EffectDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_LAYER_EFFECTS }; }

    // The archive form with every object's centre of rotation worked out,
    // which an edit forgets until asked.
    std::string Form(std::initializer_list<CBaseDo*> objects) const
    {
        for (CBaseDo* pObject : objects)
            pObject->GetRotationCentre();
        return ArchiveForm();
    }
};

TEST_F(EffectDialogs, FilterEffectsShowLiveAndCancelOrOkLeaveNoneOrOneStep)
{
    CBaseDo* first = Place(CRect(10000, 10000, 40000, 30000));
    CBaseDo* second = Place(CRect(50000, 10000, 60000, 50000));
    Select({ first, second });
    const std::string before = Form({ first, second });
    // The undo count before either run; both runs are measured against it.
    const int steps = doc->GetCmdStack().UndoSize();
    // Cancel runs first and must restore the objects, because the OK run starts from them and
    // again clicks the shadow button to turn the effect on.
    for (const int button : { IDCANCEL, IDOK }) {
        CAnsweredDialog::SetAnswer(IDD_LAYER_EFFECTS, [&](CDialog& shown) {
            // The cast relies on this answer being registered under the id of the layer effects
            // dialog.
            auto& dialog = static_cast<CVectrineLayerEffectsDlg&>(shown);
            // The slot buttons have consecutive ids, so the effect's slot number added to the
            // first id finds its button.
            shown.SendDlgItemMessage(IDC_EFFECT_SLOT0 + Raster::CDropShadowEffect::s_nSlot, BM_CLICK);
            EXPECT_NE(first->GetEffectsHolder()->GetDropShadow(), nullptr) << "live";
            EXPECT_NE(second->GetEffectsHolder()->GetDropShadow(), nullptr);
            // The live change is already on both objects here, but no undo step may exist until
            // OK.
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
            EXPECT_NE(dialog.GetPreview().GetImage(), nullptr);
            if (button == IDOK)
                return IDOK;
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            shown.ShowWindow(SW_SHOW);
            shown.UpdateWindow();
            EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/filter-effects.png")));
            // Sent as a command so that the dialog's own Cancel handling runs and takes the live
            // changes back.
            shown.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        });
        Command(ID_FORMAT_FILTER_EFFECTS);
        // The answer holds references to locals of this loop, so it is dropped before they go.
        ClearAnswers();
        if (button == IDCANCEL) {
            EXPECT_EQ(Form({ first, second }), before) << "Cancel";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
        }
    }
    // Cancel added nothing and OK added a single step, although two objects changed.
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    EXPECT_NE(second->GetEffectsHolder()->GetDropShadow(), nullptr);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Form({ first, second }), before);
}

class Instant3dDialog : public EffectDialogs
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_INSTANT_3D }; }

    // Reads the depth from the object itself, not from the dialog's field, so it shows what a live
    // change reached.
    static double Depth(CBaseDo* pObject) { return pObject->Get3dEffects()->GetParameters().GetDepth(); }
};

// Live changes reach every selected object from the first one's values;
// Cancel gives each its parameters and switch back, the one that was off
// included; OK with the switch off turns all off as one step.
TEST_F(Instant3dDialog, LiveChangesCancelToTheEarlierStateAndOkIsOneStep)
{
    CBaseDo* first = Place(CRect(10000, 10000, 40000, 30000));
    CBaseDo* second = Place(CRect(50000, 10000, 60000, 50000));
    // This is a copy, so the object changes only when SetParameters hands it back.
    Q3dApplet::Parameters deep = first->Get3dEffects()->GetParameters();
    deep.SetDepth(12000);
    first->Get3dEffects()->SetParameters(deep);
    // Only the first object is switched on. The second stays off, so that Cancel has two different
    // states to restore.
    first->Set3dEffectsEnabled(true);
    Select({ first, second });
    const std::string before = Form({ first, second });
    const int steps = doc->GetCmdStack().UndoSize();
    for (const int button : { IDCANCEL, IDOK }) {
        CAnsweredDialog::SetAnswer(IDD_INSTANT_3D, [&](CDialog& dialog) {
            EXPECT_EQ(dialog.GetDlgItemInt(IDC_THREED_DEPTH), 12000u) << "from the first object";
            // The new depth must reach the second object too and switch its effect on, though it
            // was off when the dialog opened.
            dialog.SetDlgItemInt(IDC_THREED_DEPTH, 20000, FALSE);
            EXPECT_TRUE(second->Has3dEffects()) << "live";
            EXPECT_EQ(Depth(second), 20000);
            // The click turns the switch off, so the OK run ends with the effect off for both
            // objects.
            dialog.SendDlgItemMessage(IDC_THREED_ON, BM_CLICK);
            EXPECT_FALSE(first->Has3dEffects());
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
            if (button == IDOK)
                return IDOK;
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            dialog.ShowWindow(SW_SHOW);
            dialog.UpdateWindow();
            EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/instant-3d.png")));
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        });
        Command(ID_FORMAT_INSTANT_3D);
        ClearAnswers();
        if (button == IDCANCEL) {
            EXPECT_TRUE(first->Has3dEffects());
            // The depth went from 12000 to 20000 in the dialog, so 12000 here shows the parameters
            // were restored, not just the switch.
            EXPECT_EQ(Depth(first), 12000);
            EXPECT_FALSE(second->Has3dEffects());
            EXPECT_EQ(Form({ first, second }), before) << "Cancel";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
        }
    }
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    EXPECT_FALSE(first->Has3dEffects());
    EXPECT_FALSE(second->Has3dEffects());
    Command(ID_EDIT_UNDO);
    // Undoing the one step brings back the first object's switch; the comparison of the whole form
    // covers the second one.
    EXPECT_TRUE(first->Has3dEffects());
    EXPECT_EQ(Form({ first, second }), before);
}

class BitmapSelectorDialog : public EffectDialogs
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_BITMAP_SELECTOR }; }

    // A user category of the name, with pictures of the widths: its index.
    static int Category(const wchar_t* name, std::initializer_list<int> widths)
    {
        CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
        table.NewCategory(name);
        // NewCategory's result isn't used, so the index is found by name. It stays -1 if the name
        // is missing, which the caller checks for.
        int index = -1;
        for (int i = 0; i < table.GetCount(); ++i)
            if (table.GetCategoryName(i) == name)
                index = i;
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn-bitmap-selector";
        std::filesystem::create_directories(folder);
        int n = 0;
        for (int width : widths) {
            // The files are numbered in the order of the widths, for example "Selector
            // Pictures0.png" for the 12 wide picture and "Selector Pictures1.png" for the 20 wide
            // one.
            const std::filesystem::path file = folder / (std::wstring(name) + std::to_wstring(n++) + L".png");
            // Only the width differs between the pictures, and the test uses it later to tell
            // which one was loaded.
            QuarnGDI::CLtBitmap bitmap(width, 10, 24);
            bitmap.Save(CString(file.c_str()));
            EXPECT_TRUE(table.AddBitmap(CString(VnFromNativePath(file.string()).c_str()), index, bitmap));
        }
        table.Rescan(index);
        EXPECT_EQ(table.GetBitmapCount(index), static_cast<int>(widths.size()));
        return index;
    }

    struct Seen {
        // The starting values differ from -1, which means no selection, and from a real count, so
        // an answer that never ran can't pass for a result.
        int category { -2 }, item { -2 }, cells { -1 };
        bool gridEnabled { false };
    };

    // Opens the selector; the answer sees it, may choose, and ends it.
    static CBitmapSelectorDlg& Run(CBitmapSelectorDlg& dialog, Seen& seen, int chooseCategory, int chooseItem, int button)
    {
        CAnsweredDialog::SetAnswer(IDD_BITMAP_SELECTOR, [&seen, chooseCategory, chooseItem, button](CDialog& shown) {
            auto& selector = static_cast<CBitmapSelectorDlg&>(shown);
            // A negative category chooses nothing, so that what is seen is the selection the
            // dialog opened with.
            if (chooseCategory >= 0) {
                shown.SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_SETCURSEL, chooseCategory);
                // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification is sent by hand. It
                // must come before the grid selection below, since the swatch belongs to the newly
                // chosen category.
                shown.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELECTOR_CATEGORIES, LBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(shown.GetDlgItem(IDC_SELECTOR_CATEGORIES)->m_hWnd));
                selector.GetGrid().SetCurSel(chooseItem);
            }
            // Read while the dialog is still open, because its list and grid windows are gone
            // after DoModal.
            seen.category = static_cast<int>(shown.SendDlgItemMessage(IDC_SELECTOR_CATEGORIES, LB_GETCURSEL));
            seen.item = selector.GetGrid().GetCurSel();
            seen.cells = selector.GetGrid().GetCount();
            seen.gridEnabled = selector.GetGrid().IsWindowEnabled() != FALSE;
            if (button == IDOK && chooseCategory >= 0) {
                std::filesystem::create_directories(VN_TEST_OUTPUT);
                shown.ShowWindow(SW_SHOW);
                shown.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/bitmap-selector.png")));
            }
            return button;
        });
        dialog.DoModal();
        // An empty answer replaces the one above, which refers to the caller's Seen.
        CAnsweredDialog::SetAnswer(IDD_BITMAP_SELECTOR, {});
        return dialog;
    }
};

// The remembered category and swatch come back; a category gone since gives
// the first and a swatch beyond the grid none; an empty category shows an
// empty, disabled grid; OK remembers the choice and its picture loads, and a
// picture gone since is reported by name.
TEST_F(BitmapSelectorDialog, RemembersTheChoiceFallsBackAndLoadsThePicture)
{
    // Two pictures, so the valid swatches are 0 and 1; the second category has none.
    const int pictures = Category(L"Selector Pictures", { 12, 20 });
    const int empty = Category(L"Selector Empty", {});
    ASSERT_GE(pictures, 0);
    ASSERT_GE(empty, 0);
    CWinApp* pApp = AfxGetApp();
    // Neither 99 nor 40 exists in the table, so the first dialog has to fall back for both values.
    pApp->WriteProfileInt(CBitmapSelectorDlg::RegistrySection, L"LastBitmapCat", 99);
    pApp->WriteProfileInt(CBitmapSelectorDlg::RegistrySection, L"LastBitmapItem", 40);
    Seen seen;
    {
        CBitmapSelectorDlg dialog(false, IDD_BITMAP_SELECTOR, view);
        Run(dialog, seen, -1, -1, IDCANCEL);
        EXPECT_EQ(seen.category, 0) << "a category gone since";
        EXPECT_EQ(seen.item, -1) << "a swatch beyond the grid";
    }
    {
        CBitmapSelectorDlg dialog(false, IDD_BITMAP_SELECTOR, view);
        Run(dialog, seen, empty, -1, IDCANCEL);
        EXPECT_EQ(seen.cells, 0);
        EXPECT_FALSE(seen.gridEnabled);
    }
    CString chosen;
    {
        CBitmapSelectorDlg dialog(false, IDD_BITMAP_SELECTOR, view);
        // Swatch 1 is the second picture, the one 20 pixels wide, which is why the loaded bitmap's
        // width is compared with 20 below.
        Run(dialog, seen, pictures, 1, IDOK);
        EXPECT_EQ(seen.cells, 2);
        EXPECT_TRUE(seen.gridEnabled);
        EXPECT_EQ(dialog.GetChosenCategory(), pictures);
        EXPECT_EQ(dialog.GetChosenItem(), 1);
        // The default of -5 is no valid index, so a value that was never written fails the
        // comparison.
        EXPECT_EQ(pApp->GetProfileInt(CBitmapSelectorDlg::RegistrySection, L"LastBitmapCat", -5), pictures);
        EXPECT_EQ(pApp->GetProfileInt(CBitmapSelectorDlg::RegistrySection, L"LastBitmapItem", -5), 1);
        const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = dialog.LoadChosenBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), 20);
        // The file name is kept beyond this dialog, because the next block deletes that file.
        chosen = dialog.GetChosenFile();
    }
    {
        CBitmapSelectorDlg dialog(false, IDD_BITMAP_SELECTOR, view);
        // Nothing is chosen here, so the category and swatch seen are those stored by the dialog
        // before.
        Run(dialog, seen, -1, -1, IDOK);
        EXPECT_EQ(seen.category, pictures) << "remembered";
        EXPECT_EQ(seen.item, 1);
        // The file goes only after OK has fixed the choice, so the load below meets a chosen
        // picture that no longer exists. The name is turned into a native path first.
        std::filesystem::remove(VnToNativePath(chosen.GetString()));
        // Earlier message boxes are cleared, so that the one counted below comes from this load.
        s_boxes.clear();
        EXPECT_EQ(dialog.LoadChosenBitmap(), nullptr);
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0], L"Failed to load " + std::wstring(chosen.GetString()) + L".");
    }
    CBitmapCategoryTable::Instance().DeleteCategory(empty);
    CBitmapCategoryTable::Instance().DeleteCategory(pictures);
    // Both categories put their files in this one folder, so it is removed once, after both are
    // deleted.
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "vn-bitmap-selector");
}
