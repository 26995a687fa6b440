// The export run under its progress dialog, and the texts around it: the
// output path's extension and deepest existing folder, the questions before
// a file is written, the percentage, the failure texts. A run that completes
// puts the file in place; a cancelled or failed one leaves the target as it
// was.
#include "AVUI/ExportAdvanced.h"
#include "AVUI/ExportDialog.h"
#include "AVUI/ExportFile.h"
#include "AVUI/GraphExport.h"
#include "AVUI/QuickTimeOptionPages.h"
#include "AVUI/TimeText.h"

#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TimeXForm.h"
#include "records/AudioRenderUser.h"
#include "records/VideoRenderUser.h"
#include "export/options/GraphOptionIds.h"

#include <TestSupport/PrintCString.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnimaging.h>
#include <vnpath.h>
#include <vnquicktime.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace ExportRunTests {

CString Wide(const fs::path& path)
{
    return CString(VnFromNativePath(path.string()).c_str());
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every message box answered by the test: what it said, and the answer.
struct MessageBoxes
{
    static inline std::vector<CString> texts;
    static inline std::vector<int> answers;
    static int Answer(HWND, LPCWSTR text, LPCWSTR, UINT)
    {
        texts.push_back(text);
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    MessageBoxes(std::vector<int> given)
    {
        texts.clear();
        answers = std::move(given);
        previous = VnSetMessageBoxHook(&Answer);
    }
    ~MessageBoxes() { VnSetMessageBoxHook(previous); }
    VN_MESSAGEBOX_HOOK previous;
};

// A factory of one file type over a shipped template file (AVI unless told).
class AviFactory : public CExportFileTypeFactory
{
public:
    explicit AviFactory(std::string file = "AVI.xml") : CExportFileTypeFactory(m_video, m_audio), m_file(std::move(file)) {}
    bool Init() override { return true; }
    int GetFileTypeCount() const override { return 1; }
    CExportFileType* CreateFileType(int index) const override
    {
        if (index != 0)
            return nullptr;
        auto* type = new CGraphExportFileType(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/" + m_file).c_str()));
        type->Init(nullptr);
        return type;
    }

private:
    CVideoStreamInfo m_video;
    CAudioStreamInfo m_audio;
    std::string m_file;
};

TEST(ExportPathNames, TakeTheFileTypesExtensionOnceAndFindTheirDeepestFolder)
{
    TestSupport::TempFolder folder;
    fs::create_directories(folder.Root() / "work");
    const CString work = Wide(folder.Root() / "work");
    AviFactory factory;
    factory.SelectFileType(0);
    struct Case { CString given; CString expected; };
    for (const Case& c : { Case { work + L"\\clip", work + L"\\clip.avi" },
                           Case { work + L"\\clip.AVI", work + L"\\clip.avi" },
                           Case { work + L"\\clip.", work + L"\\clip.avi" },
                           Case { work + L"\\clip.mpg", work + L"\\clip.mpg.avi" },
                           Case { work + L"\\", work + L"\\" } }) {
        factory.SetPathName(c.given);
        CExportPathName path(factory);
        EXPECT_EQ(factory.GetPathName(), c.expected) << c.given.GetString();
    }
    // An existing folder's name reads with a separator at its end.
    CExportPathName folderName(factory);
    folderName.SetPathName(work);
    EXPECT_EQ(folderName.GetPathName(), work + L"\\");

    factory.SetPathName(work + L"\\missing\\deeper\\clip.avi");
    EXPECT_EQ(CExportPathName(factory).GetValidPath(), work);
    factory.SetPathName(L"nothing\\at\\all");
    EXPECT_EQ(CExportPathName(factory).GetValidPath(), CString());
}

TEST(ExportPathNames, AskBeforeMakingAFolderAndBeforeReplacingAFile)
{
    TestSupport::TempFolder folder;
    const CString root = Wide(folder.Root());
    AviFactory factory;
    factory.SelectFileType(0);
    CExportPathName path(factory);
    struct Case { CString path; std::vector<int> answers; bool valid; const wchar_t* asked; };
    std::ofstream(folder.Root() / "old.avi") << "old";
    fs::create_directories(folder.Root() / "folder.avi");
    for (const Case& c : std::initializer_list<Case> {
             { root + L"\\new\\clip", { IDNO }, false, L"does not exist" },
             { root + L"\\new\\clip", { IDYES }, true, L"does not exist" },
             { root + L"\\folder.avi", {}, false, L"existing folder" },
             { root + L"\\old", { IDNO }, false, L"already exists" },
             { root + L"\\old", { IDYES }, true, L"already exists" } }) {
        MessageBoxes boxes(c.answers);
        path.SetPathName(c.path);
        EXPECT_EQ(path.ValidatePathName(), c.valid) << c.path.GetString();
        ASSERT_EQ(boxes.texts.size(), 1u) << c.path.GetString();
        EXPECT_NE(boxes.texts[0].Find(c.asked), -1) << boxes.texts[0].GetString();
    }
    EXPECT_TRUE(fs::is_directory(folder.Root() / "new"));
    EXPECT_EQ(ReadAll(folder.Root() / "old.avi"), "old");
}

TEST(ExportProgress, PercentStaysWithinTheRangeAndErrorsHaveTheirTexts)
{
    const CTRange range(CTPos(LONGLONG(1000)), CTPos(LONGLONG(3000)));
    struct Case { LONGLONG position; int percent; };
    for (const Case& c : { Case { 0, 0 }, Case { 1000, 0 }, Case { 1999, 49 }, Case { 2000, 50 }, Case { 3000, 100 },
                           Case { 9000, 100 } })
        EXPECT_EQ(CSimpleExportProgressDlg::Percent(CTPos(c.position), range), c.percent) << c.position;
    EXPECT_EQ(CSimpleExportProgressDlg::Percent(CTPos(LONGLONG(5)), CTRange(CTPos(LONGLONG(5)), CTPos(LONGLONG(5)))), 0);

    struct Text { unsigned long code; const wchar_t* text; };
    for (const Text& t : std::initializer_list<Text> {
             { 0x80040002, L"Export failed. Try using a different audio or video codec." },
             { 0x80040003, L"Export failed: could not run the DirectShow graph" },
             { 0x80040004, L"Export failed: a Plug and Play device was removed" },
             { 0x80040100, L"Export failed: bad Windows Media profile" },
             { 0x80040103, L"Error writing Windows Media samples" },
             { 0x80040104, L"Error creating index" },
             { 0x80040200, L"Failed to initialise QuickTime" },
             { 0x80040201, L"The filename must be less than 256 characters long" },
             { 0x80040202, L"Failed to create a movie file" },
             { 0x80040203, L"There was an error compressing video" },
             { 0x80040204, L"There was an error converting audio" },
             { 0x80040205, L"There was an error adding some video frames to the movie file" },
             { 0x80040206, L"There was an error adding some audio samples to the movie file" },
             { 0x80004005, L"Export failed with error: 0x80004005" } })
        EXPECT_EQ(ExportErrorText(static_cast<HRESULT>(t.code)), CString(t.text));
}

// A progress dialog that, shown, does what the test says at each of its own
// ticks, and tells what its controls showed.
class DrivenProgress : public CGraphExportProgressDlg
{
public:
    DrivenProgress(CExportFile& file, std::function<void(DrivenProgress&, int)> tick)
        : CGraphExportProgressDlg(file), m_tick(std::move(tick))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CGraphExportProgressDlg::OnInitDialog();
        SetTimer(77, 50, nullptr);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == 77) {
            m_tick(*this, m_ticks++);
            return 0;
        }
        const LRESULT result = CGraphExportProgressDlg::WindowProc(message, wParam, lParam);
        if (message == WM_AVUI_EXPORT_NOTICE && afterNotice)
            afterNotice(*this, wParam, lParam);
        return result;
    }
    CString Text(UINT id) const
    {
        CString text;
        GetDlgItemText(id, text);
        return text;
    }
    int Bar() const { return static_cast<int>(SendDlgItemMessage(4056, PBM_GETPOS, 0, 0)); }
    void Click(UINT id) { PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // Told each export notice once the dialog has handled it.
    std::function<void(DrivenProgress&, WPARAM, LPARAM)> afterNotice;

private:
    std::function<void(DrivenProgress&, int)> m_tick;
    int m_ticks { 0 };
};

// An engine with a timeline of one still, long enough for a run to be cut short.
class ExportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        IMGBITMAPHANDLE bitmap {};
        bitmap.uStructSize = sizeof(bitmap);
        ImgCreateBitmap(&bitmap, 160, 120, 24);
        std::fill_n(bitmap.Data, bitmap.BytesPerLine * 120, 90);
        m_still = Wide(m_folder.Root() / "still.png");
        ASSERT_EQ(ImgSaveFile(m_still, &bitmap, IMG_FILE_PNG, 0, 0), IMG_SUCCESS);
        ImgFreeBitmap(&bitmap);

        m_engine = new CRenderEngine;
        ASSERT_TRUE(m_engine->Init(true));
        CVideoStreamInfo video;
        video.SetFrameRate(12.5);
        CAudioStreamInfo audio;
        m_engine->SetFormats(&audio, &video);
        CVideoRenderUser* pictures = m_engine->OpenVideoRender();
        CAudioRenderUser* sound = m_engine->OpenAudioRender();
        const CTPos end(600.0);
        pictures->PushClipRange(CTRange(CTPos(), end));
        pictures->Compose(m_still, 0, CTPos(), end, true, nullptr);
        pictures->PopClipRange();
        m_engine->CloseVideoRender(pictures, false);
        m_engine->CloseAudioRender(sound, false);
        m_range = CTRange(CTPos(), end);

        m_factory.SelectFileType(0);
        m_type = m_factory.GetCurrentFileType();
        ASSERT_NE(m_type, nullptr);
        m_preset = m_type->SelectExporter(0);
        ASSERT_NE(m_preset, nullptr);
        m_preset->SetExportOptions();
        m_preset->GetExportConfig()->GetExportOptions()->Set(GO_VideoSize, SIZE { 160, 120 });
        m_preset->UpdateFromExportOptions();
    }
    void TearDown() override
    {
        ASSERT_TRUE(m_engine->Exit(30000));
        m_engine = nullptr;
    }
    CTRange Range(double seconds) const { return CTRange(CTPos(), CTPos(seconds)); }
    // A tick that closes the dialog once the run is over.
    static void CloseWhenOver(DrivenProgress& shown, int)
    {
        if (shown.GetRunState() != CSimpleExportProgressDlg::Running && shown.Text(4100) == L"&Close")
            shown.Click(4100);
    }

    // Runs the export to target under a shown progress dialog driven by tick.
    INT_PTR Run(const fs::path& target, const CTRange& range, std::function<void(DrivenProgress&, int)> tick)
    {
        return Run(*m_preset, Wide(target), range, ManufactureQuality_Draft, std::move(tick));
    }
    // The same with a template and quality of the test's.
    INT_PTR Run(CExportTemplate& preset, const CString& target, const CTRange& range, ManufactureQuality quality,
                std::function<void(DrivenProgress&, int)> tick = &CloseWhenOver)
    {
        std::unique_ptr<CExportFile> file(preset.CreateExportFile(target));
        file->Prepare(m_engine.Get(), range, quality);
        INT_PTR result;
        {
            DrivenProgress dialog(*file, std::move(tick));
            result = dialog.DoModal();
            m_outcome = dialog.GetRunState();
        }
        file->Restore();
        return result;
    }
    std::vector<fs::path> Leftovers() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_folder.Root()))
            if (entry.path().filename() != "still.png" && entry.path().filename() != "clip.avi")
                found.push_back(entry.path());
        return found;
    }

    TestSupport::TempFolder m_folder;
    CString m_still;
    Kernel::CPtr<CRenderEngine> m_engine;
    CTRange m_range;
    AviFactory m_factory;
    CExportFileType* m_type { nullptr };
    CExportTemplate* m_preset { nullptr };
    CSimpleExportProgressDlg::RunState m_outcome { CSimpleExportProgressDlg::Running };
};

TEST_F(ExportRun, ACompletedRunPutsTheFileInPlaceAndOffersToOpenIt)
{
    const fs::path target = m_folder.Root() / "clip.avi";
    std::ofstream(target) << "old";
    CString state, button;
    BOOL canOpen = FALSE;
    const INT_PTR result = Run(target, Range(1.0), [&](DrivenProgress& dialog, int) {
        if (dialog.GetRunState() != CSimpleExportProgressDlg::Complete)
            return;
        state = dialog.Text(1063);
        button = dialog.Text(4100);
        canOpen = dialog.GetDlgItem(3)->IsWindowEnabled();
        dialog.Click(4100);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
    EXPECT_EQ(state, CString(L"Export Complete"));
    EXPECT_EQ(button, CString(L"&Close"));
    EXPECT_TRUE(canOpen);
    EXPECT_NE(ReadAll(target), "old");
    EXPECT_GT(fs::file_size(target), 1000u);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ExportRun, ACancelledRunLeavesTheTargetAsItWas)
{
    const fs::path target = m_folder.Root() / "clip.avi";
    std::ofstream(target) << "old";
    CString state;
    const INT_PTR result = Run(target, m_range, [&](DrivenProgress& dialog, int tick) {
        // Mid-run, after a progress tick or two.
        if (tick == 6) {
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            dialog.UpdateWindow();
            EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/export-progress.png")));
        }
        if (tick == 7)
            dialog.Click(4100);
        if (dialog.GetRunState() == CSimpleExportProgressDlg::Cancelled && dialog.Text(4100) == L"&Close") {
            state = dialog.Text(1063);
            dialog.Click(4100);
        }
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Cancelled);
    EXPECT_EQ(state, CString(L"Export Cancelled"));
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_TRUE(Leftovers().empty());

    // The same engine exports again, to the end.
    Run(target, Range(1.0), [&](DrivenProgress& dialog, int) {
        if (dialog.GetRunState() == CSimpleExportProgressDlg::Complete && dialog.Text(4100) == L"&Close")
            dialog.Click(4100);
    });
    EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
    EXPECT_NE(ReadAll(target), "old");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ExportRun, AFailureCodeShowsItsTextThenEndsTheRunWithNoFile)
{
    MessageBoxes boxes({});
    const fs::path target = m_folder.Root() / "clip.avi";
    const INT_PTR result = Run(target, m_range, [&](DrivenProgress& dialog, int tick) {
        if (tick == 2)
            dialog.PostMessage(WM_AVUI_EXPORT_NOTICE, 2, static_cast<LPARAM>(static_cast<LONG>(0x80040002)));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Failed);
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.texts.back().GetString();
    EXPECT_EQ(boxes.texts[0], CString(L"Export failed. Try using a different audio or video codec."));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(Leftovers().empty());
}

// The export sheet shown with its Basic tab: what it offers, its picture, and
// what confirming it does.
class DrivenSheet : public CExportDlg
{
public:
    explicit DrivenSheet(std::function<void(DrivenSheet&, int)> tick)
        : CExportDlg(L"Export", 0, nullptr, 0), m_tick(std::move(tick))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CExportDlg::OnInitDialog();
        SetTimer(77, 50, nullptr);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == 77) {
            m_tick(*this, m_ticks++);
            return 0;
        }
        return CExportDlg::WindowProc(message, wParam, lParam);
    }
    CString PageText(UINT id) const
    {
        CString text;
        if (CWnd* item = GetActivePage()->GetDlgItem(id))
            item->GetWindowText(text);
        return text;
    }

private:
    std::function<void(DrivenSheet&, int)> m_tick;
    int m_ticks { 0 };
};

struct Owner : CExportDialogOwner
{
    int asked { 0 };
    ExportAction CheckCache(CExportTemplate&) override
    {
        ++asked;
        return CExportDialogOwner::Export;
    }
};

TEST(ExportSheet, BasicTabOffersTheFileTypesTemplatesAndQualityAndRefusesAnEmptyRange)
{
    TestSupport::TempFolder folder;
    AviFactory factory;
    factory.SelectFileType(0);
    factory.GetCurrentFileType()->SelectExporter(0);
    factory.SetPathName(Wide(folder.Root() / "clip"));
    Owner owner;
    CExportDialogData data(factory, &owner);
    MessageBoxes boxes({});
    for (const bool empty : { true, false }) {
        data.SetExportRange(empty ? CTRange() : CTRange(CTPos(), CTPos(2.0)));
        CExportBasicTabDlg basic(data);
        CString fileName, fileType, preset, quality, button;
        int templates = 0;
        DrivenSheet sheet([&](DrivenSheet& shown, int tick) {
            if (tick == 0) {
                shown.ShowWindow(SW_SHOW);
                fileName = shown.PageText(4050);
                fileType = shown.PageText(4052);
                preset = shown.PageText(4053);
                quality = shown.PageText(1002);
                button = shown.GetDlgItem(IDOK) ? [&] { CString t; shown.GetDlgItem(IDOK)->GetWindowText(t); return t; }() : CString();
                templates = static_cast<int>(shown.GetActivePage()->SendDlgItemMessage(4053, CB_GETCOUNT));
                std::filesystem::create_directories(VN_TEST_OUTPUT);
                shown.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/export-basic.png")));
                shown.PressButton(PSBTN_OK);
            } else if (tick == 3) {
                shown.PressButton(PSBTN_CANCEL);
            }
        });
        sheet.AddPage(&basic);
        const INT_PTR result = sheet.DoModal();
        SCOPED_TRACE(empty);
        EXPECT_EQ(fileName, Wide(folder.Root() / "clip.avi"));
        EXPECT_EQ(fileType, CString(L"Video for Windows (*.avi)"));
        EXPECT_NE(preset.Find(L"MJPEG High Quality"), -1);
        EXPECT_GT(templates, 2);
        EXPECT_EQ(quality, CString(L"High"));
        EXPECT_EQ(button, CString(L"E&xport"));
        EXPECT_EQ(result, empty ? IDCANCEL : IDOK);
        EXPECT_EQ(boxes.texts.size(), empty ? 1u : 0u);
        if (empty && !boxes.texts.empty()) {
            EXPECT_EQ(boxes.texts[0], CString(L"Empty export range"));
        }
        boxes.texts.clear();
    }
    EXPECT_EQ(owner.asked, 2);
}

// What ffprobe finds of a file's first stream of a kind ("v", "a") and of
// the file ("f"): its "key=value" lines.
std::string Probe(const fs::path& file, const std::string& kind)
{
    std::vector<std::string> args { "ffprobe", "-v", "error" };
    if (kind == "f")
        args.insert(args.end(), { "-show_entries", "format=duration" });
    else
        args.insert(args.end(), { "-select_streams", kind + ":0", "-show_entries",
                                  "stream=codec_name,width,height,avg_frame_rate,sample_rate,channels" });
    args.insert(args.end(), { "-of", "default=nw=1", file.string() });
    std::string output;
    TestSupport::RunProgram(args, &output);
    return output;
}

std::string Field(const std::string& probe, const std::string& key)
{
    const std::string line = key + "=";
    size_t at = probe.rfind("\n" + line);
    at = probe.compare(0, line.size(), line) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + line.size();
    return probe.substr(start, probe.find('\n', start) - start);
}

// Each format's templates chosen on the shown Basic tab, confirmed with
// Export, run under the progress dialog to a real file that ffprobe reads.
TEST_F(ExportRun, EachFormatsTemplateExportsThroughTheShownSheet)
{
    if (!TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "no ffprobe";
    struct Case {
        const char* file; const wchar_t* preset; const char* name;
        const char* video; const char* size; const char* rate; const char* audio; const char* sampling;
    };
    const Case cases[] = {
        { "MPG.xml", L"MPEG-1 PAL", "clip.mpg", "mpeg1video", "352x288", "25/1", "mp2", "44100" },
        { "MPG.xml", L"DVD PAL", "dvd.mpg", "mpeg2video", "720x576", "25/1", "mp2", "48000" },
        { "WAV.xml", L"CD Quality", "sound.wav", "", "", "", "pcm_s16le", "44100" },
        // A movie shows a frame equal to the one before by stretching that
        // one: the still is one sample a second long.
        { "MOV.xml", L"Photo JPEG PAL", "movie.mov", "mjpeg", "720x576", "1/1", "pcm_s16be", "44100" },
        // The second in two passes: the run restarts the production once.
        { "WMV.xml", L"Broadband 640x480", "clip.wmv", "wmv2", "640x480", "25/1", "wmav2", "44100" },
        { "WMV.xml", L"High Quality 720x576", "pal.wmv", "wmv2", "720x576", "25/1", "wmav2", "48000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviFactory factory(c.file);
        factory.SelectFileType(0);
        CExportFileType* type = factory.GetCurrentFileType();
        ASSERT_NE(type, nullptr);
        const int index = type->GetTemplateIndex(c.preset);
        ASSERT_GE(index, 0);
        type->SelectExporter(index);
        const fs::path target = m_folder.Root() / c.name;
        factory.SetPathName(Wide(target));
        Owner owner;
        CExportDialogData data(factory, &owner);
        data.SetExportRange(Range(1.0));
        CString shownPreset;
        INT_PTR confirmed = IDCANCEL;
        {
            CExportBasicTabDlg basic(data);
            DrivenSheet sheet([&](DrivenSheet& shown, int tick) {
                if (tick == 0) {
                    shown.ShowWindow(SW_SHOW);
                    shownPreset = shown.PageText(4053);
                    shown.PressButton(PSBTN_OK);
                } else if (tick == 5) {
                    shown.PressButton(PSBTN_CANCEL);
                }
            });
            sheet.AddPage(&basic);
            confirmed = sheet.DoModal();
        }
        ASSERT_EQ(confirmed, IDOK);
        EXPECT_NE(shownPreset.Find(c.preset), -1) << shownPreset.GetString();
        CExportTemplate* preset = factory.GetCurrentFileType()->GetCurrentTemplate();
        ASSERT_NE(preset, nullptr);
        Run(*preset, data.GetExportPathName().GetPathName(), data.GetExportRange(), data.GetQuality());
        EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
        ASSERT_TRUE(fs::exists(target));
        const std::string video = Probe(target, "v"), audio = Probe(target, "a");
        SCOPED_TRACE(video + audio);
        EXPECT_EQ(Field(video, "codec_name"), c.video);
        if (*c.video) {
            EXPECT_EQ(Field(video, "width") + "x" + Field(video, "height"), c.size);
            EXPECT_EQ(Field(video, "avg_frame_rate"), c.rate);
        }
        EXPECT_EQ(Field(audio, "codec_name"), c.audio);
        EXPECT_EQ(Field(audio, "sample_rate"), c.sampling);
        EXPECT_EQ(Field(audio, "channels"), "2");
        // One second, within a frame; Windows Media sound ends on whole
        // blocks of 2,048 samples after the decoder's first one.
        const double slack = std::string(c.name).ends_with(".wmv") ? 0.1 : 0.04;
        EXPECT_NEAR(std::atof(Field(Probe(target, "f"), "duration").c_str()), 1.0, slack);
    }
}

// Templates whose video is encoded in two passes (the Windows Media one by its
// profile, the MPEG one by the MPEG encoder's own setting): the first pass's
// end restarts the production, the dialog says "Pass 2" and its bar starts
// again from nothing, and the file written by the second pass is whole.
TEST_F(ExportRun, ATwoPassExportShowsItsSecondPassAndStartsTheBarAgain)
{
    if (!TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "no ffprobe";
    struct Case {
        const char* file; const wchar_t* preset; const char* name; const char* video; const char* picture;
    };
    const Case cases[] = {
        { "WMV.xml", L"High Quality 720x576", "pal.wmv", "wmv2", "export-progress-pass2.png" },
        { "MPG.xml", L"DVD PAL", "dvd.mpg", "mpeg2video", "export-progress-mpeg-pass2.png" },
    };
    setenv("VN_MEDIA_MPEG_PASSES", "2", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviFactory factory(c.file);
        factory.SelectFileType(0);
        CExportFileType* type = factory.GetCurrentFileType();
        ASSERT_NE(type, nullptr);
        CExportTemplate* preset = type->SelectExporter(type->GetTemplateIndex(c.preset));
        ASSERT_NE(preset, nullptr);
        const fs::path target = m_folder.Root() / c.name;
        std::unique_ptr<CExportFile> file(preset->CreateExportFile(Wide(target)));
        file->Prepare(m_engine.Get(), Range(2.0), ManufactureQuality_Draft);

        struct Seen { int pass; CString passText; int bar; CString time; };
        std::vector<Seen> restarts;
        int highestBeforeRestart = 0, highestAfter = 0;
        CString passAtEnd = L"?", state;
        int barAtEnd = -1;
        bool pictured = false;
        {
            DrivenProgress dialog(*file, [&](DrivenProgress& shown, int) {
                if (shown.GetRunState() == CSimpleExportProgressDlg::Running) {
                    int& highest = restarts.empty() ? highestBeforeRestart : highestAfter;
                    highest = std::max(highest, shown.Bar());
                    if (!restarts.empty() && !pictured && shown.Bar() > 0) {
                        std::filesystem::create_directories(VN_TEST_OUTPUT);
                        shown.UpdateWindow();
                        EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/") + c.picture));
                        pictured = true;
                    }
                } else if (shown.Text(4100) == L"&Close") {
                    passAtEnd = shown.Text(1054);
                    barAtEnd = shown.Bar();
                    state = shown.Text(1063);
                    shown.Click(4100);
                }
            });
            dialog.afterNotice = [&](DrivenProgress& shown, WPARAM kind, LPARAM code) {
                if (kind == 2 && code == 0x40001)
                    restarts.push_back({ shown.GetPass(), shown.Text(1054), shown.Bar(), shown.Text(4057) });
            };
            dialog.DoModal();
            m_outcome = dialog.GetRunState();
        }
        file->Restore();

        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts[0].pass, 2);
        EXPECT_EQ(restarts[0].passText, CString(L"Pass 2"));
        EXPECT_EQ(restarts[0].bar, 0);
        EXPECT_EQ(restarts[0].time, TPosToString(CTPos(), 2));
        EXPECT_LE(highestBeforeRestart, 100);
        EXPECT_LE(highestAfter, 100);
        EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
        EXPECT_EQ(state, CString(L"Export Complete"));
        EXPECT_EQ(passAtEnd, CString(L""));
        EXPECT_EQ(barAtEnd, 100);
        const std::string video = Probe(target, "v");
        EXPECT_EQ(Field(video, "codec_name"), c.video);
        EXPECT_EQ(Field(video, "width") + "x" + Field(video, "height"), "720x576");
        EXPECT_NEAR(std::atof(Field(Probe(target, "f"), "duration").c_str()), 2.0, 0.1);
        // No working file is left beside it.
        for (const fs::path& left : Leftovers())
            EXPECT_EQ(left.string().find("part"), std::string::npos) << left;
    }
    unsetenv("VN_MEDIA_MPEG_PASSES");
}

// The QuickTime pages on the Advanced tab: a compressor chosen there is the
// one the movie is written with.
TEST_F(ExportRun, TheQuickTimePagesChoiceReachesTheMovie)
{
    if (!TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "no ffprobe";
    AviFactory factory("MOV.xml");
    factory.SelectFileType(0);
    factory.GetCurrentFileType()->SelectExporter(factory.GetCurrentFileType()->GetTemplateIndex(L"Photo JPEG PAL"));
    const fs::path target = m_folder.Root() / "movie.mov";
    factory.SetPathName(Wide(target));
    Owner owner;
    CExportDialogData data(factory, &owner);
    data.SetExportRange(Range(1.0));
    MessageBoxes boxes({ IDNO });
    std::vector<CString> pages;
    bool modifiedByLooking = true;
    INT_PTR confirmed = IDCANCEL;
    {
        CExportBasicTabDlg basic(data);
        CExportAdvancedTabDlg advanced(data);
        DrivenSheet sheet([&](DrivenSheet& shown, int tick) {
            if (tick == 0) {
                shown.ShowWindow(SW_SHOW);
                shown.SetActivePage(1);
            } else if (tick == 1) {
                CGraphOptionPages* set = advanced.GetPagesUI().GetGraphOptionPages();
                ASSERT_NE(set, nullptr);
                for (int i = 0; i < set->GetPageCount(); ++i)
                    pages.push_back(set->GetPage(i)->GetPageName());
                // Looking at every page changes nothing.
                advanced.GetPagesUI().SelectPage(6);
                advanced.GetPagesUI().SelectPage(8);
                advanced.GetPagesUI().SelectPage(2);
                modifiedByLooking = advanced.GetSelector().CanSaveTemplate();
                auto* video = dynamic_cast<CExportQuickTimeVideoPage*>(set->GetPageFromPageID(2));
                ASSERT_NE(video, nullptr);
                CComboBox& codec = video->GetCodecCombo();
                codec.SetCurSel(codec.FindStringExact(-1, L"Animation"));
                video->SendMessage(WM_COMMAND, MAKEWPARAM(3083, CBN_SELCHANGE), reinterpret_cast<LPARAM>(codec.m_hWnd));
                std::filesystem::create_directories(VN_TEST_OUTPUT);
                shown.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/export-advanced-quicktime.png")));
                shown.PressButton(PSBTN_OK);
            } else if (tick == 6) {
                shown.PressButton(PSBTN_CANCEL);
            }
        });
        sheet.AddPage(&basic);
        sheet.AddPage(&advanced);
        confirmed = sheet.DoModal();
    }
    ASSERT_EQ(confirmed, IDOK);
    EXPECT_EQ(pages, (std::vector<CString> { L"Video Details", L"Audio Details", L"Streaming" }));
    EXPECT_FALSE(modifiedByLooking);
    CExportTemplate* preset = factory.GetCurrentFileType()->GetCurrentTemplate();
    Run(*preset, data.GetExportPathName().GetPathName(), data.GetExportRange(), data.GetQuality());
    EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
    EXPECT_EQ(Field(Probe(target, "v"), "codec_name"), "qtrle");
}

// "Configure..." on the Streaming page of a hinted movie shows the hint
// exporter's settings dialog; what is chosen there is what the next export
// of that template writes (here: the movie's header before or after its data).
TEST_F(ExportRun, TheStreamingPagesConfigureShowsTheHintSettingsThatTheExportUses)
{
    AviFactory factory("MOV.xml");
    factory.SelectFileType(0);
    CExportFileType* type = factory.GetCurrentFileType();
    ASSERT_NE(type, nullptr);
    CExportTemplate* preset = type->SelectExporter(type->GetTemplateIndex(L"Photo JPEG PAL"));
    ASSERT_NE(preset, nullptr);
    preset->SetExportOptions();
    ASSERT_GE(preset->GetExportConfig()->GetExportOptions()->Set(GO_Streaming, 3L), 0);
    preset->UpdateFromExportOptions();

    const fs::path target = m_folder.Root() / "hinted.mov";
    auto headerFirst = [&] {
        Run(*preset, Wide(target), Range(1.0), ManufactureQuality_Draft);
        EXPECT_EQ(m_outcome, CSimpleExportProgressDlg::Complete);
        const std::string bytes = ReadAll(target);
        EXPECT_NE(bytes.find("hint"), std::string::npos);
        return bytes.find("moov") < bytes.find("mdat");
    };
    const bool before = headerFirst();

    static int shown;
    shown = 0;
    Kernel::CPtr<CGraphOptionPages> pages(preset->CreateOptionPages());
    ASSERT_TRUE(pages && pages->BuildPages());
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr);
    CGraphOptionPagesUI ui;
    ui.Create(0, 0, &host);
    ui.SetGraphOptionPages(pages.Get());
    ui.SelectPage(8);
    CGraphOptionPage* streaming = pages->GetPageFromPageID(8);
    ASSERT_NE(streaming, nullptr);
    CWnd* configure = streaming->GetDlgItem(1069);
    ASSERT_NE(configure, nullptr);
    EXPECT_TRUE(configure->IsWindowEnabled());
    // The person turns "header first" over and confirms.
    VnSetQuickTimeDialogAnswer([](void* dialog) {
        ++shown;
        const HWND hwnd = static_cast<HWND>(dialog);
        CheckDlgButton(hwnd, 201, IsDlgButtonChecked(hwnd, 201) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        return IDOK;
    });
    streaming->SendMessage(WM_COMMAND, MAKEWPARAM(1069, BN_CLICKED), reinterpret_cast<LPARAM>(configure->m_hWnd));
    VnSetQuickTimeDialogAnswer(nullptr);
    ui.SetGraphOptionPages(nullptr);
    host.DestroyWindow();
    EXPECT_EQ(shown, 1);

    EXPECT_NE(headerFirst(), before);
}

} // namespace ExportRunTests
