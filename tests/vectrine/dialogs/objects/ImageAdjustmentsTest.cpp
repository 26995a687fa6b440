// Image Adjustments opened by its command: the zoom's limits, the preview
// following the list through the adjustment threads (the last of quick
// changes winning while both threads are busy), compact mode showing the
// list on the picture itself, and the one step OK records.
#include "../../commands/RunningProgram.h"
#include "../../model/objects/pictures/PicturesTestSupport.h"

#include "dialogs/fills/GradientFillDlg.h"
#include "dialogs/objects/ImageAdjustmentsDlg.h"
#include "studio/editors/GradientStopsWnd.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <Vectrine/MainFrameRes.h>
#include <Vectrine/ShapeToolsRes.h>
#include <Vectrine/TextPictureCmdsRes.h>

#include <Raster/BrightnessContrastParams.h>
#include <Raster/GradientMapParams.h>
#include <Vectrine/FillsRes.h>
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillGradient.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>

namespace {

constexpr DWORD kPlain = 0xFF6496C8;
// Brightness 20 raises each of 0x64, 0x96, 0xC8 by 51.
constexpr DWORD kBrighter = 0x97C9FB;

bool WaitFor(const std::function<bool()>& done)
{
    return PicturesTest::CReceiver::PumpUntil(done);
}

// Messages handled for a while.
void PumpFor(int ms)
{
    PicturesTest::CReceiver::PumpUntil([] { return false; }, ms);
}

void AddBrightness(CDialog& dialog, int brightness)
{
    dialog.SetDlgItemInt(IDC_ADJUST_BRIGHTNESS, brightness, TRUE);
    dialog.SendDlgItemMessage(IDC_ADJUST_BRIGHTNESS_CONTRAST, BM_CLICK);
}

DWORD PreviewPixel(const CImageAdjustmentsDlg& dialog)
{
    const QuarnGDI::CLtBitmap* pBitmap = dialog.GetPreviewBitmap();
    return pBitmap != nullptr ? pBitmap->GetPixel(2, 2) & 0xFFFFFF : 0;
}

bool IsGrey(DWORD pixel)
{
    return (pixel & 0xFF) == ((pixel >> 8) & 0xFF) && (pixel & 0xFF) == ((pixel >> 16) & 0xFF);
}

// One channel lit, the other two dark: black to red at the picture's luminance.
bool IsReddish(DWORD pixel)
{
    const int channels[] = { int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF) };
    return std::count(std::begin(channels), std::end(channels), 0) == 2;
}

LPARAM MouseAt(CPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

void Click(CWnd& window, CPoint point)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MouseAt(point));
    window.SendMessage(WM_LBUTTONUP, 0, MouseAt(point));
}

struct IdleClient : AdjustImageThreadClient {
    void OnAdjusted(QuarnGDI::CLtBitmap*) override {}
};

} // namespace

class ImageAdjustmentsDialog : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_IMAGE_ADJUSTMENTS, IDD_GRADIENT_FILL }; }

    CNewBitmapDo* PlacePicture()
    {
        Kernel::CPtr<CNewBitmapDo> picture(new CNewBitmapDo(PicturesTest::MakeResource(16, 8, kPlain).Get()));
        picture->SetBounds(CRect(10000, 10000, 30000, 20000));
        doc->GetSpread(0)->AddObject(picture.Get());
        picture->GetRotationCentre();
        Select({ picture.Get() });
        return picture.Get();
    }

    // Opens the dialog by its command; the answer works it and says how it ends.
    void Open(std::function<int(CImageAdjustmentsDlg&)> work)
    {
        CAnsweredDialog::SetAnswer(IDD_IMAGE_ADJUSTMENTS, [work](CDialog& dialog) {
            return work(static_cast<CImageAdjustmentsDlg&>(dialog));
        });
        Command(ID_PICTURE_ADJUSTMENTS);
        ClearAnswers();
    }
};

// Typed into the zoom box with Enter, and stepped with the buttons: never
// beyond 800 % or below 12.5 %, and Enter there does not close the dialog.
TEST_F(ImageAdjustmentsDialog, ZoomStaysWithinItsLimits)
{
    const struct { double asked, zoom; } limits[] = { { 10, 8 }, { 8, 8 }, { 0.05, 0.125 }, { 0.5, 0.5 }, { -1, 0.125 } };
    for (const auto& c : limits)
        EXPECT_DOUBLE_EQ(CImageAdjustmentsDlg::ClampZoom(c.asked), c.zoom) << c.asked;

    PlacePicture();
    std::vector<std::pair<double, CString>> seen;
    bool open = false;
    Open([&](CImageAdjustmentsDlg& dialog) {
        auto record = [&] {
            CString text;
            dialog.GetDlgItemText(IDC_ADJUST_ZOOM, text);
            seen.emplace_back(dialog.GetZoom(), text);
        };
        for (const wchar_t* typed : { L"1000", L"5", L"150" }) {
            dialog.SetDlgItemText(IDC_ADJUST_ZOOM, typed);
            dialog.GetDlgItem(IDC_ADJUST_ZOOM)->SetFocus();
            dialog.SendMessage(WM_COMMAND, IDOK);
            record();
        }
        for (int i = 0; i < 3; ++i)
            dialog.SendDlgItemMessage(IDC_ADJUST_ZOOM_IN, BM_CLICK);
        record();
        dialog.SendDlgItemMessage(IDC_ADJUST_ZOOM, CB_SETCURSEL, 1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADJUST_ZOOM, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_ADJUST_ZOOM)->m_hWnd));
        record();
        open = ::IsWindow(dialog.m_hWnd) != FALSE;
        return IDCANCEL;
    });
    EXPECT_TRUE(open) << "Enter in the zoom box zooms, the dialog stays";
    const std::vector<std::pair<double, CString>> expected { { 8, L"800%" },  { 0.125, L"12%" }, { 1.5, L"150%" },
                                                             { 8, L"800%" },  { 0.5, L"50%" } };
    EXPECT_EQ(seen, expected);
}

// Each change of the list is adjusted on a thread and shown; deleting the
// last entry disables Delete and shows the plain picture. The picture is
// untouched and Cancel leaves no step.
TEST_F(ImageAdjustmentsDialog, ThePreviewFollowsTheListAndThePictureWaitsForOk)
{
    CNewBitmapDo* picture = PlacePicture();
    const std::string before = ArchiveForm();
    const int steps = doc->GetCmdStack().UndoSize();
    Open([&](CImageAdjustmentsDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(IDC_ADJUST_DELETE)->IsWindowEnabled());
        EXPECT_EQ(PreviewPixel(dialog), kPlain & 0xFFFFFF);
        AddBrightness(dialog, 20);
        EXPECT_TRUE(WaitFor([&] { return dialog.GetResultCount() == 1; }));
        EXPECT_EQ(PreviewPixel(dialog), kBrighter);
        EXPECT_TRUE(dialog.GetDlgItem(IDC_ADJUST_DELETE)->IsWindowEnabled());
        EXPECT_EQ(picture->GetAdjustments(), nullptr) << "the preview, not the picture, shows the list";

        dialog.SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, 0);
        dialog.SendDlgItemMessage(IDC_ADJUST_DELETE, BM_CLICK);
        PumpFor(50);
        EXPECT_FALSE(dialog.GetDlgItem(IDC_ADJUST_DELETE)->IsWindowEnabled());
        EXPECT_EQ(PreviewPixel(dialog), kPlain & 0xFFFFFF);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        AddBrightness(dialog, 20);
        WaitFor([&] { return dialog.GetResultCount() == 2; });
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/image-adjustments.png")));
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    EXPECT_EQ(ArchiveForm(), before);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
}

// Three quick changes while both adjustment threads are busy: once they
// finish, the preview shows the last list, once.
TEST_F(ImageAdjustmentsDialog, QuickChangesWhileBothThreadsRunEndWithOnePreviewOfTheLast)
{
    PlacePicture();
    IdleClient busyA, busyB;
    PicturesTest::CGatedParams gated;
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    const Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = PicturesTest::MakeBitmap(16, 8, kPlain);
    ASSERT_TRUE(manager.Start(&busyA, *bitmap, gated));
    ASSERT_TRUE(manager.Start(&busyB, *bitmap, gated));
    Open([&](CImageAdjustmentsDlg& dialog) {
        for (int brightness : { 60, -40, 20 }) {
            dialog.SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, 0);
            dialog.SendDlgItemMessage(IDC_ADJUST_DELETE, BM_CLICK);
            AddBrightness(dialog, brightness);
            PumpFor(30);
        }
        EXPECT_EQ(dialog.GetResultCount(), 0);
        PicturesTest::Gate() = true;
        EXPECT_TRUE(WaitFor([&] { return dialog.GetResultCount() > 0 && manager.GetThreadCount() == 0; }));
        PumpFor(300);
        EXPECT_EQ(dialog.GetResultCount(), 1);
        EXPECT_EQ(PreviewPixel(dialog), kBrighter);
        return IDCANCEL;
    });
    PicturesTest::Gate() = false;
}

// Compact mode shows the list on the picture with no step; Cancel puts the
// picture back as it was, byte for byte; OK records one step whose undo
// gives the picture its earlier list.
TEST_F(ImageAdjustmentsDialog, CompactModeShowsTheListOnThePictureAndOkRecordsOneStep)
{
    CNewBitmapDo* picture = PlacePicture();
    const std::string before = ArchiveForm();
    const int steps = doc->GetCmdStack().UndoSize();
    for (const int button : { IDCANCEL, IDOK }) {
        Open([&](CImageAdjustmentsDlg& dialog) {
            dialog.SendDlgItemMessage(IDC_ADJUST_COMPACT, BM_CLICK);
            EXPECT_TRUE(dialog.IsCompact());
            EXPECT_FALSE(dialog.GetDlgItem(IDC_ADJUST_PREVIEW)->IsWindowVisible());
            AddBrightness(dialog, 20);
            PumpFor(30);
            const auto* pShown = dynamic_cast<const CBrightnessContrastParams*>(picture->GetAdjustments());
            EXPECT_TRUE(pShown != nullptr && pShown->GetBrightness() == 20) << "live on the picture";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
            if (button == IDOK)
                return IDOK;
            if (button == IDCANCEL) {
                CRect compact;
                dialog.GetWindowRect(&compact);
                std::filesystem::create_directories(VN_TEST_OUTPUT);
                dialog.ShowWindow(SW_SHOW);
                dialog.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/image-adjustments-compact.png")));
            }
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        });
        // An edit of the picture forgets the centre of rotation it had
        // only worked out (its middle); asked for, it is the same again.
        picture->GetRotationCentre();
        if (button == IDCANCEL) {
            EXPECT_EQ(ArchiveForm(), before) << "Cancel";
            EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
        }
    }
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    const auto* pKept = dynamic_cast<const CBrightnessContrastParams*>(picture->GetAdjustments());
    EXPECT_TRUE(pKept != nullptr && pKept->GetBrightness() == 20);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(picture->GetAdjustments(), nullptr);
    picture->GetRotationCentre();
    EXPECT_EQ(ArchiveForm(), before);
}

// A gradient map added to the list is edited in the gradient editor, opened
// by the Edit Gradient button or a double click on the entry: each change
// shows in the preview at once; Cancel puts the gradient back (the preview
// following), OK without a change leaves it equal, and OK after a change
// keeps it for the picture, one undoable step.
TEST_F(ImageAdjustmentsDialog, AGradientMapIsEditedLiveAndCancelPutsItBack)
{
    CNewBitmapDo* picture = PlacePicture();
    const CGradientMapParams blackToWhite;
    enum class Run { ChangeThenCancel, Unchanged, ChangeThenOk } run = Run::ChangeThenCancel;
    std::vector<bool> liveChanges;
    std::unique_ptr<QuarnGDI::CFill> unchangedResult;
    CImageAdjustmentsDlg* pAdjustments = nullptr;
    CAnsweredDialog::SetAnswer(IDD_GRADIENT_FILL, [&](CDialog& dialog) {
        auto& editor = dynamic_cast<CGradientFillDlg&>(dialog);
        CGradientMapParams* pMap = editor.GetMapParams();
        EXPECT_NE(pMap, nullptr);
        if (pMap == nullptr)
            return IDCANCEL;
        if (run == Run::Unchanged) {
            unchangedResult.reset(editor.GetResultFill());
            return IDOK;
        }
        // The end key chosen with the mouse turns red; a key is added at the middle.
        CGradientStopsWnd& stops = *editor.GetStops();
        const int markers = stops.GetMarkerStrip().CenterPoint().y;
        Click(stops, CPoint(stops.PositionToX(10000), markers));
        editor.SetSelectedKeyColour(IDC_KEY_COLOUR, QuarnGDI::CRGBColour(RGB(255, 0, 0)));
        Click(stops, CPoint(stops.PositionToX(5000), markers));
        liveChanges.push_back(pMap->GetGradient().size() == 3 && pMap->GetGradient().back().colour == RGB(255, 0, 0));
        // The preview follows while the editor is open.
        liveChanges.push_back(WaitFor([&] { return IsReddish(PreviewPixel(*pAdjustments)); }));
        if (run == Run::ChangeThenOk) {
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            for (CWnd* pShown : { static_cast<CWnd*>(pAdjustments), static_cast<CWnd*>(&dialog) }) {
                pShown->ShowWindow(SW_SHOW);
                pShown->UpdateWindow();
            }
            EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/gradient-map-editor.png")));
            EXPECT_TRUE(::VnSaveWindowImage(pAdjustments->m_hWnd, CString(VN_TEST_OUTPUT "/gradient-map-adjustment.png")));
            return IDOK;
        }
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    Open([&](CImageAdjustmentsDlg& dialog) {
        pAdjustments = &dialog;
        EXPECT_FALSE(dialog.GetDlgItem(IDC_ADJUST_EDIT_GRADIENT)->IsWindowEnabled());
        dialog.SendDlgItemMessage(IDC_ADJUST_GRADIENT_MAP, BM_CLICK);
        EXPECT_TRUE(dialog.GetDlgItem(IDC_ADJUST_EDIT_GRADIENT)->IsWindowEnabled());
        CGradientMapParams* pMap = dialog.ChosenGradientMap();
        EXPECT_NE(pMap, nullptr);
        if (pMap == nullptr)
            return IDCANCEL;
        EXPECT_TRUE(WaitFor([&] { return dialog.GetResultCount() == 1; }));
        EXPECT_TRUE(IsGrey(PreviewPixel(dialog)));

        dialog.SendDlgItemMessage(IDC_ADJUST_EDIT_GRADIENT, BM_CLICK);
        EXPECT_TRUE(pMap->IsEqual(blackToWhite)) << "Cancel puts the gradient back";
        EXPECT_TRUE(WaitFor([&] { return IsGrey(PreviewPixel(dialog)); }));

        run = Run::Unchanged;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADJUST_LIST, LBN_DBLCLK),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_ADJUST_LIST)->m_hWnd));
        EXPECT_TRUE(pMap->IsEqual(blackToWhite));

        run = Run::ChangeThenOk;
        EXPECT_TRUE(dialog.EditGradient());
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    EXPECT_EQ(liveChanges, (std::vector<bool> { true, true, true, true }));
    // OK without a change: the same keys as the map's stops.
    ASSERT_NE(unchangedResult, nullptr);
    const std::unique_ptr<QuarnGDI::CFillGradient> expected = CGradientDlgBase::MakeMapFill(blackToWhite, true);
    EXPECT_TRUE(*unchangedResult == *expected);
    // Without RGB keys the stops become CMYK inks of the same colours.
    CGradientMapParams orange;
    orange.SetGradient({ { RGB(0, 0, 0), 0 }, { RGB(255, 128, 0), 10000 } });
    const std::unique_ptr<QuarnGDI::CFillGradient> inks = CGradientDlgBase::MakeMapFill(orange, false);
    const QuarnGDI::ColourIntPairs& inkKeys = inks->GetColourIntPairs();
    ASSERT_EQ(inkKeys.GetSize(), 2);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CCMYKColour*>(inkKeys[1].GetColour()), nullptr);
    EXPECT_EQ(inkKeys[0].GetColour()->GetRGB(), RGB(0, 0, 0));
    const COLORREF printed = inkKeys[1].GetColour()->GetRGB();
    EXPECT_EQ(GetRValue(printed), 255);
    EXPECT_NEAR(GetGValue(printed), 128, 2);
    EXPECT_EQ(GetBValue(printed), 0);
    const auto* pKept = dynamic_cast<const CGradientMapParams*>(picture->GetAdjustments());
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pKept->GetGradient().back().colour, RGB(255, 0, 0));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(picture->GetAdjustments(), nullptr);
}
