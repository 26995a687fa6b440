// The framework's common dialog classes answered headless: a file dialog
// with a preview template, its notifications and a refused name, the
// colour dialog's kept custom colours, fonts, and printing a PDF page
// through CPrintDialog's printer DC.
#include "resource.h"
#include <afxwin.h>
#include <vncommdlg.h>
#include <vnpath.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace fwdlgtest {

namespace fs = std::filesystem;

// The answer hook gets the plain function AnswerFile, so a capturing lambda is kept here and
// called from there. The lambdas hold references to test locals, which is why TearDown empties it.
std::function<void(HWND, const OPENFILENAMEW *, BOOL)> g_fileAnswer;
void AnswerFile(HWND hwnd, const OPENFILENAMEW *ofn, BOOL open)
{
    // With no answer set the dialog is neither filled in nor confirmed;
    // SaveDialogGivesTheNameItsParts relies on this ending as IDCANCEL.
    if (g_fileAnswer)
        g_fileAnswer(hwnd, ofn, open);
}

std::wstring Windows(const fs::path &p) { return VnFromNativePath(p.string()); }

// A file dialog with a preview beside the list, refusing the first name it is given.
class PreviewFileDialog : public CFileDialog {
public:
    PreviewFileDialog()
        : CFileDialog(TRUE, L"vec", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                      L"Drawings (*.vec)|*.vec|Text (*.txt)|*.txt|All Files (*.*)|*.*||")
    {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = AfxGetResourceHandle();
        m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_PREVIEW);
        // A multiple selection returns the folder and the names in one buffer, so the dialog is
        // pointed at 4096 characters of its own. m_names is initialised before this body runs, and
        // must not be resized or moved while m_ofn holds its address.
        m_ofn.lpstrFile = m_names.data();
        m_ofn.nMaxFile = static_cast<DWORD>(m_names.size());
    }

    std::vector<std::string> heard;
    std::vector<CString> namesSeen;
    int refusals { 1 };

protected:
    BOOL OnInitDialog() override
    {
        heard.push_back("initdialog");
        return CFileDialog::OnInitDialog();
    }
    void OnInitDone() override
    {
        heard.push_back("initdone");
        SetControlText(IDOK, L"Place");
    }
    void OnFileNameChange() override
    {
        heard.push_back("selchange");
        // With several files selected this is one string of quoted names, not the first name.
        namesSeen.push_back(GetFileName());
        SetDlgItemText(IDC_PREVIEW_TEXT, GetFileName());
    }
    void OnTypeChange() override { heard.push_back("typechange:" + std::to_string(m_ofn.nFilterIndex)); }
    BOOL OnFileNameOK() override
    {
        heard.push_back("fileok");
        // TRUE refuses the name. The count is compared before it drops: 1 > 0 refuses the first
        // OK, then 0 > 0 is false and accepts the second.
        return refusals-- > 0;
    }

private:
    std::vector<wchar_t> m_names = std::vector<wchar_t>(4096, 0);
};

class FrameworkDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.Root();
        // The files have to be on disk because PreviewFileDialog asks for OFN_FILEMUSTEXIST.
        for (const char *name : { "a.vec", "b.vec", "c.txt" })
            std::ofstream(m_folder / name) << "x";
        VnSetFileDialogAnswer(&AnswerFile);
    }
    void TearDown() override
    {
        // The answers are set outside the fixture object, so each is cleared here to keep one
        // test's answer out of the next.
        VnSetFileDialogAnswer(nullptr);
        VnSetChooseColorAnswer(nullptr);
        VnSetChooseFontAnswer(nullptr);
        VnSetPrintDlgAnswer(nullptr);
        g_fileAnswer = nullptr;
    }
    TestSupport::TempFolder m_temp;
    fs::path m_folder;
};

TEST_F(FrameworkDialogs, FileDialogHearsItsDialogAndRefusesAName)
{
    PreviewFileDialog dialog;
    const std::wstring folder = Windows(m_folder);
    // m_ofn stores just the pointer, so the string must outlive DoModal.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    std::wstring previewShown;
    // Both start at the opposite of what is expected, so an answer that did not run would fail the
    // checks after DoModal.
    bool firstOk = true, secondOk = false;
    g_fileAnswer = [&](HWND hwnd, const OPENFILENAMEW *, BOOL open) {
        EXPECT_TRUE(open);
        // The preview template is the child beside the list, and the object is attached to it.
        HWND child = VnFileDialogChild(hwnd);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(dialog.GetSafeHwnd(), child);
        EXPECT_EQ(GetParent(child), hwnd);
        EXPECT_NE(GetDlgItem(child, IDC_PREVIEW_TEXT), nullptr);
        EXPECT_STREQ(VnFileDialogControlText(hwnd, IDOK), L"Place");

        // Filter indexes count from 1, so 2 is the Text filter and OnTypeChange logs
        // "typechange:2".
        ASSERT_TRUE(VnFileDialogSetType(hwnd, 2));
        const LPCWSTR one[] = { L"c.txt" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, one, 1));
        wchar_t preview[64] {};
        GetDlgItemTextW(child, IDC_PREVIEW_TEXT, preview, 64);
        previewShown = preview;
        const LPCWSTR two[] = { L"a.vec", L"b.vec" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, two, 2));
        firstOk = VnFileDialogOK(hwnd);       // refused by OnFileNameOK
        secondOk = VnFileDialogOK(hwnd);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(previewShown, L"c.txt");
    // Selecting two files at once is a single selchange, and the refused OK leaves a fileok entry
    // of its own.
    EXPECT_EQ(dialog.heard, (std::vector<std::string> { "initdialog", "initdone", "typechange:2", "selchange",
                                                        "selchange", "fileok", "fileok" }));
    ASSERT_EQ(dialog.namesSeen.size(), 2u);
    EXPECT_EQ(dialog.namesSeen[1], CString(L"\"a.vec\" \"b.vec\""));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);

    std::vector<CString> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.push_back(dialog.GetNextPathName(pos));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], CString((folder + L"\\a.vec").c_str()));
    EXPECT_EQ(paths[1], CString((folder + L"\\b.vec").c_str()));
    // For a multiple selection the single path is that of the first file.
    EXPECT_EQ(dialog.GetPathName(), paths[0]);
    EXPECT_EQ(dialog.GetFolderPath(), CString(folder.c_str()));
}

TEST_F(FrameworkDialogs, SaveDialogGivesTheNameItsParts)
{
    CFileDialog dialog(FALSE, L"vec", L"untitled", OFN_OVERWRITEPROMPT, L"Drawings (*.vec)|*.vec||");
    const std::wstring folder = Windows(m_folder);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL open) {
        EXPECT_FALSE(open);
        // The name has no extension, so the default "vec" is appended: "poster" becomes
        // "poster.vec". SetUp makes no such file, so OFN_OVERWRITEPROMPT has nothing to ask about.
        const LPCWSTR names[] = { L"poster" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
        EXPECT_TRUE(VnFileDialogOK(hwnd));
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString((folder + L"\\poster.vec").c_str()));
    EXPECT_EQ(dialog.GetFileName(), CString(L"poster.vec"));
    EXPECT_EQ(dialog.GetFileExt(), CString(L"vec"));
    EXPECT_EQ(dialog.GetFileTitle(), CString(L"poster"));

    // The same object is run again, this time with AnswerFile finding nothing to call.
    g_fileAnswer = nullptr;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The answer lambda captures nothing, so the colour reaches it through this global.
COLORREF g_added = RGB(0, 0, 0);

TEST_F(FrameworkDialogs, ColourDialogsKeepTheCustomColours)
{
    VnSetChooseColorAnswer([](VNCOLORANSWER *a) {
        a->custColors[2] = g_added;
        a->rgbResult = g_added;
        return TRUE;
    });
    g_added = RGB(12, 34, 56);
    CColorDialog first(RGB(255, 0, 0));
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.GetColor(), RGB(12, 34, 56));

    // The next colour dialog starts with the colour the last one added.
    VnSetChooseColorAnswer([](VNCOLORANSWER *a) {
        EXPECT_EQ(a->custColors[2], RGB(12, 34, 56));
        // The initial colour passed to the constructor arrives as the preset result.
        EXPECT_EQ(a->rgbResult, RGB(0, 0, 255));
        return FALSE;
    });
    CColorDialog second(RGB(0, 0, 255));
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    // The saved colours belong to the class, so they can be read without a dialog and survive the
    // second one being cancelled.
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[2], RGB(12, 34, 56));
}

TEST_F(FrameworkDialogs, FontDialogReportsTheChosenFont)
{
    VnSetChooseFontAnswer([](LPCHOOSEFONTW cf) {
        wcscpy(cf->lpLogFont->lfFaceName, L"Serif");
        cf->lpLogFont->lfHeight = -16;
        cf->lpLogFont->lfItalic = TRUE;
        cf->rgbColors = RGB(0, 128, 0);
        return TRUE;
    });
    LOGFONT initial {};
    // Height, face, slant and colour are all given other values by the answer, so the results
    // below cannot come from this font. The weight stays 0, hence not bold.
    initial.lfHeight = -13;
    wcscpy(initial.lfFaceName, L"Sans");
    CFontDialog dialog(&initial);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFaceName(), CString(L"Serif"));
    // The size is in tenths of a point: 16 pixels at 96 per inch is 16 * 72 / 96 = 12 points, so
    // 120.
    EXPECT_EQ(dialog.GetSize(), 120);
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsBold());
    EXPECT_EQ(dialog.GetColor(), RGB(0, 128, 0));
    EXPECT_EQ(dialog.GetStyleName(), CString(L"Italic"));
}

std::string PdfInfo(const fs::path &file)
{
    // Error output is merged in so that a failed check prints it. If the pipe cannot be opened the
    // result is empty and the page checks fail.
    const std::string command = "pdfinfo '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(FrameworkDialogs, PrintDialogsPrinterDcPrintsAPdfPage)
{
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
    ASSERT_TRUE(dialog.GetDefaults());
    ASSERT_NE(dialog.m_pd.hDevNames, nullptr);
    // GetDefaults may leave a DC here. It is deleted and the field cleared so that the DC handled
    // after DoModal is a different one and is not deleted twice.
    if (dialog.m_pd.hDC)
        DeleteDC(dialog.m_pd.hDC);
    dialog.m_pd.hDC = nullptr;

    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL) {
        wcscpy(a->szDevice, L"PDF");
        a->dmPaperSize = DMPAPER_LETTER;
        a->nCopies = 3;
        return TRUE;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDeviceName(), CString(L"PDF"));
    EXPECT_EQ(dialog.GetCopies(), 3);
    EXPECT_TRUE(dialog.PrintAll());
    if (dialog.m_pd.hDC)
        DeleteDC(dialog.m_pd.hDC);

    CDC dc;
    // CreatePrinterDC works from hDevNames and hDevMode, so both blocks are freed after it.
    ASSERT_TRUE(dc.Attach(dialog.CreatePrinterDC()));
    const fs::path pdf = m_folder / "letter.pdf";
    // The output is a native path, unlike the converted ones the file dialog tests compare with.
    const std::wstring output = pdf.wstring();
    DOCINFOW di {};
    di.cbSize = sizeof(di);
    di.lpszDocName = L"Letter";
    di.lpszOutput = output.c_str();
    ASSERT_GT(dc.StartDoc(&di), 0);
    // Pages must be opened and closed between StartDoc and EndDoc; this one pair gives the single
    // page checked below.
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(300, 300, CString(L"Printed"));
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    ::DeleteDC(dc.Detach());
    GlobalFree(dialog.m_pd.hDevNames);
    GlobalFree(dialog.m_pd.hDevMode);

    // The file is read after EndDoc, once the document is complete.
    const std::string info = PdfInfo(pdf);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
    // Letter is 8.5 by 11 inches, at 72 points an inch 612 by 792. Decimals after the width are
    // allowed.
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+612(\\.\\d+)? x 792"))) << info;
}

} // namespace fwdlgtest
