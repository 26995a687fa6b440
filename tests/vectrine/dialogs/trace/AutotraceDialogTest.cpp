// The Autotrace dialog in the running program: its start values for a
// picture, its zoom steps and smallest size, tracing from its panel, and what
// it hands back and places.
#include "../../commands/RunningProgram.h"

#include "dialogs/trace/BitmapTracerDlg.h"

#include <Vectrine/PictureDialogsRes.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <filesystem>
#include <functional>

CVectrineApp theApp;

namespace {

// A 32-bit picture of four blocks of colour.
QuarnGDI::CLtBitmap Blocks(int width, int height)
{
    std::vector<DWORD> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = x < width / 2 ? (y < height / 2 ? 0xFFC80000u : 0xFF009600u)
                                                          : (y < height / 2 ? 0xFF0000DCu : 0xFFFAFA00u);
    QuarnGDI::CLtBitmap picture;
    picture.SetARGB(width, height, pixels.data(), true);
    return picture;
}

std::wstring PanelText(CBitmapTracerDlg& dialog, int id)
{
    CString text;
    dialog.GetPanel().GetDlgItemText(id, text);
    return text.GetString();
}

} // namespace

class AutotraceDialog : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_AUTOTRACE }; }

    // Runs the dialog on the picture; the step plays the user.
    int Run(const QuarnGDI::CLtBitmap& picture, const std::function<int(CBitmapTracerDlg&)>& step,
            HMETAFILE* pResult = nullptr)
    {
        CBitmapTracerDlg dialog(view);
        dialog.SetPicture(&picture);
        CAnsweredDialog::SetAnswer(IDD_AUTOTRACE,
                                   [&](CDialog& shown) { return step(static_cast<CBitmapTracerDlg&>(shown)); });
        const int result = static_cast<int>(dialog.DoModal());
        ClearAnswers();
        if (pResult != nullptr)
            *pResult = dialog.TakeResult();
        return result;
    }
};

// Small pictures start smooth 1 and tolerant 20, a thousand pixels and more
// 4 and 35, halves going up between.
TEST_F(AutotraceDialog, ThePanelStartsFromThePicturesSize)
{
    struct Case { int width, height; const wchar_t* smoothness; const wchar_t* tolerance; };
    const Case cases[] = { { 40, 30, L"1", L"20" }, { 1000, 500, L"4", L"35" }, { 525, 525, L"3", L"28" },
                           { 3000, 20, L"4", L"35" } };
    for (const Case& c : cases) {
        std::wstring smoothness, tolerance;
        Run(Blocks(c.width, c.height), [&](CBitmapTracerDlg& dialog) {
            smoothness = PanelText(dialog, IDC_TRACE_SMOOTHNESS);
            tolerance = PanelText(dialog, IDC_TRACE_TOLERANCE);
            return IDCANCEL;
        });
        EXPECT_EQ(smoothness, c.smoothness) << c.width << " x " << c.height;
        EXPECT_EQ(tolerance, c.tolerance) << c.width << " x " << c.height;
    }
    // The filter: smoothness percent of the smaller side, halves up, at least 1.
    EXPECT_EQ(CBitmapTracerDlg::FilterSize(0, 400, 300), 1);
    EXPECT_EQ(CBitmapTracerDlg::FilterSize(1, 150, 500), 2);
    EXPECT_EQ(CBitmapTracerDlg::FilterSize(4, 1000, 500), 20);
}

// The zoom tool steps both previews by halves down to 0.7 % and by doubles
// up to 1600 %; the dialog keeps at least 500 x 250 pixels.
TEST_F(AutotraceDialog, ZoomStepsStopAtTheirLimitsAndTheDialogAtItsSmallestSize)
{
    std::vector<int> outs, ins;
    int resultScale = 0;
    MINMAXINFO info {};
    Run(Blocks(200, 100), [&](CBitmapTracerDlg& dialog) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACE_ZOOM, BN_CLICKED), 0);
        CTracerPreviewWnd& preview = dialog.GetPicturePreview();
        for (int i = 0; i < 9; ++i) {
            preview.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
            preview.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
            outs.push_back(preview.GetScale());
        }
        resultScale = dialog.GetResultPreview().GetScale();
        for (int i = 0; i < 14; ++i) {
            preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            ins.push_back(preview.GetScale());
        }
        dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return IDCANCEL;
    });
    EXPECT_EQ(outs, (std::vector<int> { 500, 250, 125, 62, 31, 15, 7, 7, 7 }));
    EXPECT_EQ(resultScale, 7) << "both previews zoom";
    EXPECT_EQ(ins, (std::vector<int> { 14, 28, 56, 112, 224, 448, 896, 1792, 3584, 7168, 14336, 14336, 14336, 14336 }));
    EXPECT_EQ(info.ptMinTrackSize.x, 500);
    EXPECT_EQ(info.ptMinTrackSize.y, 250);
}

// OK before a trace gives nothing; Trace from the panel shows the count and
// OK hands back the last result; a refused value traces nothing.
TEST_F(AutotraceDialog, TraceShowsTheCountAndOkHandsBackTheLastResult)
{
    HMETAFILE result = nullptr;
    EXPECT_EQ(Run(Blocks(60, 40), [](CBitmapTracerDlg&) { return IDOK; }, &result), IDOK);
    EXPECT_EQ(result, nullptr);

    std::wstring count;
    Run(Blocks(60, 40), [&](CBitmapTracerDlg& dialog) {
        dialog.GetPanel().SetDlgItemText(IDC_TRACE_SMOOTHNESS, L"30");
        dialog.GetPanel().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACE_RUN, BN_CLICKED), 0);
        count = PanelText(dialog, IDC_TRACE_POLYGONS);
        return IDOK;
    }, &result);
    EXPECT_EQ(count, L"");
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(s_boxes.size(), 1u);

    Run(Blocks(60, 40), [&](CBitmapTracerDlg& dialog) {
        dialog.GetPanel().SetDlgItemText(IDC_TRACE_SMOOTHNESS, L"0");
        dialog.GetPanel().SetDlgItemText(IDC_TRACE_TOLERANCE, L"0");
        dialog.GetPanel().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACE_RUN, BN_CLICKED), 0);
        count = PanelText(dialog, IDC_TRACE_POLYGONS);
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/autotrace.png")));
        // The panel's OK ends the dialog.
        dialog.GetPanel().SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    }, &result);
    EXPECT_EQ(count, L"4");
    ASSERT_NE(result, nullptr);
    ::DeleteMetaFile(result);
}

// After OK with a result the traced shapes go to the place tool at the
// picture's size; Cancel places nothing.
TEST_F(AutotraceDialog, TheTracedShapesArePlacedAfterOk)
{
    const QuarnGDI::CLtBitmap picture = Blocks(96, 48);
    CAnsweredDialog::SetAnswer(IDD_AUTOTRACE, [](CDialog& dialog) {
        static_cast<CBitmapTracerDlg&>(dialog).Trace();
        return IDCANCEL;
    });
    EXPECT_FALSE(CBitmapTracerDlg::TraceAndPlace(view, picture, 0));
    CAnsweredDialog::SetAnswer(IDD_AUTOTRACE, [](CDialog& dialog) {
        static_cast<CBitmapTracerDlg&>(dialog).Trace();
        return IDOK;
    });
    EXPECT_TRUE(CBitmapTracerDlg::TraceAndPlace(view, picture, 0));
    ClearAnswers();
}
