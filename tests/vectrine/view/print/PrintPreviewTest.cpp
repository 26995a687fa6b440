/*
 * Starts a print preview from a live drawing view and checks what it shows and how it answers
 * commands, with and without a printer set. The fixture builds a two-page document, a frame window
 * and the view; a test then starts the preview over that view, drives it by direct calls, document
 * hints or window messages, and ends it. The current printer lives outside the fixture, so it is
 * forgotten before and after each test. The preview takes its sheet from that printer, and with
 * none it uses the document's page size.
 */
#include "../../model/CoreTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "dialogs/AnsweredDialog.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "dialogs/VectrineStatusBar.h"
#include "tools/ZoomMt.h"
#include "Vectrine/PrintRes.h"
#include "Vectrine/ViewRes.h"
#include "view/VectrineView.h"
#include "view/print/PrintPreviewView.h"
#include "model/document/VnDocPrintInfo.h"

#include <afxpriv.h>
#include <afxwin.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr int kSheetPageWidth = 612000, kSheetPageHeight = 792000;

// A drawing view of a two-page drawing in a frame of its own, and the
// preview it starts.
class PrintPreviewTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        CPrintPropertySheet::ForgetCurrentPrinter();
        m_doc = std::make_unique<CVectrineDoc>();
        // The test keeps the document when its views go.
        m_doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kSheetPageWidth, kSheetPageHeight));
        m_doc->SetDocModel(model);
        m_doc->InsertPages(1, 1);
        for (int spread = 0; spread < 2; ++spread) {
            // The first page's rectangle runs from 72000 to 360000 downwards, the second page's
            // from 360000 to 648000. The pixel checks need the first page to be bare below 360000.
            auto rect = ObjectsTest::MakeRect(CRect(72000, 72000 + spread * 288000, 540000, 360000 + spread * 288000), 7200);
            rect->SetFill(QuarnGDI::CFillSolid(spread ? RGB(30, 110, 210) : RGB(220, 60, 40)), false, true);
            m_doc->GetSpread(spread)->AddObject(rect.Get());
        }
        m_doc->GetPrintInfo().SetPrintMarks(true);
        // A CFrameWnd deletes itself once its window is destroyed, so it must come from the heap
        // and no smart pointer may hold it.
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, L"Preview", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 560)));
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        context.m_pNewViewClass = RUNTIME_CLASS(CVectrineView);
        m_view = static_cast<CVectrineView*>(m_frame->CreateView(&context));
        ASSERT_NE(m_view, nullptr);
        m_frame->SetActiveView(m_view);
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
    }
    void TearDown() override
    {
        // The windows go before the document, because a CView takes itself out of its document's
        // view list as it is destroyed and needs the document alive for that.
        if (m_frame)
            m_frame->DestroyWindow();  // with its views
        m_doc.reset();
        CPrintPropertySheet::ForgetCurrentPrinter();
        CoreTest::TearDown();
    }

    // Saves the preview window for people to look at, and answers the
    // colour of a window pixel.
    DWORD Picture(CVectrinePrintPreviewView* pPreview, const char* name, CPoint at)
    {
        // Paints at once: the image and the pixel read below must show the current state, and no
        // message loop runs here to deliver a paint.
        pPreview->RedrawWindow();
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        const std::string path = std::string(VN_TEST_OUTPUT) + "/" + name;
        EXPECT_TRUE(::VnSaveWindowImage(pPreview->m_hWnd, CString(path.c_str())));
        CClientDC dc(pPreview);
        // The value is a COLORREF, so it compares with RGB(). A point that is not visible gives
        // CLR_INVALID, which the mask would turn into white, so callers must pass points that
        // show.
        return dc.GetPixel(at) & 0xFFFFFF;
    }

    std::unique_ptr<CVectrineDoc> m_doc;
    CFrameWnd* m_frame { nullptr };
    // Goes with the frame's window, so nothing here deletes it.
    CVectrineView* m_view { nullptr };
};

TEST_F(PrintPreviewTest, WithoutAPrinterTheSheetIsThePageSize)
{
    CVectrinePrintPreviewView* pPreview = CVectrinePrintPreviewView::Start(m_view);
    ASSERT_NE(pPreview, nullptr);
    EXPECT_FALSE(m_view->IsWindowVisible());
    EXPECT_EQ(m_frame->GetActiveView(), pPreview);
    EXPECT_EQ(pPreview->GetSheetSize(), CSize(kSheetPageWidth, kSheetPageHeight));
    ASSERT_NE(pPreview->GetImposition(), nullptr);
    EXPECT_EQ(pPreview->GetImposition()->GetSheetCount(), 2);
    EXPECT_EQ(pPreview->GetShownSheet(), 0);
    EXPECT_EQ(pPreview->GetEraseColour(), CVectrinePrintPreviewView::kEraseColour);

    // At fit the whole sheet shows: grey round the paper, white paper, the
    // first page's red rectangle.
    const CPoint paperCentre = pPreview->LayoutToWindow(CPoint(kSheetPageWidth / 2, kSheetPageHeight * 3 / 4));
    // The middle of the first page's rectangle: (72000 + 540000) / 2 = 306000 and (72000 + 360000)
    // / 2 = 216000. The paper point lies at 594000 downwards, well below the rectangle's edge at
    // 360000.
    const CPoint redCentre = pPreview->LayoutToWindow(CPoint(306000, 216000));
    EXPECT_EQ(Picture(pPreview, "preview-fit-no-printer.png", CPoint(2, 2)), 0xC8C8C8u);
    EXPECT_EQ(Picture(pPreview, "preview-fit-no-printer.png", paperCentre), 0xFFFFFFu);
    EXPECT_EQ(Picture(pPreview, "preview-fit-no-printer.png", redCentre), DWORD(RGB(220, 60, 40)));

    // Zooming in from 100 % gives 200 %, out from 100 % gives 50 %.
    pPreview->SetZoom(1.0);
    pPreview->ZoomIn();
    EXPECT_NEAR(pPreview->GetZoom(), 2.0, 0.02);
    Picture(pPreview, "preview-200-no-printer.png", CPoint(0, 0));
    // Back to 100 % first, or the step out would start from the 200 % reached above.
    pPreview->SetZoom(1.0);
    pPreview->ZoomOut();
    EXPECT_NEAR(pPreview->GetZoom(), 0.5, 0.01);

    pPreview->End();
    EXPECT_TRUE(m_view->IsWindowVisible());
    EXPECT_EQ(m_frame->GetActiveView(), m_view);
    // The frame lays out the child with this id as its main pane, so the drawing view must hold it
    // again or it would no longer be sized with the frame.
    EXPECT_EQ(m_frame->GetDlgItem(AFX_IDW_PANE_FIRST), m_view);
}

TEST_F(PrintPreviewTest, APrinterGivesItsPaperAndOnlyPrintSettingChangesRebuildIt)
{
    CPrintPropertySheet printer;
    printer.SetPrinterName(L"PDF");
    // Paper is given in tenths of a millimetre: 2970 is 297 mm.
    printer.SetPaper(2970, 4200);  // A3
    printer.MakeCurrentPrinter();
    CVectrinePrintPreviewView* pPreview = CVectrinePrintPreviewView::Start(m_view);
    ASSERT_NE(pPreview, nullptr);
    // 297 mm / 25.4 * 72000 gives 841890 and 420 mm gives 1190551. The tolerance of 200 below is
    // about 0.07 mm.
    const CSize a3(static_cast<LONG>(std::lround(297.0 / 25.4 * 72000)), static_cast<LONG>(std::lround(420.0 / 25.4 * 72000)));
    EXPECT_NEAR(pPreview->GetSheetSize().cx, a3.cx, 200);
    EXPECT_NEAR(pPreview->GetSheetSize().cy, a3.cy, 200);
    // The page sits in the middle of the larger sheet, with its top left corner at (114945,
    // 199275). The point is 20000 above that corner, at (114945, 179275), where only a crop mark
    // can colour the paper.
    const CPoint markAbove = pPreview->LayoutToWindow(CPoint((a3.cx - kSheetPageWidth) / 2, (a3.cy - kSheetPageHeight) / 2 - 20000));
    EXPECT_NE(Picture(pPreview, "preview-fit-a3-printer.png", markAbove), 0xFFFFFFu) << "a crop mark off the page";
    pPreview->SetZoom(2.0);
    Picture(pPreview, "preview-200-a3-printer.png", CPoint(0, 0));

    // Another paper: only the print settings hint rebuilds the sheet.
    printer.SetPaper(2159, 2794);
    printer.MakeCurrentPrinter();
    // An unchanged address after the first hint shows that the sheet was not built again. The
    // pointer is not used after the second hint, which may replace the object.
    const QuarnUiGdi::CImposition* before = pPreview->GetImposition();
    m_doc->UpdateAllViews(nullptr, 0x10000200);
    EXPECT_EQ(pPreview->GetImposition(), before);
    EXPECT_NEAR(pPreview->GetSheetSize().cx, a3.cx, 200);
    m_doc->UpdateAllViews(nullptr, 0x20000);
    // 215.9 mm / 25.4 * 72000 is 612000, so this paper is the size of the page.
    EXPECT_NEAR(pPreview->GetSheetSize().cx, kSheetPageWidth, 200);
    EXPECT_NEAR(pPreview->GetSheetSize().cy, kSheetPageHeight, 200);
    pPreview->End();
}

TEST_F(PrintPreviewTest, TheZoomToolAndTheZoomBoxZoomThePreview)
{
    CVectrinePrintPreviewView* pPreview = CVectrinePrintPreviewView::Start(m_view);
    ASSERT_NE(pPreview, nullptr);
    ASSERT_NE(pPreview->GetZoomTool(), nullptr);
    EXPECT_EQ(pPreview->GetTool(), pPreview->GetZoomTool());

    // The zoom tool command reaches the preview through its frame and makes
    // its own zoom tool current again.
    pPreview->SetTool(nullptr);
    // The preview starts with its zoom tool current, so the tool was taken away first; otherwise
    // this check would pass without the command doing anything.
    pPreview->SendMessage(WM_COMMAND, ID_PREVIEW_ZOOM_TOOL);
    EXPECT_EQ(pPreview->GetTool(), pPreview->GetZoomTool());

    // A click of the zoom tool sends the preview's zoom-in: half the visible
    // rectangle, twice the zoom; a double click fits the sheet again.
    ASSERT_TRUE(pPreview->IsZoomedToSheet());
    const double fit = pPreview->GetZoom();
    CRect client;
    pPreview->GetClientRect(&client);
    const LPARAM centre = MAKELPARAM(client.CenterPoint().x, client.CenterPoint().y);
    pPreview->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    pPreview->SendMessage(WM_LBUTTONUP, 0, centre);
    EXPECT_NEAR(pPreview->GetZoom(), 2 * fit, 0.02 * fit);
    EXPECT_FALSE(pPreview->IsZoomedToSheet());
    EXPECT_EQ(pPreview->GetTool(), pPreview->GetZoomTool()) << "the preview's only tool stays";
    // Windows reports a double click as down, up, double click, up. The click sent above serves as
    // the first half.
    pPreview->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, centre);
    pPreview->SendMessage(WM_LBUTTONUP, 0, centre);
    EXPECT_TRUE(pPreview->IsZoomedToSheet());

    // The zoom box: a typed zoom held within 1 % to 5000 %, its Fit button
    // and Cancel.
    struct Case {
        const wchar_t* typed;
        int button;
        double expected;  // < 0: the zoom that fits the sheet
    } cases[] = {
        { L"300", IDOK, 3.0 },
        { L"0", IDOK, 0.01 },
        { L"90000", IDOK, 50.0 },
        { L"250", IDC_EDIT_ZOOM_FIT, -1 },
        { L"250", IDCANCEL, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.typed).GetString());
        // Every case starts from 100 %, which the box must show when it opens and which Cancel
        // must leave alone.
        pPreview->SetZoom(1.0);
        CString shown;
        // The answer runs while the command below is being handled. It refers to locals of this
        // loop, so it is taken back before they go out of scope.
        CAnsweredDialog::SetAnswer(IDD_EDIT_ZOOM, [&](CDialog& dialog) {
            dialog.GetDlgItemTextW(IDC_EDIT_ZOOM_PERCENT, shown);
            dialog.SetDlgItemTextW(IDC_EDIT_ZOOM_PERCENT, c.typed);
            return c.button;
        });
        pPreview->SendMessage(WM_COMMAND, ID_PREVIEW_ZOOM_BOX);
        CAnsweredDialog::SetAnswer(IDD_EDIT_ZOOM, nullptr);
        // This also proves that the box opened, as the text stays empty if the answer never runs.
        EXPECT_EQ(shown, L"100");
        if (c.expected < 0)
            EXPECT_TRUE(pPreview->IsZoomedToSheet());
        else
            EXPECT_NEAR(pPreview->GetZoom(), c.expected, 1e-6);
    }
    pPreview->End();
}

// The preview's status bar drives the preview: its buttons reach the preview
// through the frame, the zoom pane follows the zoom, and its close button
// ends the preview.
TEST_F(PrintPreviewTest, ThePreviewsStatusBarButtonsWorkThePreview)
{
    CVectrinePrintPreviewView* pPreview = CVectrinePrintPreviewView::Start(m_view);
    ASSERT_NE(pPreview, nullptr);
    PrintPreviewStatusBar bar;
    ASSERT_TRUE(bar.Create(m_frame));
    m_frame->RecalcLayout();
    auto press = [&](int pane) {
        QUIStatusButton* pButton = bar.GetButton(pane);
        // An ASSERT in a lambda leaves only the lambda: a missing button fails the test, but the
        // lines after the press still run.
        ASSERT_NE(pButton, nullptr);
        pButton->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        pButton->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    };
    ASSERT_TRUE(pPreview->IsZoomedToSheet());
    press(PrintPreviewStatusBar::PaneActualSize);
    EXPECT_NEAR(pPreview->GetZoom(), 1.0, 1e-9);
    press(PrintPreviewStatusBar::PaneZoomIn);
    const double zoomedIn = pPreview->GetZoom();
    EXPECT_GT(zoomedIn, 1.0);
    press(PrintPreviewStatusBar::PaneZoomOut);
    EXPECT_LT(pPreview->GetZoom(), zoomedIn);
    // Nothing idles in a test, so the update that normally refreshes the panes is sent by hand
    // before the text is read.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    CString percent;
    percent.Format(L"%d%%", static_cast<int>(std::lround(pPreview->GetZoom() * 100.0)));
    EXPECT_EQ(bar.GetPaneText(PrintPreviewStatusBar::PaneZoom), percent) << "the zoom pane follows the zoom";
    press(PrintPreviewStatusBar::PaneFitPage);
    EXPECT_TRUE(pPreview->IsZoomedToSheet());
    pPreview->SetTool(nullptr);
    press(PrintPreviewStatusBar::PaneZoomTool);
    EXPECT_EQ(pPreview->GetTool(), pPreview->GetZoomTool());

    // The zoom pane opens the zoom box.
    CAnsweredDialog::SetAnswer(IDD_EDIT_ZOOM, [](CDialog& dialog) {
        dialog.SetDlgItemTextW(IDC_EDIT_ZOOM_PERCENT, L"300");
        return IDOK;
    });
    CRect zoom;
    // The zoom pane is clicked on the bar itself, at the pane's centre, and the button going down
    // is enough to open the box.
    bar.GetItemRect(PrintPreviewStatusBar::PaneZoom, &zoom);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(zoom.CenterPoint().x, zoom.CenterPoint().y));
    CAnsweredDialog::SetAnswer(IDD_EDIT_ZOOM, nullptr);
    EXPECT_NEAR(pPreview->GetZoom(), 3.0, 1e-6);

    // Close ends the preview: the drawing view is active again.
    press(PrintPreviewStatusBar::PaneClose);
    EXPECT_EQ(m_frame->GetActiveView(), m_view);
    // The bar is a local object and a child of the frame, so its window is closed here, before the
    // object ends and before TearDown destroys the frame.
    bar.DestroyWindow();
}

} // namespace
