// The print sheet of a drawing: the colour count of its printed sheets for
// the separations page, the pages of the sheet driven as a user does, the
// live preview and the warning when the page does not fit the paper.
#include "../../commands/RunningProgram.h"

#include "Vectrine/PrintRes.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "dialogs/files/VnColourCounter.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnUiGdi/Imposition.h>

#include "model/objects/pictures/NewBitmapDo.h"

#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxres.h>
#include <vncommdlg.h>
#include <vnpath.h>

#include <filesystem>
#include <fstream>
#include <iterator>

CVectrineApp theApp;

namespace {

std::vector<COLORREF> Colours(const QuarnUiGdi::CColourCounter& counter)
{
    std::vector<COLORREF> out;
    for (int i = 0; i < counter.GetColourCount(); ++i)
        out.push_back(counter.GetColour(i)->GetRGB());
    return out;
}

} // namespace

class PrintSheet : public RunningProgram
{
protected:
    void TearDown() override
    {
        CPrintPropertySheet::SetShownAnswer({});
        RunningProgram::TearDown();
    }

    // A page of the shown sheet made current, as a click on its tab does.
    static CPropertyPage& Show(CPrintPropertySheet& sheet, int index)
    {
        sheet.SetActivePage(index);
        PumpMessages(theApp);
        return *sheet.GetPage(index);
    }
    static void Click(CPropertyPage& page, int id)
    {
        page.GetDlgItem(id)->SendMessage(BM_CLICK);
        PumpMessages(theApp);
    }
    static void Type(CPropertyPage& page, int id, LPCWSTR text)
    {
        page.SetDlgItemText(id, text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
        PumpMessages(theApp);
    }
    static CString Text(CPropertyPage& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text;
    }
    static void Picture(CWnd& wnd, const char* name)
    {
        std::filesystem::create_directories(VN_TEST_OUTPUT "/print-sheet");
        EXPECT_TRUE(::VnSaveWindowImage(wnd.m_hWnd, CString((std::string(VN_TEST_OUTPUT "/print-sheet/") + name).c_str())));
    }
    int Boxes(const wchar_t* text) const
    {
        return static_cast<int>(std::count(s_boxes.begin(), s_boxes.end(), std::wstring(text)));
    }

    // A rectangle of the colour on a page (zero-based), inset from its corner.
    void OnPage(int page, int inset, COLORREF colour) const
    {
        const CRect r = doc->GetDocModel().GetPageRect(page);
        Q2DCurve curve;
        curve.AddRect(CRect(r.left + inset, r.top + inset, r.left + inset + 72000, r.top + inset + 72000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(colour), false, true);
        doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(page))->AddObject(object.Get());
    }
};

// Two pages in four colours, one of them on both: each colour is listed once
// in the order the sheets draw them; with the darkest asked for, black leads.
// No sheets count nothing, and a second count replaces the first.
TEST_F(PrintSheet, TheColourCounterListsTheColoursOfEverySheet)
{
    ASSERT_TRUE(doc->InsertPages(1, 1));
    const COLORREF cyan = RGB(0, 160, 230), magenta = RGB(230, 0, 120), yellow = RGB(250, 230, 0),
                   black = RGB(0, 0, 0);
    OnPage(0, 36000, cyan);
    OnPage(0, 144000, magenta);
    OnPage(1, 36000, yellow);
    OnPage(1, 144000, black);
    OnPage(1, 288000, cyan);

    CVnColourCounter counter(*doc);
    QuarnUiGdi::CImposition none(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    EXPECT_EQ(counter.Count(none, false), 0);
    EXPECT_EQ(counter.GetColourCount(), 0);

    QuarnUiGdi::CImposition both(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    both.Impose(1);
    ASSERT_EQ(both.GetSheetCount(), 2);
    EXPECT_EQ(counter.Count(both, false), 4);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { cyan, magenta, yellow, black }));
    EXPECT_EQ(counter.GetFlags(), 0);

    EXPECT_EQ(counter.Count(both, true), 4);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { black, cyan, magenta, yellow }));

    QuarnUiGdi::CImposition second(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    second.ImposePage(1);
    EXPECT_EQ(counter.Count(second, false), 3);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { yellow, black, cyan }));
    EXPECT_EQ(counter.Count(none, false), 0);
}

using Sheet = QuarnUiGdi::CPrintBasePropertySheet;

// Ctrl+P opens the sheet over the drawing: the printer's page, then layout
// and separations, and the preview of the first sheet beside them. The
// separations page lists the drawing's colours; Cancel changes nothing.
TEST_F(PrintSheet, PrintOpensTheSheetWithItsPagesAndPreview)
{
    OnPage(0, 36000, RGB(0, 160, 230));
    OnPage(0, 144000, RGB(230, 0, 120));
    const std::string before = ArchiveForm(doc);
    bool ran = false;
    CPrintPropertySheet::SetShownAnswer([&](CPrintPropertySheet& sheet) {
        ran = true;
        EXPECT_EQ(sheet.CPropertySheet::GetPageCount(), 3);
        CWnd* preview = sheet.GetDlgItem(Sheet::IdPreview);
        EXPECT_TRUE(preview != nullptr && preview->IsWindowVisible());
        Picture(sheet, "general.png");
        CPropertyPage& layout = Show(sheet, 1);
        EXPECT_EQ(Text(layout, Sheet::IdScale), CString(L"100"));
        Picture(sheet, "layout.png");
        CPropertyPage& separations = Show(sheet, 2);
        CListBox* list = static_cast<CListBox*>(separations.GetDlgItem(Sheet::IdColours));
        EXPECT_EQ(list->GetCount(), 2);
        Picture(sheet, "separations.png");
        return IDCANCEL;
    });
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(SameForm(ArchiveForm(doc), before));
    // A new drawing's page fits the file device's paper: no warning.
    EXPECT_TRUE(s_boxes.empty());
}

// The layout page: a scale typed moves the preview's page at once, fitting
// takes the scale's place; the separations page: trapping's sizes follow the
// separations and trapping boxes, and what is set reaches the document's
// print settings on OK.
TEST_F(PrintSheet, LayoutAndSeparationsSettingsReachThePrintSettings)
{
    OnPage(0, 36000, RGB(0, 0, 0));
    CPrintPropertySheet sheet(*doc, Frame());
    sheet.SetPaper(2970, 4200);
    const int pageWidth = doc->GetDocModel().GetPageRect(0).Width();
    CPrintPropertySheet::SetShownAnswer([&](CPrintPropertySheet& shown) {
        CPropertyPage& layout = Show(shown, 1);
        const QuarnUiGdi::CPrintPreviewWnd* preview = shown.GetPreviewWnd();
        EXPECT_NEAR(preview->GetImposition()->GetPagePlacements(0)[0].sheetRect.Width(), pageWidth, 2);
        Type(layout, Sheet::IdScale, L"50");
        EXPECT_NEAR(preview->GetImposition()->GetPagePlacements(0)[0].sheetRect.Width(), pageWidth / 2, 2);
        Click(layout, Sheet::IdPrintMarks);
        Picture(shown, "layout-half.png");

        CPropertyPage& page = Show(shown, 2);
        EXPECT_FALSE(page.GetDlgItem(Sheet::IdTrapping)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(Sheet::IdTextTrap)->IsWindowEnabled());
        Click(page, Sheet::IdSeparations);
        Click(page, Sheet::IdTrapping);
        EXPECT_TRUE(page.GetDlgItem(Sheet::IdTextTrap)->IsWindowEnabled());
        // Sizes show in the drawing's page unit (inches).
        EXPECT_EQ(Text(page, Sheet::IdTextTrap), CString(L"0.0021in"));
        Type(page, Sheet::IdTextTrap, L"0.5pt");
        Type(page, Sheet::IdGraphicTrap, L"1pt");
        Type(page, Sheet::IdGraphicTrapPercent, L"80");
        Type(page, Sheet::IdTextThreshold, L"2 in");
        Click(page, Sheet::IdOpi);
        Picture(shown, "separations-trapping.png");
        return IDOK;
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    CVnDocPrintInfo& info = doc->GetPrintInfo();
    sheet.StoreInPrintInfo(info);
    EXPECT_EQ(info.GetScale(), 50);
    EXPECT_TRUE(info.GetPrintMarks());
    EXPECT_TRUE(info.GetSeparations());
    EXPECT_TRUE(info.GetTrapping());
    EXPECT_EQ(info.GetTextTrap(), 500);
    EXPECT_EQ(info.GetGraphicTrapMax(), 1000);
    EXPECT_EQ(info.GetGraphicTrapPercent(), 80);
    EXPECT_EQ(info.GetTextThreshold(), 144000);
    EXPECT_TRUE(info.GetOpiImages());
    EXPECT_TRUE(s_boxes.empty());
}

// A paper smaller than the page warns once a sheet: a smaller one still does
// not warn again, nor does fitting; a new showing warns again.
TEST_F(PrintSheet, ThePageFitWarningShowsOnceASheet)
{
    const wchar_t* warning = L"Your chosen page does not fit on the current printer sheet.";
    CPrintPropertySheet sheet(*doc, Frame());
    sheet.SetPaper(2970, 4200);
    CPrintPropertySheet::SetShownAnswer([&](CPrintPropertySheet& shown) {
        EXPECT_EQ(Boxes(warning), 0);
        shown.SetPaper(1050, 1480);
        EXPECT_EQ(Boxes(warning), 1);
        EXPECT_TRUE(shown.WasFitWarningShown());
        Picture(shown, "small-paper.png");
        shown.SetPaper(740, 1050);
        CPropertyPage& layout = Show(shown, 1);
        Click(layout, Sheet::IdBestFit);
        EXPECT_FALSE(layout.GetDlgItem(Sheet::IdScale)->IsWindowEnabled());
        EXPECT_TRUE(shown.GetPreviewWnd()->PageFits());
        Click(layout, Sheet::IdBestFit);
        EXPECT_EQ(Boxes(warning), 1);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(Boxes(warning), 1);
    CPrintPropertySheet::SetShownAnswer([](CPrintPropertySheet&) { return IDCANCEL; });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(Boxes(warning), 2);
}

namespace {

std::wstring g_printFile;

void AnswerPrintFile(HWND dialog, const OPENFILENAMEW*, BOOL)
{
    const LPCWSTR names[] = { g_printFile.c_str() };
    VnFileDialogSelect(dialog, names, 1);
    VnFileDialogOK(dialog);
}

} // namespace

// Print through the whole sheet: the PostScript file device and a file on
// the general page, trapping and references to picture files on the
// separations page, OK. The settings reach the document's, and the file job
// sends the picture from a file as a reference.
TEST_F(PrintSheet, TrappingAndOpiSetOnTheSheetReachTheDocumentAndAPostscriptJob)
{
    if (!TestSupport::HasProgram("pdftops"))
        GTEST_SKIP() << "pdftops is installed by scripts/install-deps";
    TestSupport::TempFolder folder;
    const CRect page = doc->GetDocModel().GetPageRect(0);
    std::vector<DWORD> pixels(40 * 30, 0xFFD03030);
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    bitmap->SetARGB(40, 30, pixels.data(), false);
    Kernel::CPtr<QuarnGDI::BitmapResource> resource = new QuarnGDI::BitmapResource(bitmap.Get());
    resource->SetFileName(L"C:\\Art\\Red.tif");
    Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(resource.Get());
    picture->SetBounds(CRect(page.left + 72000, page.top + 72000, page.left + 216000, page.top + 180000));
    doc->GetSpread(0)->AddObject(picture.Get());

    g_printFile = VnFromNativePath(folder.Native("sheet.ps"));
    VN_FILEDIALOG_ANSWER previous = VnSetFileDialogAnswer(&AnswerPrintFile);
    CPrintPropertySheet::SetShownAnswer([&](CPrintPropertySheet& sheet) {
        CPropertyPage& general = Show(sheet, 0);
        general.SendDlgItemMessage(IDC_PRINT_PRINTER, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(L"PostScript file"));
        general.SendDlgItemMessage(IDC_PRINT_DESTINATION, CB_SETCURSEL, CPrintPropertySheet::ToFile);
        CPropertyPage& separations = Show(sheet, 2);
        Click(separations, Sheet::IdSeparations);
        Click(separations, Sheet::IdTrapping);
        Type(separations, Sheet::IdGraphicTrap, L"0.5pt");
        Click(separations, Sheet::IdSeparations);
        Click(separations, Sheet::IdOpi);
        return IDOK;
    });
    Command(ID_FILE_PRINT);
    VnSetFileDialogAnswer(previous);

    const CVnDocPrintInfo& info = doc->GetPrintInfo();
    EXPECT_TRUE(info.GetTrapping());
    EXPECT_EQ(info.GetGraphicTrapMax(), 500);
    EXPECT_TRUE(info.GetOpiImages());
    EXPECT_FALSE(info.GetSeparations());
    std::ifstream in(folder.Native("sheet.ps"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(text.rfind("%!PS", 0), 0u);
    EXPECT_NE(text.find("%ALDImageFileName: C:\\Art\\Red.tif"), std::string::npos);
}
