// The gradient fill and transparency editors opened by their commands on a
// selected rectangle: keys added, dragged and placed through the stops
// control and the position edit, one undoable change after OK, and the
// fill untouched by Cancel or by OK without a change.
#include "../../commands/RunningProgram.h"

#include "Vectrine/FillsRes.h"
#include "dialogs/fills/AddToFillGalDial.h"
#include "dialogs/fills/AddToTransGalDial.h"
#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/GradientFillDlg.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "dialogs/fills/TransparencySolidEditorDlg.h"
#include "studio/editors/FillSwatchFlyout.h"
#include "studio/editors/GradientStopsWnd.h"
#include "studio/editors/VnLinearSwatchFlyouts.h"
#include <QuarnUiGdi/FillSwatchFlyoutBase.h>
#include <QuarnUiGdi/GridCell.h>
#include <QuarnUiGdi/SplineWnd.h>

#include <QUI/Flyout.h>
#include <QuarnUiGdi/ColourDlg.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>

#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <afxcmn.h>

#include <algorithm>
#include <memory>
#include <vector>

CVectrineApp theApp;

namespace {

// Packs a client point the way mouse messages carry it: x in the low word, y in the high word. The
// cast through short keeps the sign bits of a negative coordinate, so x = -1 travels as 0xFFFF and
// reads back as -1.
LPARAM MouseAt(CPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Lists the key positions of a gradient in key order, on the scale where 10000 is 100 %. A fill
// that is no gradient gives an empty list, so a comparison with expected positions fails cleanly
// instead of going through a null pointer. Transparencies can be passed too, as the transparency
// test does.
std::vector<int> Positions(const QuarnGDI::CFill& fill)
{
    std::vector<int> positions;
    const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill);
    if (pGradient == nullptr)
        return positions;
    const QuarnGDI::ColourIntPairs& keys = pGradient->GetColourIntPairs();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        positions.push_back(keys[i].GetPosition());
    return positions;
}

// Draws the window and saves it as an image under VN_TEST_OUTPUT. The ASSERT inside returns from
// this helper only: the calling test runs on after a failure here, though it is still marked as
// failed.
void SavePicture(CWnd& window, const char* name)
{
    // An answered dialog is never shown; show it for its picture.
    window.ShowWindow(SW_SHOWNA);
    // The redraw is forced and the queue pumped before the grab, so that the picture has the state
    // just set and not an earlier one.
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    QWidget* pWidget = vn::user::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    EXPECT_TRUE(pWidget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/") + QString::fromUtf8(name)));
}

// Drags the key under `from` on the stops control to `to`.
void Drag(CWnd& stops, CPoint from, CPoint to)
{
    // The three messages are sent, not posted, so the control has handled the whole gesture when
    // this returns. With `from` equal to `to` it serves as a click: several tests use it so to
    // select a key, or to add one where none lies.
    stops.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(from));
    stops.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MouseAt(to));
    stops.SendMessage(WM_LBUTTONUP, 0, MouseAt(to));
}

} // namespace

// Fixture for the editor tests. A test gives CAnsweredDialog a callback for a dialog id, then runs
// the command or DoModal that opens the dialog; the callback acts as the user and its return value
// is the dialog's answer.
class GradientEditors : public RunningProgram
{
protected:
    // Each dialog id given to CAnsweredDialog::SetAnswer in these tests is in this list; a test
    // that answers another dialog needs its id added here.
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_GRADIENT_FILL, IDD_GRADIENT_TRANSP, IDD_PLASMA_FILL, IDD_PLASMA_TRANSP,
                                                            IDD_SOLID_TRANSP, IDD_THREE_FOUR_FILL, IDD_THREE_FOUR_TRANSP,
                 IDD_ADD_FILL_GALLERY }; }

    // Places a rectangle, gives it a linear gradient with only the two end keys, and selects it so
    // that the next format command works on it. Having no inner key matters: any further key found
    // later was put there by the editor.
    CPolyCurveDo* RedToBlueRectangle()
    {
        CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
        QuarnGDI::CFillLinear linear;
        QuarnGDI::ColourIntPairs keys;
        keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(220, 30, 30)), 0));
        keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(30, 60, 220)), 10000));
        linear.SetColourIntPairs(keys);
        // The controls are taken from the object's bounds, so the object has to be placed before
        // the fill is prepared.
        linear.SetDefaultControls(pObject->GetBoundsRect(0));
        pObject->SetFill(linear, false, true);
        Select({ pObject });
        return pObject;
    }
};

TEST_F(GradientEditors, KeysAddedDraggedAndPlacedInTheEditorAreOneUndoableChange)
{
    CPolyCurveDo* pObject = RedToBlueRectangle();
    // Taken after the rectangle has its fill, so that comparing against it after one undo covers
    // the editor's change alone.
    const std::string before = ArchiveForm(doc);
    std::vector<bool> deleteEnabled;
    // Where a key dropped at a pixel lands, and where one is added.
    int quarter = 0, middle = 0;
    // The callback runs while Command below has the dialog open, not here. It captures locals by
    // reference, which is sound because they outlive that call, and most of the results are
    // checked after the dialog has closed.
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
        auto& editor = dynamic_cast<CGradientDlgBase&>(dialog);
        CGradientStopsWnd& stops = *editor.GetStops();
        const int markers = stops.GetMarkerStrip().CenterPoint().y;
        // A pixel covers more than one position, so a key dropped at 2500 may land slightly off
        // it. Going from position to pixel and back gives the value the control itself can reach,
        // which allows an exact comparison later.
        quarter = stops.XToPosition(stops.PositionToX(2500));
        middle = stops.XToPosition(stops.PositionToX(5000));
        // The end key is selected first: it may not go.
        deleteEnabled.push_back(dialog.GetDlgItem(IDC_KEY_DELETE)->IsWindowEnabled());
        // A key added at the middle, dragged to a quarter; another added at three quarters.
        Drag(stops, CPoint(stops.PositionToX(5000), markers), CPoint(stops.PositionToX(2500), markers));
        // Pressed and released with no move between, this adds a key at 7500 and leaves it
        // selected; the Delete button and the position edit now refer to that key.
        stops.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(CPoint(stops.PositionToX(7500), markers)));
        stops.SendMessage(WM_LBUTTONUP, 0, MouseAt(CPoint(stops.PositionToX(7500), markers)));
        deleteEnabled.push_back(dialog.GetDlgItem(IDC_KEY_DELETE)->IsWindowEnabled());
        // Typed past the end, the key stops at 100 %.
        dialog.SetDlgItemTextW(IDC_KEY_POSITION, L"150");
        // Setting the text moves no focus, so the notification of leaving the edit is sent by
        // hand. It is on leaving that the typed 150 is brought back to 100 %, which is position
        // 10000.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KEY_POSITION, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_KEY_POSITION)->GetSafeHwnd()));
        // The first key's segment takes the slow-fast-slow shape.
        Drag(stops, CPoint(stops.PositionToX(0), markers), CPoint(stops.PositionToX(0), markers));
        // CB_SETCURSEL changes the selection without telling the parent, so CBN_SELCHANGE has to
        // follow by hand or the dialog would never learn of the preset.
        dialog.SendDlgItemMessage(IDC_PROFILE_PRESETS, CB_SETCURSEL, 1, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROFILE_PRESETS, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_PROFILE_PRESETS)->GetSafeHwnd()));
        dialog.UpdateWindow();
        SavePicture(dialog, "gradient_fill_editor.png");
        return IDOK;
    });
    Command(ID_FORMAT_FILL);
    // False for the end key the dialog opened on, true for the inner key added at 7500.
    EXPECT_EQ(deleteEnabled, (std::vector<bool> { false, true }));
    const QuarnGDI::CFill& edited = pObject->GetFill(false, true);
    ASSERT_NE(dynamic_cast<const QuarnGDI::CFillLinear*>(&edited), nullptr);
    // Guards the round trip itself: if the control were so narrow that a pixel spanned more than
    // half a per cent, the exact check below would prove little.
    EXPECT_NEAR(quarter, 2500, 50);
    // The key dragged to a quarter, then two keys at 10000: the one added at 7500 and typed to 150
    // %, and the original end key. Keys may share a position, and neither swallows the other.
    EXPECT_EQ(Positions(edited), (std::vector<int> { 0, quarter, 10000, 10000 }));
    const auto& keys = static_cast<const QuarnGDI::CFillGradient&>(edited).GetColourIntPairs();
    // The curve belongs to the key that starts a segment. The preset was chosen with the key at 0
    // selected, so key 0 is curved and key 1 keeps its straight segment.
    EXPECT_FALSE(keys[0].IsStraight());
    EXPECT_TRUE(keys[1].IsStraight());
    // The added key took the gradient's colour where it was added.
    QuarnGDI::ColourIntPairs redToBlue;
    redToBlue.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(220, 30, 30)), 0));
    redToBlue.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(30, 60, 220)), 10000));
    // The expected colour is read from the two-key gradient at `middle`, not at `quarter`: a key
    // takes its colour where it is added and carries it along when dragged.
    EXPECT_EQ(keys[1].GetColour()->GetRGB(), redToBlue.GetRGBAt(middle));

    // A single undo must bring back the whole earlier document, although the editor added two
    // keys, moved one and changed a profile.
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(doc), before));
}

TEST_F(GradientEditors, CancelAndOkWithoutAChangeLeaveTheFillAsItWas)
{
    CPolyCurveDo* pObject = RedToBlueRectangle();
    // GetFill returns a reference to the object's fill, which an editor may replace, so the
    // comparison needs a copy of its own.
    const std::unique_ptr<QuarnGDI::CFill> original(pObject->GetFill(false, true).Clone());
    // Two ways to leave the fill alone: a real edit dropped by Cancel, and OK with nothing edited.
    // The second would catch an editor that alters the fill merely by loading it and writing it
    // back.
    for (const int answer : { IDCANCEL, IDOK }) {
        CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
            if (answer == IDCANCEL) {
                CGradientStopsWnd& stops = *dynamic_cast<CGradientDlgBase&>(dialog).GetStops();
                const int y = stops.GetMarkerStrip().CenterPoint().y;
                // No key lies at 4000, so the press adds one and the drag moves it to 6000.
                // Without this edit the Cancel case would have nothing to discard.
                Drag(stops, CPoint(stops.PositionToX(4000), y), CPoint(stops.PositionToX(6000), y));
            }
            return answer;
        });
        Command(ID_FORMAT_FILL);
        EXPECT_TRUE(pObject->GetFill(false, true) == *original) << answer;
    }
}

TEST_F(GradientEditors, TheTransparencyEditorMovesLevelsAndShowsThemAsLevels)
{
    CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
    QuarnGDI::CTransparencyLinear linear;
    QuarnGDI::ColourIntPairs keys;
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(255), 0));
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(40), 6000));
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(0), 10000));
    linear.SetColourIntPairs(keys);
    linear.SetDefaultControls(pObject->GetBoundsRect(0));
    pObject->SetTransparency(linear);
    Select({ pObject });
    int moved = 0;
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_TRANSP, [&](CDialog& dialog) {
        CGradientStopsWnd& stops = *dynamic_cast<CGradientDlgBase&>(dialog).GetStops();
        const int y = stops.GetMarkerStrip().CenterPoint().y;
        // As with the fill editor, the reachable position nearest 3000 is worked out first, so
        // that the stored one can be compared exactly.
        moved = stops.XToPosition(stops.PositionToX(3000));
        Drag(stops, CPoint(stops.PositionToX(6000), y), CPoint(stops.PositionToX(3000), y));
        dialog.UpdateWindow();
        SavePicture(dialog, "gradient_transparency_editor.png");
        return IDOK;
    });
    Command(ID_FORMAT_TRANSPARENCY);
    EXPECT_NEAR(moved, 3000, 50);
    // Only the inner key moved, from 6000 to `moved`. The end keys hold their places, and the
    // order of the keys is unchanged since the new position still lies between them.
    EXPECT_EQ(Positions(pObject->GetTransparency()), (std::vector<int> { 0, moved, 10000 }));
}

TEST_F(GradientEditors, ThePlasmaEditorTakesOnlyParametersWithinTheirRanges)
{
    CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
    QuarnGDI::CFillFractal plasma;
    QuarnGDI::ColourIntPairs keys;
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(250, 240, 200)), 0));
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(200, 60, 20)), 5000));
    keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(40, 20, 90)), 10000));
    plasma.SetColourIntPairs(keys);
    plasma.SetSeed(37);
    plasma.SetDefaultControls(pObject->GetBoundsRect(0));
    pObject->SetFill(plasma, false, true);
    Select({ pObject });
    std::vector<int> shown;
    CAnsweredDialog::SetAnswer(IDD_PLASMA_FILL, [&](CDialog& dialog) {
        // Types a value into an edit and records what the edit then shows. Without `leave` the
        // text stays as typed, even when out of range; with it the focus loss is reported and the
        // editor puts back a valid value in place of a refused one. GetDlgItemInt gives 0 for text
        // it can't read.
        const auto type = [&](UINT id, const wchar_t* text, bool leave) {
            dialog.SetDlgItemTextW(static_cast<int>(id), text);
            if (leave)
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                                   reinterpret_cast<LPARAM>(dialog.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
            shown.push_back(static_cast<int>(dialog.GetDlgItemInt(static_cast<int>(id), nullptr, TRUE)));
        };
        shown.push_back(static_cast<int>(dialog.GetDlgItemInt(IDC_PLASMA_SEED, nullptr, TRUE)));
        type(IDC_PLASMA_GRAIN, L"0", true);
        type(IDC_PLASMA_GRAIN, L"75", false);
        type(IDC_PLASMA_SIZE, L"63", false);
        type(IDC_PLASMA_SIZE, L"1025", true);
        type(IDC_PLASMA_SIZE, L"64", false);
        // The seed's up-down stops where the edit does.
        type(IDC_PLASMA_SEED, L"99", false);
        CWnd* pSpin = dialog.GetDlgItem(IDC_PLASMA_SEED_SPIN);
        // Three steps up from 99 would reach 102 if nothing held them; the recorded value must be
        // 100.
        for (int step = 0; step < 3; ++step)
            pSpin->SendMessage(WM_KEYDOWN, VK_UP, 0);
        shown.push_back(static_cast<int>(dialog.GetDlgItemInt(IDC_PLASMA_SEED, nullptr, TRUE)));
        // CheckDlgButton sets the mark but sends no BN_CLICKED, so the dialog is told separately;
        // otherwise it wouldn't know of the change.
        dialog.CheckDlgButton(IDC_TILE_INVERTED, BST_CHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TILE_INVERTED, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_TILE_INVERTED)->GetSafeHwnd()));
        EXPECT_FALSE(dynamic_cast<CGradientDlgBase&>(dialog).GetDlgItem(IDC_KEY_DELETE)->IsWindowEnabled());
        SavePicture(dialog, "plasma_fill_editor.png");
        return IDOK;
    });
    Command(ID_FORMAT_FILL);
    // In order: the seed as opened (37); grain 0 refused on leaving, showing 40; grain 75; size 63
    // still as typed; size 1025 refused on leaving, showing 128 rather than 63, which was not
    // taken either; size 64; seed 99; and the seed after three steps, 100.
    EXPECT_EQ(shown, (std::vector<int> { 37, 40, 75, 63, 128, 64, 99, 100 }));
    const auto* pResult = dynamic_cast<const QuarnGDI::CFillFractal*>(&pObject->GetFill(false, true));
    ASSERT_NE(pResult, nullptr);
    // These values were typed without leaving their edits, so a valid entry counts as soon as it
    // is typed, and only the correction of a bad one waits for the focus loss.
    EXPECT_EQ(pResult->GetGrain(), 75);
    EXPECT_EQ(pResult->GetResolution(), 64);
    EXPECT_EQ(pResult->GetSeed(), 100);
    EXPECT_TRUE(pResult->IsTileInverted());
    // The fill stays where it lay on the object.
    EXPECT_EQ(CPoint(pResult->GetControl(0)), CPoint(plasma.GetControl(0)));
}

// The conversions are static, so a plain TEST is enough and no document or dialog is needed.
TEST(SolidTransparency, PercentAndLevelRoundToTheNearestTiesToEven)
{
    // A level is percent * 255 / 100. The ties show the rule: 50 % is 127.5 and goes up to 128, 30
    // % is 76.5 and goes down to 76, 10 % is 25.5 and goes up to 26. Above 100 % the level stays
    // at 255.
    const std::pair<int, int> toLevel[] = { { 0, 0 }, { 50, 128 }, { 30, 76 }, { 100, 255 }, { 10, 26 }, { 150, 255 } };
    for (const auto& [percent, level] : toLevel)
        EXPECT_EQ(CTransparencySolidEditorDlg::PercentToLevel(percent), level) << percent;
    // The way back is level * 100 / 255: 76 gives 29.8, so 30, and 127 gives 49.8, so 50. Several
    // levels share a percentage, hence a level need not survive the trip: 127 shows as 50 %, which
    // converts to 128.
    const std::pair<int, int> toPercent[] = { { 255, 100 }, { 128, 50 }, { 0, 0 }, { 76, 30 }, { 127, 50 } };
    for (const auto& [level, percent] : toPercent)
        EXPECT_EQ(CTransparencySolidEditorDlg::LevelToPercent(level), percent) << level;
}

TEST_F(GradientEditors, TheSolidTransparencyEditorKeepsSliderEditAndLevelTogether)
{
    CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
    pObject->SetTransparency(QuarnGDI::CTransparencyFlat(128));
    Select({ pObject });
    std::vector<std::pair<int, int>> seen;  // edit, slider
    CString description;
    CAnsweredDialog::SetAnswer(IDD_SOLID_TRANSP, [&](CDialog& dialog) {
        // Records both controls at once, so that a step which updates one and leaves the other
        // behind shows up as an unequal pair.
        const auto look = [&] {
            seen.emplace_back(static_cast<int>(dialog.GetDlgItemInt(IDC_SOLID_TRANSP_OPACITY, nullptr, FALSE)),
                              static_cast<int>(dialog.SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_GETPOS, 0, 0)));
        };
        look();
        // Typed above 100, it is 100 (and the up-down shows so).
        dialog.SetDlgItemTextW(IDC_SOLID_TRANSP_OPACITY, L"150");
        look();
        // An emptied edit is not taken as zero. It reads as 0 only because GetDlgItemInt returns
        // that for text without a number; the slider has to stay at 100.
        dialog.SetDlgItemTextW(IDC_SOLID_TRANSP_OPACITY, L"");
        look();
        // The slider moved to 30: the edit follows.
        dialog.SendDlgItemMessage(IDC_KEY_LEVEL_SLIDER, TBM_SETPOS, TRUE, 30);
        // TBM_SETPOS moves the thumb without notifying the parent, so the scroll message a user's
        // drag would cause is sent by hand.
        dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 30),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_KEY_LEVEL_SLIDER)->GetSafeHwnd()));
        look();
        description = static_cast<CTransparencySolidEditorDlg&>(dialog).GetDescription();
        SavePicture(dialog, "solid_transparency_editor.png");
        return IDOK;
    });
    Command(ID_FORMAT_TRANSPARENCY);
    // Level 128 opens as 50 on both; 150 becomes 100 on both; the empty edit reads 0 beside a
    // slider still at 100; and the slider's 30 reaches the edit.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> { { 50, 50 }, { 100, 100 }, { 0, 100 }, { 30, 30 } }));
    EXPECT_EQ(description, L"Opacity 30%");
    const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(&pObject->GetTransparency());
    ASSERT_NE(pFlat, nullptr);
    // 30 % is 76.5, and the tie goes to the even level 76.
    EXPECT_EQ(pFlat->GetLevel(), 76);
}

TEST_F(GradientEditors, AThreeColourFillKeepsItsTopRightCornerAtTheTopLeft)
{
    CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
    QuarnGDI::CFillThreeColour three;
    // A three-colour fill uses corners 0 to 2 only. The dialog is shared with the four-colour
    // fill, so the controls of corner 3 have no key to show.
    three.SetDefaultControls(pObject->GetBoundsRect(0));
    pObject->SetFill(three, false, true);
    Select({ pObject });
    // The colour selector behind the flyout's "More Colours..." answers red.
    QUIFlyout::SetAnswer([](QUIFlyout& flyout) {
        auto& swatches = static_cast<FillSwatchFlyout&>(flyout);
        // Stands in for a press on the flyout's More button, which in turn opens the colour dialog
        // answered below. Both answers must be set before the corner's button is pressed.
        flyout.SendMessage(WM_COMMAND, MAKEWPARAM(FillSwatchFlyout::IdMoreColours, BN_CLICKED),
                           reinterpret_cast<LPARAM>(swatches.GetMoreButton().GetSafeHwnd()));
    });
    QuarnUiGdi::CColourDlg::SetAnswer([](QuarnUiGdi::CColourDlg& dialog) {
        dialog.SetColour(QuarnGDI::CRGBColour(RGB(255, 0, 0)));
        return IDOK;
    });
    CRect topLeft, moved;
    bool hidden = false;
    CString shown;
    CAnsweredDialog::SetAnswer(IDD_THREE_FOUR_FILL, [&](CDialog& dialog) {
        // GetWindowRect gives screen coordinates; turned into the dialog's own, the rectangles can
        // be compared wherever the dialog lies.
        const auto rectOf = [&](UINT id) {
            CRect rect;
            dialog.GetDlgItem(static_cast<int>(id))->GetWindowRect(&rect);
            dialog.ScreenToClient(&rect);
            return rect;
        };
        topLeft = rectOf(IDC_CORNER3_COLOUR);
        moved = rectOf(IDC_CORNER2_COLOUR);
        hidden = !dialog.GetDlgItem(IDC_CORNER3_COLOUR)->IsWindowVisible() &&
                 !dialog.GetDlgItem(IDC_CORNER3_TINT)->IsWindowVisible();
        // Pressing the corner's button runs the flyout and then the colour dialog. The message is
        // sent, so both have been answered by the time the button's text is read.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CORNER2_COLOUR, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_CORNER2_COLOUR)->GetSafeHwnd()));
        dialog.GetDlgItemTextW(IDC_CORNER2_COLOUR, shown);
        dialog.SetDlgItemTextW(IDC_CORNER0_TINT, L"+40%");
        SavePicture(dialog, "three_colour_fill_editor.png");
        return IDOK;
    });
    Command(ID_FORMAT_FILL);
    // The flyout and colour dialog answers outlast the test unless cleared, and would then reply
    // to whatever a later test opens.
    QUIFlyout::SetAnswer({});
    QuarnUiGdi::CColourDlg::SetAnswer({});
    // Corner 2 takes over the place that corner 3 has in the dialog's layout; the names in the
    // resource ids do not tell where a control ends up.
    EXPECT_EQ(moved.TopLeft(), topLeft.TopLeft());
    EXPECT_TRUE(hidden);
    EXPECT_EQ(shown, L"FF0000");
    const auto* pResult = dynamic_cast<const QuarnGDI::CFillThreeColour*>(&pObject->GetFill(false, true));
    ASSERT_NE(pResult, nullptr);
    // The index of a key is its corner number: key 2 took the red and key 0 the tint. The edit
    // shows a lightening of +40% where the colour itself holds 60, that is 100 - 40.
    EXPECT_EQ(pResult->GetColourIntPairs()[2].GetColour()->GetRGB(), RGB(255, 0, 0));
    EXPECT_EQ(pResult->GetColourIntPairs()[0].GetColour()->GetTint(), 60);
}

TEST_F(GradientEditors, CornerOpacitiesShowAndStoreAsPerCent)
{
    CPolyCurveDo* pObject = Place(CRect(20000, 20000, 220000, 120000));
    QuarnGDI::CTransparencyFourPoint four;
    QuarnGDI::ColourIntPairs keys;
    // The levels are chosen to differ from corner to corner, so that two corners swapped in
    // loading or storing would be noticed.
    for (const auto& [level, position] : { std::pair { 128, 0 }, { 255, 3000 }, { 0, 6000 }, { 64, 10000 } })
        keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(level), position));
    four.SetColourIntPairs(keys);
    four.SetDefaultControls(pObject->GetBoundsRect(0));
    pObject->SetTransparency(four);
    Select({ pObject });
    const std::unique_ptr<QuarnGDI::CFill> original(pObject->GetTransparency().Clone());
    std::vector<int> shown;
    // One callback serves both openings of the dialog: with this false it only reads the four
    // edits and answers OK, with it true it edits as well.
    bool change = false;
    CAnsweredDialog::SetAnswer(IDD_THREE_FOUR_TRANSP, [&](CDialog& dialog) {
        for (UINT id : { IDC_CORNER0_OPACITY, IDC_CORNER1_OPACITY, IDC_CORNER2_OPACITY, IDC_CORNER3_OPACITY })
            shown.push_back(static_cast<int>(dialog.GetDlgItemInt(static_cast<int>(id), nullptr, FALSE)));
        if (!change)
            return IDOK;
        dialog.SetDlgItemTextW(IDC_CORNER2_OPACITY, L"50");
        // Not a percentage: not taken, and shown as it was once left.
        dialog.SetDlgItemTextW(IDC_CORNER3_OPACITY, L"101");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CORNER3_OPACITY, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_CORNER3_OPACITY)->GetSafeHwnd()));
        shown.push_back(static_cast<int>(dialog.GetDlgItemInt(IDC_CORNER3_OPACITY, nullptr, FALSE)));
        SavePicture(dialog, "four_point_transparency_editor.png");
        return IDOK;
    });
    // OK without a change: the same transparency.
    Command(ID_FORMAT_TRANSPARENCY);
    // Showing 64 as 25 % and storing it again must not disturb the transparency when the user has
    // changed nothing, positions 3000 and 6000 included.
    EXPECT_TRUE(pObject->GetTransparency() == *original);
    EXPECT_EQ(shown, (std::vector<int> { 50, 100, 0, 25 }));
    change = true;
    shown.clear();
    Command(ID_FORMAT_TRANSPARENCY);
    // The first four values are read before the edits, so corner 2 still shows 0 here. The fifth
    // is corner 3 after leaving it: the refused 101 has given way to 25 again.
    EXPECT_EQ(shown, (std::vector<int> { 50, 100, 0, 25, 25 }));
    const auto& result = static_cast<const QuarnGDI::CFillGradient&>(pObject->GetTransparency()).GetColourIntPairs();
    // Corner 2 took 50 %, that is 127.5 and so level 128. Corner 3 keeps 64, since 101 was
    // refused. The low byte of the colour is enough to read a grey level.
    EXPECT_EQ(result[2].GetColour()->GetRGB() & 0xFF, 128u);
    EXPECT_EQ(result[3].GetColour()->GetRGB() & 0xFF, 64u);
}

TEST_F(GradientEditors, AddToGalleryProposesTheFirstFreeNameOfTheKindAndRefusesOneTaken)
{
    CFillTableBase& linears = *GetLinearFillTable();
    // The count before the test's own entries; the difference taken afterwards says how many to
    // remove at the end, from none to two, depending on what the gallery already held.
    const int count = linears.GetCount();
    // Whatever the gallery held, "Linear 1" and "Linear 2" are taken now.
    for (const wchar_t* name : { L"Linear 1", L"Linear 2" })
        if (linears.FindByName(name) < 0)
            linears.Add(new QuarnGDI::CFillLinear(), name);
    const int added = linears.GetCount() - count;
    const QuarnGDI::CFillRadial radial;
    const QuarnGDI::CFillLinear linear;
    // Holds the fill by reference. In the array below, the three-colour temporary is bound to this
    // member inside a braced initialiser, which keeps it alive as long as the array; building a
    // Case through a constructor or in parentheses would lose that.
    struct Case {
        const QuarnGDI::CFill& fill;
        CFillTableBase* table;
        const wchar_t* base;
    };
    const Case cases[] = {
        { linear, GetLinearFillTable(), L"Linear " },
        { radial, GetRadialFillTable(), L"Radial " },
        { QuarnGDI::CFillThreeColour(), GetThreeColourFillTable(), L"Three Colour " },
    };
    for (const Case& c : cases) {
        // An empty name asks the dialog for a proposal, which it makes on construction, before any
        // window exists.
        CAddToFillGalDial dialog(c.fill, L"", nullptr);
        EXPECT_EQ(dialog.GetTable(), c.table);
        EXPECT_EQ(dialog.GetName().Left(static_cast<int>(wcslen(c.base))), c.base);
        // FindByName gives a negative index for a name not in the table, so this says that the
        // proposal is free.
        EXPECT_LT(c.table->FindByName(dialog.GetName()), 0) << static_cast<LPCWSTR>(dialog.GetName());
    }
    // With 1 and 2 taken, the number moves on to 3. A name passed in, as in the next line, is kept
    // instead of a proposal.
    EXPECT_EQ(CAddToFillGalDial(linear, L"", nullptr).GetName(), L"Linear 3");
    EXPECT_EQ(CAddToFillGalDial(linear, L"Given", nullptr).GetName(), L"Given");
    EXPECT_EQ(CAddToTransGalDial(QuarnGDI::CTransparencyFlat(100)).GetName().Left(6), L"Solid ");
    // A shared picture has no gallery here, and no name is proposed.
    CAddToFillGalDial shared(CFillSharedBitmap(), L"", nullptr);
    EXPECT_EQ(shared.GetTable(), nullptr);
    EXPECT_TRUE(shared.GetName().IsEmpty());

    // A taken name keeps the dialog open with its text and the message.
    CAddToFillGalDial dialog(linear, L"", nullptr);
    CString kept;
    std::vector<std::wstring> boxes;
    CAnsweredDialog::SetAnswer(IDD_ADD_FILL_GALLERY, [&](CDialog& shown) {
        shown.SetDlgItemTextW(IDC_GALLERY_NAME, L"Linear 2");
        // This first OK is refused because the name is taken: the dialog stays open and puts up a
        // message. The one returned at the end of the callback comes after a free name has been
        // entered, and closes it.
        shown.SendMessage(WM_COMMAND, IDOK);
        // Copied at once, so that exactly the messages caused by the refused OK are checked.
        boxes = s_boxes;
        shown.GetDlgItemTextW(IDC_GALLERY_NAME, kept);
        SavePicture(shown, "add_fill_to_gallery.png");
        shown.SetDlgItemTextW(IDC_GALLERY_NAME, L"Linear Fade");
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(kept, L"Linear 2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"not unique"), std::wstring::npos);
    EXPECT_EQ(dialog.GetName(), L"Linear Fade");
    // Removes from the end of the table, which relies on the test's entries being the last ones:
    // anything appended after them would be removed in their place.
    for (int i = 0; i < added; ++i)
        linears.Remove(linears.GetCount() - 1);
}

// A picture gradient shows its two boxes: Tile inverted as the user sets it,
// and Recolor, which any key edit turns on; other gradients hide both. The
// Name edit shows the gallery entry's name and is disabled without one.
TEST_F(GradientEditors, PictureGradientsTileAndRecolourAndEntriesKeepTheirName)
{
    // A diagonal ramp of greys, so that mirrored tiles and recolouring show.
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture(new QuarnGDI::CLtBitmap(16, 16, 24));
    // Each pixel gets three equal bytes, hence a grey, of value (x + y) * 8: from 0 at one corner
    // to 240 at the opposite one, so it never overflows a byte. A row is 16 * 3 = 48 bytes plus
    // the padding.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::fill_n(picture->GetBits() + y * (48 + picture->GetScanlinePadding()) + x * 3, 3, BYTE((x + y) * 8));
    QuarnGDI::CFillBitmap tiles;
    tiles.SetBitmapForFill(picture.Get());
    // Filled by the callback on both openings. The second overwrites the first three findings it
    // makes, so each block has to check them before the next dialog runs; recolourAfterEdit is set
    // only for the picture gradient.
    struct Seen {
        bool tileShown { false }, recolourShown { false }, recolourAfterEdit { false }, nameEnabled { false };
    } seen;
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
        // The style bit is read because IsWindowVisible would also ask whether the parent is
        // visible, and an answered dialog is not shown.
        seen.tileShown = (dialog.GetDlgItem(IDC_TILE_INVERTED)->GetStyle() & WS_VISIBLE) != 0;
        seen.recolourShown = (dialog.GetDlgItem(IDC_GRADIENT_RECOLOUR)->GetStyle() & WS_VISIBLE) != 0;
        seen.nameEnabled = dialog.GetDlgItem(IDC_ENTRY_NAME)->IsWindowEnabled();
        // Only the picture gradient gets this far. Recolor starts unchecked, which gives the check
        // after the key edit its meaning.
        if (seen.tileShown) {
            EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_GRADIENT_RECOLOUR), BST_UNCHECKED);
            dialog.CheckDlgButton(IDC_TILE_INVERTED, BST_CHECKED);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TILE_INVERTED, BN_CLICKED),
                               reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_TILE_INVERTED)->GetSafeHwnd()));
            CGradientStopsWnd& stops = *dynamic_cast<CGradientDlgBase&>(dialog).GetStops();
            const int y = stops.GetMarkerStrip().CenterPoint().y;
            // Adds a key at the middle and touches nothing else, so a Recolor box found checked
            // afterwards was turned on by the key edit alone.
            Drag(stops, CPoint(stops.PositionToX(5000), y), CPoint(stops.PositionToX(5000), y));
            seen.recolourAfterEdit = dialog.IsDlgButtonChecked(IDC_GRADIENT_RECOLOUR) == BST_CHECKED;
            dialog.UpdateWindow();
            SavePicture(dialog, "bitmap_gradient_editor.png");
        }
        // Writing only when the edit is enabled lets the same callback serve the dialog without an
        // entry.
        if (seen.nameEnabled)
            dialog.SetDlgItemTextW(IDC_ENTRY_NAME, L"Dusk");
        return IDOK;
    });
    {
        // The dialog is opened directly on a fill, with no selected object or command involved. No
        // name is set, so it has no gallery entry to show.
        CGradientFillDlg dialog(tiles, doc);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // The result is handed over to the caller, and the unique_ptr frees it at the end of the
        // block.
        const std::unique_ptr<QuarnGDI::CFill> result(dialog.GetResultFill());
        const auto* pResult = dynamic_cast<const QuarnGDI::CFillBitmap*>(result.get());
        ASSERT_NE(pResult, nullptr);
        EXPECT_TRUE(seen.tileShown && seen.recolourShown);
        EXPECT_TRUE(seen.recolourAfterEdit) << "a key edit recolours the picture";
        EXPECT_TRUE(pResult->WantInvertedTiling());
        EXPECT_TRUE(pResult->GetGradientRecolour());
        EXPECT_FALSE(seen.nameEnabled) << "no entry, no name";
    }
    {
        CGradientFillDlg dialog(QuarnGDI::CFillLinear(), doc);
        // Set before DoModal, the name enables the edit as the dialog opens; the callback then
        // replaces "Dawn" with "Dusk".
        dialog.SetName(L"Dawn");
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_FALSE(seen.tileShown || seen.recolourShown);
        EXPECT_TRUE(seen.nameEnabled);
        EXPECT_EQ(dialog.GetName(), L"Dusk");
    }
}

// The graph shows the selected segment's curve: a preset sets it, and a
// handle dragged with the mouse reshapes the segment (no longer straight).
// The graph shows the selected segment's curve through its knots: each
// preset's knots, then a knot added by a click, dragged, removed by Delete
// and by dragging one off the box; the key keeps the curve drawn.
TEST_F(GradientEditors, TheGraphShowsAndReshapesTheSelectedSegment)
{
    CPolyCurveDo* pObject = RedToBlueRectangle();
    std::vector<size_t> presetKnots;
    std::vector<bool> presetStraight;
    std::vector<size_t> knotCounts;
    std::vector<Q2DDblPoint> shownAfterDrag;
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
        auto& editor = dynamic_cast<CGradientDlgBase&>(dialog);
        QuarnUiGdi::CSplineWnd& graph = editor.GetGraph();
        EXPECT_TRUE(graph.IsStraight());
        std::vector<Q2DDblPoint> knots;
        // Chooses a preset as a user would, notification included, then reads the curve's knots
        // back from the graph into `knots`.
        const auto choose = [&](int preset) {
            dialog.SendDlgItemMessage(IDC_PROFILE_PRESETS, CB_SETCURSEL, preset, 0);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROFILE_PRESETS, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_PROFILE_PRESETS)->GetSafeHwnd()));
            graph.GetSpline(-1, knots);
        };
        // The order matters: preset 1 comes last, so the mouse steps below start from its four
        // knots. Preset 0 in the middle shows that a curve can return to the straight line.
        for (int preset : { 3, 4, 0, 2, 1 }) {
            choose(preset);
            presetKnots.push_back(knots.size());
            presetStraight.push_back(graph.IsStraight());
        }
        EXPECT_EQ(knots, (std::vector<Q2DDblPoint> { { 0, 0 }, { 0.4, 0.25 }, { 0.6, 0.75 }, { 1, 1 } }));
        const auto count = [&] {
            graph.GetSpline(-1, knots);
            knotCounts.push_back(knots.size());
        };
        // A click where there is no knot adds one there.
        const CPoint added = graph.ToClient(Q2DDblPoint(0.8, 0.3));
        graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(added));
        graph.SendMessage(WM_LBUTTONUP, 0, MouseAt(added));
        count();
        // The knot at (0.4, 0.25) dragged up: it stays short of its neighbours across.
        const CPoint from = graph.ToClient(Q2DDblPoint(0.4, 0.25)), to = graph.ToClient(Q2DDblPoint(0.9, 0.9));
        graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(from));
        graph.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MouseAt(to));
        graph.SendMessage(WM_LBUTTONUP, 0, MouseAt(to));
        // Read while all five knots are there, since the next step deletes the dragged one. It
        // isn't counted in knotCounts.
        graph.GetSpline(-1, shownAfterDrag);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_STRAIGHT_GRAPH), BST_UNCHECKED);
        dialog.UpdateWindow();
        SavePicture(dialog, "gradient_editor_graph.png");
        // Delete takes the chosen knot away; the fixed ends stay.
        graph.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        count();
        // Pressing on the end knot chooses it, so the Delete that follows is aimed at a fixed end
        // and must change nothing.
        graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(graph.ToClient(Q2DDblPoint(0, 0))));
        graph.SendMessage(WM_LBUTTONUP, 0, MouseAt(graph.ToClient(Q2DDblPoint(0, 0))));
        graph.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        count();
        // Let go more than 20 pixels below the box, a knot is gone; back within, it stays.
        CRect client;
        graph.GetClientRect(&client);
        const CPoint last = graph.ToClient(Q2DDblPoint(0.8, 0.3));
        graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(last));
        // Ten pixels below is within the margin: the knot at 0.8 survives, but its height is held
        // at the bottom of the box. That is the 0.0 found in the stored key at the end.
        graph.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MouseAt(CPoint(last.x, client.bottom + 10)));
        graph.SendMessage(WM_LBUTTONUP, 0, MouseAt(CPoint(last.x, client.bottom + 10)));
        count();
        const CPoint mid = graph.ToClient(Q2DDblPoint(0.6, 0.75));
        graph.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(mid));
        // Forty pixels is past the margin, so the knot at 0.6 goes. What remains is the two ends
        // and the knot at 0.8.
        graph.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MouseAt(CPoint(mid.x, client.bottom + 40)));
        graph.SendMessage(WM_LBUTTONUP, 0, MouseAt(CPoint(mid.x, client.bottom + 40)));
        count();
        return IDOK;
    });
    Command(ID_FORMAT_FILL);
    // In the order chosen: presets 3 and 4 have three knots, 0 only its two ends, 2 and 1 four
    // each.
    EXPECT_EQ(presetKnots, (std::vector<size_t> { 3, 3, 2, 4, 4 }));
    EXPECT_EQ(presetStraight, (std::vector<bool> { false, false, true, false, false }));
    // Five after the click, four after Delete, still four after Delete on a fixed end, four after
    // the short drag out, and three after the long one.
    EXPECT_EQ(knotCounts, (std::vector<size_t> { 5, 4, 4, 4, 3 }));
    ASSERT_EQ(shownAfterDrag.size(), 5u);
    // Across, short of the next knot (0.6); up, where it was let go, to a pixel.
    EXPECT_LT(shownAfterDrag[1].x, 0.6);
    EXPECT_GT(shownAfterDrag[1].x, 0.59);
    EXPECT_NEAR(shownAfterDrag[1].y, 0.9, 0.03);
    const auto& keys = static_cast<const QuarnGDI::CFillGradient&>(pObject->GetFill(false, true)).GetColourIntPairs();
    ASSERT_GE(keys.GetSize(), 2);
    ASSERT_FALSE(keys[0].IsStraight());
    // The ends, and the added knot pulled down to the bottom of the box.
    ASSERT_EQ(keys[0].GetKnots().size(), 3u);
    const Q2DDblPoint kept = keys[0].GetKnots()[1];
    EXPECT_NEAR(kept.x, 0.8, 0.02);
    EXPECT_EQ(kept.y, 0.0);
    // The curve passes through its knots, so easing at the knot's own x gives the knot's height.
    EXPECT_DOUBLE_EQ(keys[0].Ease(kept.x), 0.0);
}

namespace {

// Counts the flyout's commands with code 256.
class FlyoutOwner : public CWnd
{
public:
    // Raised once for each choice the flyout reports, so a test can see both that a notice came
    // and that it came only once.
    int chosen { 0 };

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // 77 is the control id the test passes to SetOwner; a notice under another id or code is
        // swallowed without being counted.
        if (HIWORD(wParam) == QuarnUiGdi::CFillSwatchFlyoutBase::ChosenCode && LOWORD(wParam) == 77)
            ++chosen;
        return TRUE;
    }
};

} // namespace

// The linear flyouts list only a table's linear entries, numbered without
// gaps; a click picks one and tells the owner; a right click edits it in the
// gradient editor and tells the owner of the result.
TEST_F(GradientEditors, TheLinearFlyoutsListLinearEntriesToPickOrEdit)
{
    FlyoutOwner owner;
    // The flyout reports through WM_COMMAND, so its owner needs a real window; it is created
    // without WS_VISIBLE and stays hidden.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CTransTable& transparencies = *GetDefaultTransTable();
    // This table is shared by the program, so it is emptied first to make the cell counts depend
    // on the four entries below alone.
    transparencies.Clear();
    transparencies.Add(new QuarnGDI::CTransparencyFlat(64), L"Light");
    transparencies.Add(new QuarnGDI::CTransparencyLinear(), L"Fade");
    transparencies.Add(new QuarnGDI::CTransparencyFourPoint(), L"Corners");
    transparencies.Add(new QuarnGDI::CTransparencyLinear(), L"Fade again");
    CVnLinearTransSwatchFlyout trans(&transparencies, doc);
    trans.SetResetControls(true);
    // Four entries give two cells, because the flat and the four-point ones are left out.
    ASSERT_EQ(trans.FillCells(), 2);
    ASSERT_TRUE(trans.Flyout(0, 0, Frame()));
    // Cell 1 is "Fade again", entry 3 of the table: cell numbers count only the entries shown, so
    // they can't be used as table indices.
    const auto* pCell = trans.GetSwatch()->GetCell(1)->GetFill();
    ASSERT_NE(dynamic_cast<const QuarnGDI::CTransparencyLinear*>(pCell), nullptr);
    const CRect control = QuarnGDI::CFill::GetDefaultControlRect();
    // The cell's gradient runs from the top left to the bottom right corner of the default control
    // rectangle.
    EXPECT_EQ(pCell->GetControl(0), Q2DDblPoint(control.left, control.top));
    EXPECT_EQ(pCell->GetControl(1), Q2DDblPoint(control.right, control.bottom));
    trans.ShowWindow(SW_SHOWNA);
    SavePicture(trans, "linear_transparency_flyout.png");
    trans.DestroyWindow();

    CFillTable& fills = *GetLinearFillTable();
    fills.Clear();
    fills.Add(new QuarnGDI::CFillLinear(), L"Dawn");
    fills.Add(new QuarnGDI::CFillRadial(), L"Glow");
    CVnLinearFillSwatchFlyout flyout(&fills, doc);
    flyout.SetOwner(&owner, 77);
    ASSERT_EQ(flyout.FillCells(), 1);
    ASSERT_TRUE(flyout.Flyout(0, 0, Frame()));
    QuarnUiGdi::CGridCtrl& swatch = *flyout.GetSwatch();
    // Relative to the swatch grid, to which the clicks below are sent, not to the flyout around
    // it.
    const CPoint centre = swatch.GetItemRect(0).CenterPoint();
    // A right click: the editor opens on the entry; OK after a key was added.
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [](CDialog& dialog) {
        CGradientStopsWnd& stops = *dynamic_cast<CGradientDlgBase&>(dialog).GetStops();
        const int y = stops.GetMarkerStrip().CenterPoint().y;
        Drag(stops, CPoint(stops.PositionToX(5000), y), CPoint(stops.PositionToX(5000), y));
        return IDOK;
    });
    // The release alone opens the editor. The call returns once the editor has been answered, so
    // the owner's count can be checked straight away.
    swatch.SendMessage(WM_RBUTTONUP, 0, MouseAt(centre));
    EXPECT_EQ(owner.chosen, 1);
    const auto* pEdited = dynamic_cast<const QuarnGDI::CFillGradient*>(flyout.GetHeldFill());
    ASSERT_NE(pEdited, nullptr);
    EXPECT_EQ(pEdited->GetColourIntPairs().GetSize(), 3) << "the editor's result is held";
    // A click picks the entry as it is.
    swatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(centre));
    swatch.SendMessage(WM_LBUTTONUP, 0, MouseAt(centre));
    EXPECT_EQ(owner.chosen, 2);
    ASSERT_NE(flyout.GetHeldFill(), nullptr);
    EXPECT_TRUE(*flyout.GetHeldFill() == *fills.GetAt(0));
    // Both shared tables are left empty, so a test running later can't count on entries from
    // before this one and has to add what it needs.
    fills.Clear();
    transparencies.Clear();
    owner.DestroyWindow();
}
