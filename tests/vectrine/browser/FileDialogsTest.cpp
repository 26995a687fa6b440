// The file dialogs in the running program, answered by test hooks that
// select files and types: the typed name's extension, the templates folder
// and "Open as Untitled", the typed name following the type in Save As, the
// preview of a drawing's thumbnail, of the active document from memory and of
// a PDF's first page, only the last of quick selections previewed, files that
// are no documents (a pipe, a picture, a CAD drawing), and the remembered
// import type.
#include "../app/AppTestSupport.h"

#include "app/VectrineApp.h"
#include "browser/FileDialogs.h"
#include "browser/VNTemplate.h"
#include "dialogs/AnimationCtrl.h"
#include "dialogs/GdiFilePane.h"
#include "dialogs/files/OpenDlg.h"
#include "dialogs/PageSizeComboBox.h"
#include "dialogs/PanelCtrl.h"
#include "dialogs/files/SaveDlg.h"
#include "importexport/FilterRegistry.h"
#include "model/document/VnDocModel.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"

#include "../model/objects/ObjectsTestSupport.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <Vectrine/AppRes.h>

#include <Common/Printer.h>
#include <Common/SystemPrinters.h>
#include <TestSupport/TempFolder.h>

#include <vncommdlg.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Drives the open, save and import dialogs, and two controls from the dialogs' folder, inside one
// running program. A dialog test stores a function in g_answer; the hook calls it with the
// dialog's window while DoModal runs, and the function selects files or types, reads the dialog's
// state and closes it. Previews come some time after a selection, so those tests pump messages
// until CCountingOpenDlg has counted the expected number. The program, the answer and the recorded
// boxes are shared, and SetUp resets the last two.
CVectrineApp theApp;

namespace {

PrivateWorld g_world;
// Texts of the message boxes raised since SetUp, for tests that expect none.
std::vector<std::wstring> g_boxes;
// The current test's part in an open file dialog. It mostly refers to local variables of the test,
// so SetUp drops it before the next one.
std::function<void(HWND)> g_answer;

// Answers with OK so that no box can stop the run; a null text is recorded as an empty string.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

// Called for each file dialog the program opens; with no answer set it leaves the dialog alone.
void AnswerFileDialog(HWND hwnd, const OPENFILENAMEW*, BOOL)
{
    if (g_answer)
        g_answer(hwnd);
}

// Takes whatever could be typed as a name: a bare name, a full path or a pattern. A failed
// assertion leaves only this helper, and the caller goes on.
void Select(HWND hwnd, const std::wstring& name)
{
    const wchar_t* names[] = { name.c_str() };
    ASSERT_TRUE(VnFileDialogSelect(hwnd, names, 1));
}

std::string U8(const CString& text) { return VnWideToUtf8(text.GetString()); }

// The 1-based type whose pattern is this one.
DWORD TypeOf(const OPENFILENAMEW& ofn, const wchar_t* pattern)
{
    // The filter is a run of pairs, label then pattern, each ended by a null, with an empty label
    // at the end. The loop steps over the label, compares the pattern, then steps over that too.
    // In "All\0*.*\0Drawings\0*.vnd\0\0" the pattern "*.vnd" gives 2.
    DWORD index = 1;
    for (const wchar_t* p = ofn.lpstrFilter; p && *p; ++index) {
        p += wcslen(p) + 1;
        if (wcscmp(p, pattern) == 0)
            return index;
        p += wcslen(p) + 1;
    }
    // Types count from 1, so 0 can stand for a pattern that is not in the filter.
    return 0;
}

// An open dialog that counts its previews.
class CCountingOpenDlg : public COpenDlg
{
public:
    CCountingOpenDlg() : COpenDlg(nullptr, TRUE) {}
    // Notes the path before the base class builds the preview, so a file that gives no preview is
    // counted as well.
    void UpdatePreview() override
    {
        previews.push_back(GetPreviewPath());
        COpenDlg::UpdatePreview();
    }
    // One entry for each update, in order; a selection that was overtaken by a later one leaves no
    // entry.
    std::vector<CString> previews;
};

class FileDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The registry and both hooks are in place before the program starts, so a box during
        // startup is answered too.
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogAnswer(&AnswerFileDialog);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    // Pumps first, so that a box raised by a message from the previous test is cleared with the
    // rest.
    void SetUp() override
    {
        PumpMessages(theApp);
        g_boxes.clear();
        g_answer = nullptr;
    }

    // Only forms the path in the program's notation; the file need not exist.
    std::wstring Path(const std::string& name) const { return VnFromNativePath(m_folder.Native(name)); }

    // The temporary stream closes at the end of its statement, so the file is complete when the
    // path is returned. Unlike Path, this creates the file, but no folders.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_folder.Native(name), std::ios::binary) << bytes;
        return Path(name);
    }

    // A saved drawing of one filled layer, with its thumbnail.
    std::wstring SaveDrawing(const std::string& name, CVectrineDoc** ppDoc = nullptr)
    {
        auto* pDoc = dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr));
        EXPECT_NE(pDoc, nullptr);
        pDoc->GetSpread(0)->GetLayer(0)->SetName(L"Work");
        // A red square in the middle of the drawing.
        Kernel::CPtr<CPolyCurveDo> square = ObjectsTest::MakeRect(CRect(100000, 100000, 400000, 400000));
        square->SetFill(QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(255, 0, 0))), false, true);
        pDoc->GetSpread(0)->AddObject(square.Get());
        const std::wstring path = Path(name);
        EXPECT_TRUE(pDoc->OnSaveDocument(path.c_str()));
        // OnSaveDocument is called directly and not through the usual save command, which would
        // also set the path. Setting it here lets an open document be matched with its file; FALSE
        // keeps it out of the recent files.
        pDoc->SetPathName(path.c_str(), FALSE);
        // A caller that asks for the document gets it open and has to close it; otherwise it is
        // closed here.
        if (ppDoc != nullptr)
            *ppDoc = pDoc;
        else
            pDoc->OnCloseDocument();
        PumpMessages(theApp);
        return path;
    }

    // Waits for the preview that follows the last selection.
    static bool WaitForPreviews(const CCountingOpenDlg& dlg, size_t count)
    {
        // The count is the total since the dialog was made, not since the last selection, so a
        // test passes 1, 2, 3 and so on. It returns false after five seconds.
        return PumpUntil(theApp, [&] { return dlg.previews.size() >= count; }, 5000);
    }

    TestSupport::TempFolder m_folder;
};

TEST_F(FileDialogs, ATypedNameTakesTheSelectedTypesExtension)
{
    struct Case {
        const wchar_t* name;
        DWORD type;
        const wchar_t* ends;
    };
    // A bare name gets the type's extension, even the "*" of "*.*". A trailing dot or an extension
    // already typed means nothing is added.
    const Case cases[] = {
        { L"logo", 1, L"logo.vnd" },
        { L"logo.", 1, L"logo." },
        { L"logo", 2, L"logo.*" },
        { L"logo.vna", 1, L"logo.vna" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VnWideToUtf8(c.name));
        CKFileDialog dlg(nullptr, FALSE);
        dlg.SetFolderAndFilter(VnFromNativePath(m_folder.Native("")).c_str(),
                               L"Vectrine Drawings (*.vnd)|*.vnd|All Files (*.*)|*.*||", 1);
        // Read while the dialog is open, to be compared with the result after it has closed, when
        // the path has to be found from the stored filter index.
        CString during;
        g_answer = [&](HWND hwnd) {
            ASSERT_TRUE(VnFileDialogSetType(hwnd, c.type));
            Select(hwnd, c.name);
            during = dlg.GetPathWithExtension();
            ASSERT_TRUE(VnFileDialogOK(hwnd));
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Only the end is compared, since the folder in front differs from run to run.
        EXPECT_EQ(during.Right(static_cast<int>(wcslen(c.ends))), c.ends) << U8(during);
        // After the dialog, the filter index says the type.
        EXPECT_EQ(dlg.GetPathWithExtension(), during);
    }
}

TEST_F(FileDialogs, FilterExtensionsAndDefaultExtensions)
{
    // Three types: one with several patterns, one for every file, and one whose pattern has
    // spaces, mixed case and a tilde.
    const wchar_t filter[] = L"All (*.vnd, *.vna, *.pdf)\0*.vnd;*.vna;*.pdf\0Everything\0*.*\0Odd\0 *.VnX~ \0\0";
    // Type and pattern both count from 0 here, so (0, 2) is the third pattern of the first type.
    // Going past the last pattern or the last type gives an empty string.
    EXPECT_EQ(CKFileDialog::GetFilterExtension(filter, 0, 0), L"vnd");
    EXPECT_EQ(CKFileDialog::GetFilterExtension(filter, 0, 2), L"pdf");
    EXPECT_EQ(CKFileDialog::GetFilterExtension(filter, 0, 3), L"");
    EXPECT_EQ(CKFileDialog::GetFilterExtension(filter, 1, 0), L"*");
    EXPECT_EQ(CKFileDialog::GetFilterExtension(filter, 5, 0), L"");
    // With several patterns the last one counts, so the first type gives ".pdf" and not ".vnd".
    EXPECT_EQ(COpenDlg::GetDefaultExtension(filter, 0), L".pdf");
    EXPECT_EQ(COpenDlg::GetDefaultExtension(filter, 1), L".");
    // Spaces and the tilde are dropped and the letters made small: " *.VnX~ " becomes ".vnx".
    EXPECT_EQ(COpenDlg::GetDefaultExtension(filter, 2), L".vnx");
    EXPECT_EQ(COpenDlg::GetDefaultExtension(filter, 3), L"");
}

TEST_F(FileDialogs, TheTemplatesTypeGoesToMyTemplatesAndTicksOpenAsUntitled)
{
    const std::wstring start = VnFromNativePath(m_folder.Native(""));
    COpenDlg dlg(nullptr, TRUE);
    dlg.SetInitialFolder(start.c_str());
    const CString templates = GetTemplatesFolder();
    ASSERT_FALSE(templates.IsEmpty());
    CString inTemplates, back;
    bool ticked = false, stillTicked = false;
    g_answer = [&](HWND hwnd) {
        // The types are found by their patterns, so the test does not depend on their order in the
        // dialog.
        const DWORD templateType = TypeOf(dlg.GetOFN(), (L"*." + GetTemplatesExtension()).GetString());
        const DWORD drawings = TypeOf(dlg.GetOFN(), L"*.vnd");
        ASSERT_NE(templateType, 0u);
        ASSERT_NE(drawings, 0u);
        ASSERT_TRUE(VnFileDialogSetType(hwnd, templateType));
        inTemplates = dlg.GetFolderPath();
        // The check box belongs to the child dialog set into the file dialog, not to the file
        // dialog's own window.
        ticked = ::IsDlgButtonChecked(VnFileDialogChild(hwnd), IDC_OPEN_AS_COPY) == BST_CHECKED;
        ASSERT_TRUE(VnFileDialogSetType(hwnd, drawings));
        back = dlg.GetFolderPath();
        // Going back to drawings restores the folder but leaves the box ticked.
        stillTicked = ::IsDlgButtonChecked(VnFileDialogChild(hwnd), IDC_OPEN_AS_COPY) == BST_CHECKED;
        VnFileDialogCancel(hwnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(inTemplates.CompareNoCase(templates), 0) << U8(inTemplates) << " vs " << U8(templates);
    EXPECT_TRUE(ticked);
    // The same folder may be given with or without a closing separator, so both sides are trimmed
    // before they are compared.
    EXPECT_EQ(back.TrimRight(L"\\/"), CString(start.c_str()).TrimRight(L"\\/")) << U8(back);
    EXPECT_TRUE(stillTicked);
}

TEST_F(FileDialogs, SaveAsKeepsTheTypedNameInStepWithTheType)
{
    const std::wstring start = VnFromNativePath(m_folder.Native(""));
    CSaveDlg dlg(FALSE);
    // The order of these calls fixes the type numbers used below: 1 for drawings, 2 for templates,
    // 3 for all files.
    dlg.AddFilter(L"Drawings (*.vnd)", L"*.vnd", true);
    dlg.AddFilter(L"Templates", (L"*." + GetTemplatesExtension()).GetString());
    dlg.AddFilter(L"All Files (*.*)", L"*.*");
    dlg.SetInitialFolder(start.c_str());
    CString asTemplate, folderAsTemplate, asAll, folderBack;
    g_answer = [&](HWND hwnd) {
        Select(hwnd, L"a.vnd");
        ASSERT_TRUE(VnFileDialogSetType(hwnd, 2));
        asTemplate = dlg.GetFileName();
        folderAsTemplate = dlg.GetFolderPath();
        ASSERT_TRUE(VnFileDialogSetType(hwnd, 3));
        // For all files the extension is taken off again and none is put in its place, so "a.vnd"
        // ends as "a".
        asAll = dlg.GetFileName();
        // Leaving the templates type must also bring back the folder that was shown before it.
        folderBack = dlg.GetFolderPath();
        VnFileDialogCancel(hwnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(asTemplate, L"a." + GetTemplatesExtension());
    EXPECT_EQ(folderAsTemplate.CompareNoCase(GetTemplatesFolder()), 0) << U8(folderAsTemplate);
    EXPECT_EQ(asAll, L"a");
    EXPECT_EQ(folderBack.TrimRight(L"\\/"), CString(start.c_str()).TrimRight(L"\\/")) << U8(folderBack);
}

TEST_F(FileDialogs, PreviewsFollowTheLastSelectionAndShowThumbnailsPdfPagesAndNothingForTheRest)
{
    const std::wstring drawing = SaveDrawing("drawing.vnd");
    CVectrineDoc* pActive = nullptr;
    // This document stays open, so it is the active one when the dialog previews its file.
    const std::wstring active = SaveDrawing("active.vnd", &pActive);
    ASSERT_NE(pActive, nullptr);
    // Fills a red square of 80 by 80 on a page of 100 by 100, which is 64 percent of its area.
    const std::string content = "1 0 0 rg 10 10 80 80 re f";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>";
    std::string pdf = "%PDF-1.4\n";
    // Byte position of each object, needed for the cross-reference table that follows the objects.
    std::vector<size_t> offsets;
    const std::vector<std::string> objects { "<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page,
                                             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content
                                                 + "\nendstream" };
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the first digit of its number.
        // Objects count from 1, because entry 0 of the table is kept for the free list.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // Five entries starting from object 0: the free entry and the four objects above.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        // A table entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter, a space and the newline. With its closing null it fits the buffer of 32.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    // The number after startxref is the byte position of the table, by which a reader finds it
    // from the end of the file.
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::wstring pdfPath = Write("page.pdf", pdf);
    // Has a drawing's extension but not its contents, so the name alone must not lead to a
    // preview.
    const std::wstring picture = Write("not-a-document.vnd", std::string(4096, 'x'));
    const std::wstring cad = Write("plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n");
    // Opening a named pipe for reading waits until something writes to it. A preview that simply
    // opened the file would hang here.
    ASSERT_EQ(::mkfifo(m_folder.Native("pipe.vnd").c_str(), 0600), 0);
    const std::wstring pipe = Path("pipe.vnd");

    CCountingOpenDlg dlg;
    dlg.SetInitialFolder(VnFromNativePath(m_folder.Native("")).c_str());
    // What was shown after one selection, copied at once because the next selection replaces the
    // preview.
    struct Seen {
        std::string name;
        bool shown;
        int width;
        int red, blue;
    };
    std::vector<Seen> seen;
    // Stores whether a bitmap is shown, its width and its number of clearly red and clearly blue
    // pixels. The cast gives null when nothing is shown, and the entry then reads false with
    // zeros.
    auto record = [&](const char* name) {
        const auto* pDib = dynamic_cast<const CDIBitmap*>(dlg.GetShownPreview());
        int red = 0, blue = 0;
        if (pDib != nullptr && pDib->GetDib() != nullptr) {
            // Bottom-up rows of 24 or 32 bits a pixel: blue, green, red.
            const BITMAPINFOHEADER& h = pDib->GetDib()->bmiHeader;
            const int bytes = h.biBitCount / 8;
            // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, rounded up
            // to 16.
            const size_t stride = (size_t(h.biWidth) * bytes + 3) & ~size_t(3);
            const BYTE* bits = reinterpret_cast<const BYTE*>(&h) + h.biSize;
            // The height may be negative for rows stored from the top. The direction makes no
            // difference to a count.
            for (int y = 0; y < std::abs(h.biHeight); ++y)
                for (int x = 0; x < h.biWidth; ++x) {
                    const BYTE* p = bits + size_t(y) * stride + size_t(x) * bytes;
                    // Each comparison adds 0 or 1. The limits leave out pixels blended with the
                    // background along the square's edges.
                    red += p[2] > 200 && p[1] < 60 && p[0] < 60;
                    blue += p[0] > 200 && p[1] < 60 && p[2] < 60;
                }
        }
        seen.push_back({ name, pDib != nullptr, pDib && pDib->GetDib() ? int(pDib->GetDib()->bmiHeader.biWidth) : 0,
                         red, blue });
    };
    const CGdiFile* activeShown = nullptr;
    g_answer = [&](HWND hwnd) {
        // Three quick selections: one preview, of the last.
        Select(hwnd, picture);
        // No messages are pumped between these selections, so the preview of the earlier ones has
        // no chance to run.
        Select(hwnd, pdfPath);
        Select(hwnd, drawing);
        ASSERT_TRUE(WaitForPreviews(dlg, 1));
        // The wait ends at one or more; this makes sure that it was exactly one.
        ASSERT_EQ(dlg.previews.size(), 1u);
        EXPECT_EQ(dlg.previews[0], drawing.c_str());
        record("drawing");
        // The PDF's first page after a drawing with a thumbnail.
        Select(hwnd, pdfPath);
        ASSERT_TRUE(WaitForPreviews(dlg, 2));
        record("pdf");
        // Follows a file that did have a preview, so an old picture left standing would be
        // noticed.
        Select(hwnd, picture);
        ASSERT_TRUE(WaitForPreviews(dlg, 3));
        record("not a document");
        Select(hwnd, pipe);
        ASSERT_TRUE(WaitForPreviews(dlg, 4));
        record("pipe");
        Select(hwnd, cad);
        ASSERT_TRUE(WaitForPreviews(dlg, 5));
        record("CAD drawing");
        Select(hwnd, active);
        ASSERT_TRUE(WaitForPreviews(dlg, 6));
        // Kept as a pointer, since the check after the dialog is for the very same object and not
        // for an equal picture.
        activeShown = dlg.GetShownPreview();
        EXPECT_EQ(CVectrineDoc::GetActiveDoc(), pActive);
        EXPECT_NE(pActive->GetSummaryInfo()->GetThumbnail(), nullptr);
        VnFileDialogCancel(hwnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The entries are read by index below, so all five must be there first.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].shown);
    EXPECT_GT(seen[0].width, 0);
    // Red, as drawn, in both: the drawing's square and the PDF's.
    EXPECT_GT(seen[0].red, 0);
    EXPECT_EQ(seen[0].blue, 0);
    EXPECT_TRUE(seen[1].shown);
    // The page becomes 2000 by 2000 pixels and the square 1600 by 1600 of them, 2,560,000 in all.
    // The limit of 2,000,000 leaves room for the edges.
    EXPECT_GT(seen[1].red, 2000 * 2000 / 2);
    EXPECT_EQ(seen[1].blue, 0);
    // The page drawn at its longer side 2000 pixels long.
    EXPECT_EQ(seen[1].width, 2000);
    EXPECT_FALSE(seen[2].shown);
    EXPECT_FALSE(seen[3].shown);
    EXPECT_FALSE(seen[4].shown);
    // The active document from memory: its own summary's thumbnail.
    ASSERT_NE(activeShown, nullptr);
    EXPECT_EQ(activeShown, pActive->GetSummaryInfo()->GetThumbnail());
    // Closed only now, because the thumbnail compared above belongs to this document.
    pActive->OnCloseDocument();
}

// An animation's stored frames play in the pane's place; a drawing after it
// gets the picture pane back, and a CAD drawing shows nothing.
TEST_F(FileDialogs, AnAnimationsFramesPlayInThePreview)
{
    const std::wstring drawing = SaveDrawing("drawing.vnd");
    auto* pDoc = dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(pDoc, nullptr);
    // The type is set before saving, so that the file is written as an animation with its frames.
    pDoc->GetDocModel().SetType(QuarnUiGdi::DocModel::TypeAnimation);
    CSpread& spread = *pDoc->GetSpread(0);
    Kernel::CPtr<CLayer> second(new CLayer(L"Frame 2"));
    // The layer is given its spread before it is added to it.
    second->SetSpread(&spread);
    spread.AddLayer(second.Get());
    for (int i = 0; i < 2; ++i) {
        // The new square goes to the current layer, so each round has to choose its layer first.
        // Frame 0 gets a red square from 100000 to 300000 across, frame 1 a blue one from 300000
        // to 500000.
        spread.SetCurrentLayer(i);
        Kernel::CPtr<CPolyCurveDo> square =
            ObjectsTest::MakeRect(CRect(100000 + i * 200000, 100000, 300000 + i * 200000, 300000));
        square->SetFill(QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(i == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255))), false,
                        true);
        spread.AddObject(square.Get());
        spread.GetLayer(i)->SetFrameDuration(10);
    }
    const std::wstring animation = Path("animation.vna");
    ASSERT_TRUE(pDoc->OnSaveDocument(animation.c_str()));
    pDoc->OnCloseDocument();
    PumpMessages(theApp);
    const std::wstring cad = Write("plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");

    CCountingOpenDlg dlg;
    dlg.SetInitialFolder(VnFromNativePath(m_folder.Native("")).c_str());
    g_answer = [&](HWND hwnd) {
        Select(hwnd, animation);
        ASSERT_TRUE(WaitForPreviews(dlg, 1));
        EXPECT_TRUE(dlg.IsAnimationShown());
        EXPECT_EQ(dlg.GetAnimationCtrl().GetFrameCount(), 2);
        EXPECT_TRUE(dlg.GetAnimationCtrl().IsPlaying());
        // Frames count from 0, so reaching frame 1 shows that playing really moves on and does not
        // just report that it plays.
        EXPECT_TRUE(PumpUntil(theApp, [&] { return dlg.GetAnimationCtrl().GetCurrentFrame() == 1; }, 5000));
        // The stored frames (at most 100 pixels a side) centred in the pane.
        const CRect shown = dlg.GetAnimationCtrl().GetDisplayRect();
        EXPECT_GT(shown.Width(), 0);
        EXPECT_LE(shown.Width(), 100);
        Select(hwnd, drawing);
        ASSERT_TRUE(WaitForPreviews(dlg, 2));
        EXPECT_FALSE(dlg.IsAnimationShown());
        // Hiding the animation is not enough; it has to stop playing as well.
        EXPECT_FALSE(dlg.GetAnimationCtrl().IsPlaying());
        EXPECT_NE(dlg.GetShownPreview(), nullptr);
        EXPECT_NE(dlg.GetPreviewPane()->GetSafeHwnd(), nullptr);
        // Shows that the change works in both directions: the picture pane has to make way for the
        // animation again.
        Select(hwnd, animation);
        ASSERT_TRUE(WaitForPreviews(dlg, 3));
        EXPECT_TRUE(dlg.IsAnimationShown());
        Select(hwnd, cad);
        ASSERT_TRUE(WaitForPreviews(dlg, 4));
        EXPECT_FALSE(dlg.IsAnimationShown());
        EXPECT_EQ(dlg.GetShownPreview(), nullptr);
        // Closing while it plays.
        Select(hwnd, animation);
        ASSERT_TRUE(WaitForPreviews(dlg, 5));
        VnFileDialogCancel(hwnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog object outlives its window, so the control can still be asked whether closing
    // stopped it.
    EXPECT_FALSE(dlg.GetAnimationCtrl().IsPlaying());
}

TEST_F(FileDialogs, ImportsSkipPatternsAndTheLastTypeFallsBackToWmf)
{
    CImportDlg dlg(nullptr, FALSE);
    bool picture = true;
    g_answer = [&](HWND hwnd) {
        // A pattern typed as a name is no file: loading must give no picture and raise no message
        // box.
        Select(hwnd, L"*.png");
        dlg.LoadPicture();
        picture = dlg.GetPicture() != nullptr;
        VnFileDialogCancel(hwnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(picture);
    EXPECT_TRUE(g_boxes.empty());

    // The registry counts from 0 and the stored type from 1. A filter that is not found gives -1,
    // which becomes 0 and fails the next check.
    const int wmf = GetFilterRegistry().FindImportFilter(L"x.wmf") + 1;
    ASSERT_GT(wmf, 0);
    // Two values below the valid range and one far above it.
    for (const int stored : { -1, 0, 100000 }) {
        theApp.WriteProfileInt(L"Import/Export", L"LastGraphicImport", stored);
        EXPECT_EQ(GetLastImportFilterIndex(), wmf);
        // The fallback is also written back. The default of -1 makes sure that a value that was
        // never stored does not pass.
        EXPECT_EQ(static_cast<int>(theApp.GetProfileInt(L"Import/Export", L"LastGraphicImport", -1)), wmf);
    }
    theApp.WriteProfileInt(L"Import/Export", L"LastGraphicImport", 1);
    // A stored type within the range is kept, so the fallback is only for bad values.
    EXPECT_EQ(GetLastImportFilterIndex(), 1);
}

TEST_F(FileDialogs, APanelTakesAStaticsPlaceAndDrawsWithItsShadow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd place;
    // The static covers 100 by 60 pixels at (10, 20); the panel has to take over its number, place
    // and text.
    ASSERT_TRUE(place.Create(L"STATIC", L"Navigation", WS_CHILD, CRect(10, 20, 110, 80), &parent, 4497));
    PanelCtrl panel;
    // No control has this number. The call fails and leaves the panel fit for the next one.
    EXPECT_FALSE(panel.CreateFromStatic(4496, &parent));
    ASSERT_TRUE(panel.CreateFromStatic(4497, &parent));
    // The parent finds the panel itself under the number, not the static that stood there.
    EXPECT_EQ(parent.GetDlgItem(4497), &panel);
    CRect rect;
    panel.GetWindowRect(&rect);
    // Window rectangles are in screen coordinates, while the static was placed in those of its
    // parent.
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(10, 20, 110, 80));
    CString text;
    panel.GetWindowText(text);
    EXPECT_EQ(text, L"Navigation");
    EXPECT_EQ(panel.GetStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), DWORD(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));

    CClientDC screen(&panel);
    CDC dc;
    CBitmap bitmap;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 100, 60));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    // White everywhere first, so that pixels the panel leaves alone can be told from those it
    // draws.
    dc.FillSolidRect(0, 0, 100, 60, RGB(255, 255, 255));
    panel.Draw(&dc, CRect(0, 0, 100, 60));
    struct Case {
        CPoint at;
        COLORREF colour;
    };
    // The border ends short of the right and bottom edges to leave room for the shadow: (96, 56)
    // is border and (98, 58) shadow. The shadow is offset, so the far ends of its strips, at (99,
    // 1) and (1, 59), stay white.
    const Case cases[] = {
        { CPoint(0, 0), PanelCtrl::kBorder },        { CPoint(96, 56), PanelCtrl::kBorder },
        { CPoint(50, 30), PanelCtrl::kDefaultFill }, { CPoint(98, 58), PanelCtrl::kShadow },
        { CPoint(99, 1), RGB(255, 255, 255) },       { CPoint(1, 59), RGB(255, 255, 255) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dc.GetPixel(c.at), c.colour) << c.at.x << "," << c.at.y;
    // The bitmap must be out of the device context before either of them is destroyed.
    dc.SelectObject(pOld);
    parent.DestroyWindow();
}

TEST_F(FileDialogs, PageSizesListThePrintersPapersThenTheDefaultsOnce)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    // Reads the list's texts and checks on the way that each entry leads to the paper of the same
    // name.
    auto items = [](const CPageSizeComboBox& combo) {
        std::vector<std::string> names;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            names.push_back(U8(text));
            EXPECT_EQ(U8(combo.GetPaper(i)->GetName()), names.back());
        }
        return names;
    };
    QCPaperSizes defaults;
    defaults.LoadDefaults();
    std::vector<std::string> defaultNames;
    for (int i = 0; i < defaults.GetCount(); ++i)
        defaultNames.push_back(U8(defaults.GetAt(i).GetName()));
    // The test below relies on "Letter" being a default, since the printer offers it too.
    ASSERT_EQ(defaultNames.front(), "Letter");

    // No printer: the defaults alone.
    QCSystemPrinters::Instance().SetCurPrinter(nullptr);
    {
        CPageSizeComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &parent, 100));
        combo.FillList();
        EXPECT_EQ(items(combo), defaultNames);
    }

    // A test printer: its papers first, one of no size left out, a default
    // it offers not repeated, A4 after A4 Extra kept in the list but not
    // offered; filling again adds nothing.
    QCPrinter printer(L"Test Printer", 9);
    // Every entry stands for one case: "Nothing" has no size, "A4" follows "A4 Extra", "Letter" is
    // also a default, and "Banner" is known to the printer alone.
    printer.SetPapers({ { L"A4 Extra", 53, CSize(668976, 912756) },
                        { L"Nothing", 300, CSize(0, 0) },
                        { L"A4", 9, CSize(595276, 841890) },
                        { L"Letter", 1, CSize(612000, 792000) },
                        { L"Banner", 301, CSize(612000, 4000000) } });
    QCSystemPrinters::Instance().SetCurPrinter(&printer);
    CPageSizeComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &parent, 101));
    combo.FillList();
    // The printer's papers in its own order, then the defaults without the two names it already
    // has. "A4" is missing altogether: its default is not brought in as a replacement.
    std::vector<std::string> expected { "A4 Extra", "Letter", "Banner" };
    for (const std::string& name : defaultNames)
        if (name != "Letter" && name != "A4")
            expected.push_back(name);
    EXPECT_EQ(items(combo), expected);
    // The paper list behind the box is longer than the box. "A4 Extra" is 0 and "A4" is 1, because
    // "Nothing" was never taken in.
    EXPECT_EQ(combo.GetPapers().FindName(L"A4"), 1);
    EXPECT_EQ(combo.GetPapers().FindName(L"Nothing"), -1);
    // "Banner" is entry 2 of the box but paper 3 of the list, so an entry's position cannot be
    // used as the paper's index.
    EXPECT_EQ(combo.GetPaper(2)->AsCSize(), CSize(612000, 4000000));
    const int count = combo.GetCount();
    combo.FillList();
    EXPECT_EQ(combo.GetCount(), count);
    // The printer is a local object, so it must stop being the current one before it goes out of
    // scope.
    QCSystemPrinters::Instance().SetCurPrinter(nullptr);
    parent.DestroyWindow();
}

} // namespace
