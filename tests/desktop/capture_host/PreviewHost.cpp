// A host of the media preview dialog for the desktop flows: an engine plays
// a red still for a second and then a blue one, and the dialog previews it.
//
//   vn_preview_host FOLDER
//
// The log (standard output) names where the play button lies on the screen
// once the dialog shows, and "ended" with the last position reported when
// the end of the stream paused it.
#include "AVPreview/NotifyWindows.h"
#include "AVPreview/VideoWindowDevice.h"
#include "AVUI/Module.h"
#include "AVUI/PreviewDlg.h"
#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "records/AudioRenderUser.h"
#include "records/VideoRenderUser.h"

#include <objbase.h>
#include <vnimaging.h>
#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace {

constexpr UINT kPngs[] = { 3240, 3241, 3242, 3243, 3244, 3245 };
constexpr UINT_PTR kReportTimer = 1;

// Fills a 320 by 240, 24-bit bitmap with one colour, saves it as a PNG in the folder and returns
// the wide path, which main passes on to Compose.
CString Still(const std::string& folder, const char* name, BYTE blue, BYTE green, BYTE red)
{
    IMGBITMAPHANDLE bitmap {};
    bitmap.uStructSize = sizeof(bitmap);
    ImgCreateBitmap(&bitmap, 320, 240, 24);
    for (int row = 0; row < 240; ++row)
        for (int x = 0; x < 320; ++x) {
            // Rows start BytesPerLine apart, which may be more than the 960 bytes of 320 pixels,
            // so the offset must not be worked out from the width. Each pixel takes three bytes,
            // blue first: x = 5 in row 2 lies at 2 * BytesPerLine + 15.
            BYTE* pixel = bitmap.Data + row * bitmap.BytesPerLine + x * 3;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    const CString path(VnFromNativePath(folder + "/" + name).c_str());
    ImgSaveFile(path, &bitmap, IMG_FILE_PNG, 0, 0);
    ImgFreeBitmap(&bitmap);
    return path;
}

class HostPreview : public CPreviewDlg
{
public:
    explicit HostPreview(const CTRange& range)
        : CPreviewDlg(3232, kPngs, nullptr, GetResourceInstance()), m_range(range)
    {
    }
    CTPos GetCurrentPos() override { return m_engine->GetTimelineTime(); }
    CTRange GetRange() override { return m_range; }
    // Keeps the time without seeking the engine; the "ended" line prints it.
    void SetCurrentTime(const CTPos& time) override { m_last = time; }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CPreviewDlg::OnInitDialog();
        SetTimer(kReportTimer, 200, nullptr);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // This timer's ticks stop here; the base class still gets timers with other ids.
        if (message == WM_TIMER && wParam == kReportTimer) {
            // Told on the first tick, not in OnInitDialog, because a modal dialog is shown only
            // after OnInitDialog returns.
            if (!m_placed) {
                m_placed = true;
                CRect play;
                GetButton(Play).GetWindowRect(play);
                std::printf("play %ld %ld %ld %ld\n", play.left, play.top, play.Width(), play.Height());
            }
            // The button offers Pause while the preview plays. "ended" is printed on the change
            // from playing to not playing, so a stop is told once, up to 200 ms late, and an idle
            // dialog says nothing.
            const bool playing = GetPlayCommand() == Pause;
            if (m_wasPlaying && !playing)
                std::printf("ended %.2f\n", m_last.GetSeconds());
            m_wasPlaying = playing;
            // A piped stdout is buffered in blocks, so without this a flow would wait for lines
            // already printed.
            std::fflush(stdout);
            return 0;
        }
        return CPreviewDlg::WindowProc(message, wParam, lParam);
    }

private:
    CTRange m_range;
    CTPos m_last;
    bool m_placed { false };
    bool m_wasPlaying { false };
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vn_preview_host FOLDER\n");
        return 2;
    }
    // The final 0 keeps a value the caller has already set.
    setenv("VN_MEDIA_DEVICES", "synthetic", 0);
    CWinApp app(L"Preview Host");
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    InstallNotifyWindows();
    InstallVideoWindowDevice();
    const CString red = Still(argv[1], "red.png", 40, 40, 220);
    const CString blue = Still(argv[1], "blue.png", 210, 90, 40);

    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    if (!engine->Init(true))
        return 1;
    CVideoStreamInfo video;
    video.SetFrameRate(25.0);
    CAudioStreamInfo audio;
    engine->SetFormats(&audio, &video);
    CVideoRenderUser* pictures = engine->OpenVideoRender();
    CAudioRenderUser* sound = engine->OpenAudioRender();
    // Red fills 0 to 1 s and blue 1 to 2 s, 25 frames each at 25 frames a second.
    const CTPos half(1.0), end(2.0);
    pictures->PushClipRange(CTRange(CTPos(), end));
    pictures->Compose(red, 0, CTPos(), half, true, nullptr);
    pictures->Compose(blue, 0, half, end, true, nullptr);
    pictures->PopClipRange();
    engine->CloseVideoRender(pictures, false);
    engine->CloseAudioRender(sound, false);
    engine->SetEndTime(end);
    {
        // The engine must outlive the dialog, whose GetCurrentPos reads it: Init comes before
        // DoModal, CleanUp after it, and the block destroys the dialog before Exit.
        HostPreview dialog(CTRange(CTPos(), end));
        dialog.Init(*engine);
        CResourceScope scope;
        dialog.DoModal();
        dialog.CleanUp();
    }
    engine->Exit(30000);
    std::printf("closed\n");
    return 0;
}
