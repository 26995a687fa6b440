// The common dialogs answered headless: file names (selection, types,
// checks, multiple selection), colours with their custom colours, fonts,
// printing into a PDF file, page setup and folder picking.
#include <commdlg.h>
#include <shlobj.h>
#include <vncommdlg.h>
#include <vnpath.h>
#include <vngdi.h>
#include <vngdi_print.h>
#include <vngdi_text.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace commdlgtest {

// What message boxes were asked, and what they answer.
std::vector<std::wstring> g_boxTexts;
// No is the answer unless a test sets another, so a question nobody expected does not let a file
// be overwritten.
int g_boxAnswer = IDNO;

// Takes the place of message boxes: it keeps each text, so that tests can count the questions and
// read them, and answers at once. A null text is kept as an empty one, because a wstring cannot be
// made from null.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxTexts.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

// The file dialog's answer is a function the test sets for one call.
std::function<void(HWND, const OPENFILENAMEW *, BOOL)> g_fileAnswer;
// A fixed function that passes the call on to g_fileAnswer, which may be a lambda with captures.
// With none set it returns without choosing, and the dialog counts as cancelled.
void AnswerFile(HWND hwnd, const OPENFILENAMEW *ofn, BOOL open)
{
    if (g_fileAnswer)
        g_fileAnswer(hwnd, ofn, open);
}

// The dialogs speak in Windows paths, so expected values go through the same conversion before
// they are compared.
std::wstring Windows(const fs::path &p) { return VnFromNativePath(p.string()); }

class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.Root();
        for (const char *name : { "a.vec", "b.vec", "c.txt" })
            std::ofstream(m_folder / name) << "x";
        fs::create_directory(m_folder / "sub");
        // These globals outlive a test, so each test starts by clearing what the one before left
        // in them.
        g_boxTexts.clear();
        g_boxAnswer = IDNO;
        g_fileAnswer = nullptr;
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogAnswer(&AnswerFile);
    }

    void TearDown() override
    {
        // The hooks stay set beyond a test. The colour, font, print and folder answers are set
        // inside the tests and cleared here, so that a test left early by an ASSERT does not pass
        // its answer on to the next.
        VnSetFileDialogAnswer(nullptr);
        VnSetMessageBoxHook(nullptr);
        VnSetChooseColorAnswer(nullptr);
        VnSetChooseFontAnswer(nullptr);
        VnSetPrintDlgAnswer(nullptr);
        VnSetBrowseFolderAnswer(nullptr);
    }

    // The structure returned points into m_file and m_initialDir, so it can be used only while the
    // fixture lives. Calling this again reuses both, and m_file keeps the result of the earlier
    // call.
    OPENFILENAMEW Ofn(DWORD flags)
    {
        OPENFILENAMEW ofn {};
        ofn.lStructSize = sizeof(ofn);
        // Pairs of a name and its patterns, each ended by a null. The literal's own closing null
        // adds the second one that ends the list. Types count from 1: drawings 1, text 2, all
        // files 3.
        ofn.lpstrFilter = L"Drawings\0*.vec\0Text\0*.txt;*.text\0All files\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = m_file.data();
        ofn.nMaxFile = static_cast<DWORD>(m_file.size());
        // Kept in a member because the structure holds only a pointer to the text, which must last
        // after this function returns.
        m_initialDir = Windows(m_folder);
        ofn.lpstrInitialDir = m_initialDir.c_str();
        ofn.Flags = flags | OFN_EXPLORER;
        return ofn;
    }

    TestSupport::TempFolder m_temp;
    fs::path m_folder;
    std::wstring m_initialDir;
    std::vector<wchar_t> m_file = std::vector<wchar_t>(1024, 0);
};

// Names as the result lists them: "folder\0name\0name\0\0".
std::vector<std::wstring> Split(const wchar_t *list)
{
    std::vector<std::wstring> parts;
    // Each step skips a name and its null. An empty name, that is the second null in a row, ends
    // the list, so a list without it must not be passed.
    for (const wchar_t *p = list; *p; p += wcslen(p) + 1)
        parts.emplace_back(p);
    return parts;
}

TEST_F(CommonDialogs, OpenGivesTheSelectedFileWithItsOffsets)
{
    g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL open) {
        EXPECT_TRUE(open);
        const LPCWSTR names[] = { L"b.vec" };
        // An ASSERT in here leaves only the lambda. The dialog is then not accepted, and the check
        // on GetOpenFileNameW below fails the test.
        ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
        EXPECT_TRUE(VnFileDialogOK(hwnd));
    };
    OPENFILENAMEW ofn = Ofn(OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    const std::wstring expected = Windows(m_folder / "b.vec");
    EXPECT_EQ(std::wstring(ofn.lpstrFile), expected);
    // Both offsets count characters from the start of the buffer: one leads to the name after the
    // last backslash, the other to the character after the dot.
    EXPECT_EQ(std::wstring(ofn.lpstrFile + ofn.nFileOffset), L"b.vec");
    EXPECT_EQ(std::wstring(ofn.lpstrFile + ofn.nFileExtension), L"vec");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(CommonDialogs, MultipleSelectionListsTheFolderThenEachName)
{
    g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL) {
        // c.txt does not fit the chosen type, *.vec, and can be selected all the same: the type
        // does not limit names given directly.
        const LPCWSTR names[] = { L"a.vec", L"c.txt" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 2));
        EXPECT_TRUE(VnFileDialogOK(hwnd));
    };
    OPENFILENAMEW ofn = Ofn(OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    const std::vector<std::wstring> parts = Split(ofn.lpstrFile);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], Windows(m_folder));
    EXPECT_EQ(parts[1], L"a.vec");
    EXPECT_EQ(parts[2], L"c.txt");
    // With several names the offset leads to the first of them, just past the folder and its null,
    // hence the 1.
    EXPECT_EQ(ofn.nFileOffset, parts[0].size() + 1);
}

TEST_F(CommonDialogs, SeveralNamesNeedMultipleSelection)
{
    g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL) {
        const LPCWSTR names[] = { L"a.vec", L"b.vec" };
        // Without OFN_ALLOWMULTISELECT two names are refused as a selection. The answer then
        // returns without an OK, which cancels the dialog.
        EXPECT_FALSE(VnFileDialogSelect(hwnd, names, 2));
    };
    OPENFILENAMEW ofn = Ofn(OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);     // cancelled, not failed
}

TEST_F(CommonDialogs, ASmallBufferFailsAndSaysTheSizeNeeded)
{
    g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL) {
        const LPCWSTR names[] = { L"a.vec", L"b.vec" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 2));
        // OK fails here because the result does not fit. Unlike a cancelled dialog, this leaves an
        // error code behind.
        EXPECT_FALSE(VnFileDialogOK(hwnd));
    };
    OPENFILENAMEW ofn = Ofn(OFN_ALLOWMULTISELECT);
    // Only the stated size shrinks; the vector behind it keeps its 1024 characters. Eight are too
    // few even for the two names, which need six each with their nulls.
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // The first element carries the size needed: the folder and its null, two names of five
    // characters with a null each, and the closing null. A folder of 20 characters gives 20 + 1 +
    // 6 + 6 + 1 = 34.
    EXPECT_EQ(static_cast<size_t>(ofn.lpstrFile[0]), Windows(m_folder).size() + 1 + 6 + 6 + 1);
}

TEST_F(CommonDialogs, AMissingFileIsRefusedAndTheDialogStaysOpen)
{
    // Stays false if an ASSERT leaves the lambda before the second OK, so the check after the call
    // notices that too.
    bool retried = false;
    g_fileAnswer = [&](HWND hwnd, const OPENFILENAMEW *, BOOL) {
        const LPCWSTR missing[] = { L"missing.vec" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, missing, 1));
        // The refusal asks through the message box hook and leaves the same window usable, so a
        // second selection and OK can follow within one answer.
        EXPECT_FALSE(VnFileDialogOK(hwnd));
        ASSERT_EQ(g_boxTexts.size(), 1u);
        EXPECT_NE(g_boxTexts[0].find(L"missing.vec"), std::wstring::npos);
        const LPCWSTR present[] = { L"a.vec" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, present, 1));
        retried = VnFileDialogOK(hwnd);
    };
    OPENFILENAMEW ofn = Ofn(OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(retried);
    EXPECT_EQ(std::wstring(ofn.lpstrFile), Windows(m_folder / "a.vec"));
}

TEST_F(CommonDialogs, SavingOverAFileAsksFirst)
{
    struct Case {
        int answer;
        bool saved;
    };
    for (const Case c : { Case { IDNO, false }, Case { IDYES, true } }) {
        // Cleared for each pass, or the second would count the first one's question as well.
        g_boxTexts.clear();
        g_boxAnswer = c.answer;
        g_fileAnswer = [](HWND hwnd, const OPENFILENAMEW *, BOOL open) {
            EXPECT_FALSE(open);
            const LPCWSTR names[] = { L"a.vec" };
            ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
            // The result is not checked here because it depends on the box's answer. After No the
            // lambda simply returns, which cancels, and the outcome is read from GetSaveFileNameW.
            VnFileDialogOK(hwnd);
        };
        OPENFILENAMEW ofn = Ofn(OFN_OVERWRITEPROMPT);
        EXPECT_EQ(GetSaveFileNameW(&ofn) != FALSE, c.saved);
        EXPECT_EQ(g_boxTexts.size(), 1u);
    }
}

TEST_F(CommonDialogs, ANameWithoutExtensionTakesTheChosenTypes)
{
    struct Case {
        DWORD type;
        const wchar_t *expected;
    };
    // The type's own extension, else the default one.
    for (const Case c : { Case { 1, L"new.vec" }, Case { 2, L"new.txt" }, Case { 3, L"new.vec" } }) {
        const DWORD type = c.type;
        g_fileAnswer = [type](HWND hwnd, const OPENFILENAMEW *, BOOL) {
            // Changes the type inside the dialog. Ofn starts with type 1, so the index that comes
            // back shows that the change reached the caller.
            ASSERT_TRUE(VnFileDialogSetType(hwnd, type));
            const LPCWSTR names[] = { L"new" };
            ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
            EXPECT_TRUE(VnFileDialogOK(hwnd));
        };
        OPENFILENAMEW ofn = Ofn(OFN_OVERWRITEPROMPT);
        // Type 2 lists *.txt;*.text and gives its first extension, txt. Type 3 is *.* and has none
        // to give, so only there does this default decide.
        ofn.lpstrDefExt = L"vec";
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(std::wstring(ofn.lpstrFile + ofn.nFileOffset), c.expected);
        EXPECT_EQ(ofn.nFilterIndex, c.type);
    }
}

TEST_F(CommonDialogs, AFolderNameOpensTheFolder)
{
    std::wstring folderSeen;
    g_fileAnswer = [&](HWND hwnd, const OPENFILENAMEW *, BOOL) {
        const LPCWSTR names[] = { L"sub" };
        ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
        // OK on a folder goes into it and does not accept it, so it returns false and the dialog
        // stays open.
        EXPECT_FALSE(VnFileDialogOK(hwnd));
        WCHAR folder[MAX_PATH] {};
        // The length returned includes the null and is negative on failure. The folder is asked
        // for now, while the window still exists, and copied out for the check after the call.
        EXPECT_GT(CommDlg_OpenSave_GetFolderPath(hwnd, folder, MAX_PATH), 0);
        folderSeen = folder;
    };
    OPENFILENAMEW ofn = Ofn(0);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(folderSeen, Windows(m_folder / "sub"));
}

TEST_F(CommonDialogs, NoAnswerAndNoDisplayCancels)
{
    // Takes away the answer SetUp installed. The dialog then ends as cancelled, with error code 0,
    // and does not wait for a user.
    VnSetFileDialogAnswer(nullptr);
    OPENFILENAMEW ofn = Ofn(0);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// ---------------------------------------------------------------------------

TEST_F(CommonDialogs, ChosenColourAndAddedCustomColoursComeBack)
{
    // The answer arrives filled with the caller's colour and custom colours, which the first two
    // checks confirm. What is written into it goes back to the caller.
    VnSetChooseColorAnswer([](VNCOLORANSWER *a) {
        EXPECT_EQ(a->rgbResult, RGB(10, 20, 30));
        EXPECT_EQ(a->custColors[3], RGB(1, 2, 3));
        a->custColors[0] = RGB(200, 100, 50);
        a->rgbResult = RGB(200, 100, 50);
        return TRUE;
    });
    // ChooseColor works on exactly 16 custom colours, so the array needs that size. Entry 3 is
    // given a colour of its own to show that it goes in and comes back unchanged.
    std::array<COLORREF, 16> custom {};
    custom.fill(RGB(255, 255, 255));
    custom[3] = RGB(1, 2, 3);
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom.data();
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(custom[0], RGB(200, 100, 50));
    EXPECT_EQ(custom[3], RGB(1, 2, 3));
}

TEST_F(CommonDialogs, CancelledColourKeepsTheCustomColoursButNotTheColour)
{
    VnSetChooseColorAnswer([](VNCOLORANSWER *a) {
        a->custColors[5] = RGB(9, 9, 9);
        a->rgbResult = RGB(1, 1, 1);
        // FALSE stands for Cancel. The chosen colour is dropped and the caller's stays, yet the
        // change to the custom colours is still written back, as Windows does.
        return FALSE;
    });
    std::array<COLORREF, 16> custom {};
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom.data();
    cc.Flags = CC_RGBINIT;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(custom[5], RGB(9, 9, 9));
}

TEST_F(CommonDialogs, ChosenFontFillsTheLogFontAndItsSize)
{
    VnSetChooseFontAnswer([](LPCHOOSEFONTW cf) {
        EXPECT_EQ(std::wstring(cf->lpLogFont->lfFaceName), L"Serif");
        cf->lpLogFont->lfHeight = -32;      // 24 points at 96 per inch
        cf->lpLogFont->lfWeight = FW_BOLD;
        cf->lpLogFont->lfItalic = TRUE;
        return TRUE;
    });
    LOGFONTW lf {};
    lf.lfHeight = -16;
    wcscpy(lf.lfFaceName, L"Serif");
    CHOOSEFONTW cf {};
    cf.lStructSize = sizeof(cf);
    cf.lpLogFont = &lf;
    // CF_INITTOLOGFONTSTRUCT makes lf the starting font, which is how the answer comes to see
    // "Serif". CF_LIMITSIZE puts the two sizes below into force.
    cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_LIMITSIZE;
    cf.nSizeMin = 6;
    cf.nSizeMax = 20;
    ASSERT_TRUE(ChooseFontW(&cf));
    // The limit holds: 24 points become 20.
    EXPECT_EQ(cf.iPointSize, 200);
    // The height follows the limited size: 20 points at 96 per inch are 20 * 96 / 72 = 26.67
    // pixels, rounded to 27. The minus sign marks a character height.
    EXPECT_EQ(lf.lfHeight, -27);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // Only the two style bits are compared, because the type can carry other bits too.
    EXPECT_EQ(cf.nFontType & (BOLD_FONTTYPE | ITALIC_FONTTYPE), BOLD_FONTTYPE | ITALIC_FONTTYPE);
}

TEST_F(CommonDialogs, FontLimitsTheWrongWayRoundFail)
{
    LOGFONTW lf {};
    CHOOSEFONTW cf {};
    cf.lStructSize = sizeof(cf);
    cf.lpLogFont = &lf;
    cf.Flags = CF_LIMITSIZE;
    cf.nSizeMin = 20;
    cf.nSizeMax = 6;
    // No answer is set: the limits alone, a smallest size of 20 above a largest of 6, make the
    // call fail. The error code tells this from a cancelled dialog.
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CFERR_MAXLESSTHANMIN));
}

// ---------------------------------------------------------------------------

std::string PdfInfo(const fs::path &file)
{
    // The quotes keep a path with spaces in one piece, and 2>&1 adds pdfinfo's complaints to the
    // text shown when a check fails.
    const std::string command = "pdfinfo '" + file.string() + "' 2>&1";
    std::string out;
    // If the command cannot be started the text stays empty, and the searches in the test fail.
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(CommonDialogs, PrintDialogGivesADcThatPrintsAPdfPage)
{
    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL setup) {
        EXPECT_FALSE(setup);
        wcscpy(a->szDevice, L"PDF");
        a->dmOrientation = DMORIENT_LANDSCAPE;
        a->dmPaperSize = DMPAPER_A5;
        a->Flags |= PD_PAGENUMS;
        a->nFromPage = 2;
        a->nToPage = 99;
        a->nCopies = 2;
        return TRUE;
    });
    PRINTDLGW pd {};
    pd.lStructSize = sizeof(pd);
    // PD_RETURNDC asks for the device context used below. The other flag has the copies reported
    // in the DEVMODE, where dmCopies is checked for 2.
    pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nMinPage = 1;
    pd.nMaxPage = 5;
    ASSERT_TRUE(PrintDlgW(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 5);           // within the document's pages
    ASSERT_NE(pd.hDevNames, nullptr);
    ASSERT_NE(pd.hDevMode, nullptr);
    {
        // Both handles refer to movable memory, which has to be locked to be read. The device
        // offset counts characters, not bytes, so the pointer is cast to WCHAR before the offset
        // is added.
        auto *names = static_cast<DEVNAMES *>(GlobalLock(pd.hDevNames));
        EXPECT_EQ(std::wstring(reinterpret_cast<WCHAR *>(names) + names->wDeviceOffset), L"PDF");
        GlobalUnlock(pd.hDevNames);
        auto *dm = static_cast<DEVMODEW *>(GlobalLock(pd.hDevMode));
        EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(dm->dmPaperSize, DMPAPER_A5);
        EXPECT_EQ(dm->dmCopies, 2);
        GlobalUnlock(pd.hDevMode);
    }
    const fs::path pdf = m_folder / "page.pdf";
    // The drawing layer takes the output file as a native path.
    const std::wstring output = pdf.wstring();
    DOCINFOW di {};
    di.cbSize = sizeof(di);
    di.lpszDocName = L"Test";
    di.lpszOutput = output.c_str();
    ASSERT_GT(StartDocW(pd.hDC, &di), 0);
    ASSERT_GT(StartPage(pd.hDC), 0);
    Rectangle(pd.hDC, 100, 100, 1000, 800);
    ASSERT_GT(EndPage(pd.hDC), 0);
    // The page must be ended before the document, and the document before pdfinfo reads the file.
    ASSERT_GT(EndDoc(pd.hDC), 0);
    // The device context and both memory blocks belong to the caller once the dialog returns.
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    const std::string info = PdfInfo(pdf);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;
    // A5 across: 595 by 420 points.
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+595(\\.\\d+)? x 420"))) << info;
}

TEST_F(CommonDialogs, PrintDialogKeepsTheCallersSettingsAndAnUnknownPrinterFails)
{
    PRINTDLGW pd {};
    pd.lStructSize = sizeof(pd);
    // Gives the default printer's settings without a dialog, so no answer is needed yet. Both
    // handles must be null on entry, which the zeroed structure provides.
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlgW(&pd));
    ASSERT_NE(pd.hDevMode, nullptr);
    auto *dm = static_cast<DEVMODEW *>(GlobalLock(pd.hDevMode));
    // Changed in the caller's own block. The next call gets the same pd, and its answer must find
    // landscape already set.
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(pd.hDevMode);

    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL) {
        EXPECT_EQ(a->dmOrientation, DMORIENT_LANDSCAPE);
        return TRUE;
    });
    pd.Flags = PD_PRINTSETUP;
    ASSERT_TRUE(PrintDlgW(&pd));
    // The flags no longer ask for a device context, so none is made.
    EXPECT_EQ(pd.hDC, nullptr);

    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL setup) {
        EXPECT_TRUE(setup);
        wcscpy(a->szDevice, L"No Such Printer");
        return TRUE;
    });
    // The handles from the earlier calls are still in pd. They stay the caller's after this
    // failure and are freed below.
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_PRINTERNOTFOUND));
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(CommonDialogs, PrintDialogExReportsThePageRange)
{
    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL) {
        wcscpy(a->szDevice, L"PDF");
        a->Flags |= PD_PAGENUMS;
        a->nFromPage = 3;
        a->nToPage = 4;
        return TRUE;
    });
    PRINTPAGERANGE ranges[4] {};
    PRINTDLGEXW pd {};
    pd.lStructSize = sizeof(pd);
    pd.Flags = PD_NOSELECTION;
    // The room in the caller's array. The number of ranges filled in comes back in nPageRanges.
    pd.nMaxPageRanges = 4;
    pd.lpPageRanges = ranges;
    pd.nMinPage = 1;
    pd.nMaxPage = 10;
    pd.nStartPage = START_PAGE_GENERAL;
    ASSERT_EQ(PrintDlgExW(&pd), S_OK);
    // S_OK alone does not mean Print, since PrintDlgEx also returns it for Cancel. The result
    // action tells them apart.
    EXPECT_EQ(pd.dwResultAction, static_cast<DWORD>(PD_RESULT_PRINT));
    ASSERT_EQ(pd.nPageRanges, 1u);
    EXPECT_EQ(ranges[0].nFromPage, 3u);
    EXPECT_EQ(ranges[0].nToPage, 4u);
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

TEST_F(CommonDialogs, PageSetupGivesPaperAndMarginsInTheAskedUnits)
{
    // Page setup shares the print dialog's answer, with setup true. Margins arrive in the caller's
    // units, so 500 is half an inch.
    VnSetPrintDlgAnswer([](VNPRINTANSWER *a, BOOL setup) {
        EXPECT_TRUE(setup);
        EXPECT_EQ(a->rtMargin.left, 500);
        a->dmPaperSize = DMPAPER_LETTER;
        a->dmOrientation = DMORIENT_PORTRAIT;
        a->rtMargin.top = 100;       // below the minimum
        return TRUE;
    });
    PAGESETUPDLGW psd {};
    psd.lStructSize = sizeof(psd);
    psd.Flags = PSD_INTHOUSANDTHSOFINCHES | PSD_MARGINS | PSD_MINMARGINS;
    psd.rtMargin = { 500, 500, 500, 500 };
    psd.rtMinMargin = { 250, 250, 250, 250 };
    ASSERT_TRUE(PageSetupDlgW(&psd));
    // Letter is 8.5 by 11 inches, in thousandths 8500 by 11000. The top margin of 100 is raised to
    // the minimum of 250, while the left one, already above it, stays at 500.
    EXPECT_EQ(psd.ptPaperSize.x, 8500);
    EXPECT_EQ(psd.ptPaperSize.y, 11000);
    EXPECT_EQ(psd.rtMargin.top, 250);
    EXPECT_EQ(psd.rtMargin.left, 500);
    GlobalFree(psd.hDevNames);
    GlobalFree(psd.hDevMode);
}

// ---------------------------------------------------------------------------

std::wstring g_callbackStart;
// The messages in the order they came. Global because the callback is a plain function, whose one
// data argument already carries the start folder.
std::vector<UINT> g_callbackHeard;

int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    g_callbackHeard.push_back(message);
    // The selection can be set once the dialog has been initialised. TRUE says that data, the
    // lParam of the BROWSEINFO, is a path and not an item list.
    if (message == BFFM_INITIALIZED)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

TEST_F(CommonDialogs, FolderPickerStartsWhereTheCallbackSaysAndGivesTheFolder)
{
    const std::wstring start = Windows(m_folder);
    g_callbackHeard.clear();
    VnSetBrowseFolderAnswer([](LPCWSTR title, LPWSTR folder) {
        EXPECT_EQ(std::wstring(title), L"Pick");
        // The buffer arrives with the folder the callback selected. It is noted first, and then
        // extended in place to become the folder picked.
        g_callbackStart = folder;
        wcscat(folder, L"\\sub");
        return TRUE;
    });
    WCHAR display[MAX_PATH] {};
    BROWSEINFOW bi {};
    bi.lpszTitle = L"Pick";
    bi.pszDisplayName = display;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = &BrowseCallback;
    // Only the address is passed, so start has to live through both calls below.
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(g_callbackStart, start);
    WCHAR path[MAX_PATH] {};
    ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
    EXPECT_EQ(std::wstring(path), Windows(m_folder / "sub"));
    EXPECT_EQ(std::wstring(display), L"sub");
    // Only the first and the last message are fixed; others may come between them.
    ASSERT_GE(g_callbackHeard.size(), 2u);
    EXPECT_EQ(g_callbackHeard.front(), static_cast<UINT>(BFFM_INITIALIZED));
    EXPECT_EQ(g_callbackHeard.back(), static_cast<UINT>(BFFM_SELCHANGED));
    // The item list belongs to the caller, who frees it after its path has been read.
    ILFree(pidl);

    // A folder that does not exist is no answer.
    VnSetBrowseFolderAnswer([](LPCWSTR, LPWSTR folder) {
        wcscat(folder, L"\\nowhere");
        return TRUE;
    });
    // The same bi is used again, so the callback selects the start folder once more and the answer
    // names a missing folder below it.
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

} // namespace commdlgtest
