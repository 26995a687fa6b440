// The capture devices' property pages in the property frame, answered as a
// person would through the frame's window: the "Source" page moves the
// device's picture controls as its sliders move, Cancel puts them back and
// Apply keeps them; controls the device lacks are greyed and Auto boxes come
// only where the device can set a control itself; the "Format" page sets the
// chosen format on the pin at OK and nothing at Cancel. On the synthetic
// camera and on the kernel backend over a scripted device.
#include "DShowTestSupport.h"
#include "V4L2Fake.h"
#include <gtest/gtest.h>
#include <captureif.h>
#include <commctrl.h>
#include <dshow.h>
#include <dshow/DevicePages.h>
#include <dshow/VideoCapture.h>
#include <olectl.h>
#include <prsht.h>
#include <vnpropframe.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace pagetest {

using namespace v4l2test;

// Dialog ids of the two pages. On the source page a control's id is its base plus the VideoProcAmp
// property number: contrast is 1, so its slider is 1101, and gain is 9, so its Auto box is 1309.
// The ids from 2001 on are the combo boxes of the format page.
constexpr int kLabel = 1000, kSlider = 1100, kAuto = 1300, kKind = 2001, kSize = 2002, kRate = 2003;

// The frame's hook is given a plain function, which cannot carry captures, so the test's lambda is
// kept here and Answer forwards to it. With nothing set the answer is Cancel.
std::function<int(HWND)> g_answer;
int Answer(HWND frame) { return g_answer ? g_answer(frame) : IDCANCEL; }

// The page's own window inside the frame's current tab.
HWND Page(HWND frame)
{
    // The current tab is the property sheet's own dialog and the page sits in it as its first
    // child. The dialog ids belong to that child, so looking them up in the frame or the tab would
    // not find them.
    HWND tab = PropSheet_GetCurrentPageHwnd(frame);
    return tab ? GetWindow(tab, GW_CHILD) : nullptr;
}

// Moves a slider as a drag would. TBM_SETPOS changes the position without telling the parent, so
// the page has to be sent WM_HSCROLL as well or the control would never be set.
void Slide(HWND frame, int property, LONG value)
{
    HWND page = Page(frame), slider = GetDlgItem(page, kSlider + property);
    SendMessageW(slider, TBM_SETPOS, TRUE, value);
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), reinterpret_cast<LPARAM>(slider));
}

// Picks a combo item by its whole text. CB_SETCURSEL sends no notification, so CBN_SELCHANGE is
// sent to the page by hand. A missing item is a fatal failure that leaves this helper only; the
// answer that called it goes on.
void Choose(HWND frame, int id, const wchar_t *text)
{
    HWND page = Page(frame), combo = GetDlgItem(page, id);
    // Minus one starts the search at the first item.
    const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0) << "no such item";
    SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Joins the items in list order with a comma and a space, so that one string comparison checks
// both content and order.
std::wstring Items(HWND frame, int id)
{
    HWND combo = GetDlgItem(Page(frame), id);
    std::wstring all;
    for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t text[64] {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        all += std::wstring(all.empty() ? L"" : L", ") + text;
    }
    return all;
}

// Its own visibility: the frame itself is not shown yet while it is answered.
bool Shown(HWND frame, int id) { return (GetWindowLongW(GetDlgItem(Page(frame), id), GWL_STYLE) & WS_VISIBLE) != 0; }
// Asks for the control's own enabled state, which is what greying changes.
bool Enabled(HWND frame, int id) { return IsWindowEnabled(GetDlgItem(Page(frame), id)) != FALSE; }

void Picture(HWND frame, const char *name)
{
    std::filesystem::create_directories(VN_PICTURES);
    // The path is widened character by character below, which is right for plain ASCII paths only.
    const std::string path = std::string(VN_PICTURES) + "/" + name;
    EXPECT_TRUE(VnSaveWindowImage(frame, std::wstring(path.begin(), path.end()).c_str()));
}

// The object's pages in the frame under the answer; the frame's caption.
std::wstring Show(IUnknown *object, std::function<int(HWND)> answer)
{
    // Asks the object itself for its pages, as an application would, then opens the frame on them.
    // The filter offers the source page and the pin the format page, so what is passed in decides
    // which page the answer sees.
    ISpecifyPropertyPages *specify = dshowtest::Query<ISpecifyPropertyPages>(object, IID_ISpecifyPropertyPages);
    EXPECT_NE(specify, nullptr);
    if (!specify) return L"";
    CAUUID pages {};
    EXPECT_EQ(specify->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 1u);
    specify->Release();
    std::wstring caption;
    // The lambda refers to locals of this function. That holds because the frame is modal: the
    // answer has run by the time OleCreatePropertyFrame returns, and g_answer is cleared before
    // the locals go.
    g_answer = [&](HWND frame) {
        wchar_t text[128] {};
        GetWindowTextW(frame, text, 128);
        caption = text;
        return answer(frame);
    };
    VnSetPropertyFrameAnswer(&Answer);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Capture Device", 1, &object, pages.cElems, pages.pElems,
                                     GetUserDefaultLCID(), 0, nullptr),
              S_OK);
    // The hook is taken out again so that a later frame opened without Show has nobody to answer
    // it, which the source page test relies on.
    VnSetPropertyFrameAnswer(nullptr);
    g_answer = nullptr;
    // GetPages allocates the array with the COM allocator and the caller frees it.
    CoTaskMemFree(pages.pElems);
    return caption;
}

IBaseFilter *SyntheticCamera()
{
    dshowtest::EnsureCom();
    IBaseFilter *camera = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_SyntheticCamera, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void **>(&camera)),
              S_OK);
    return camera;
}

// Wraps the kernel backend in a capture filter, with the fake's calls in place of the system's.
// The fake must outlive the returned filter, and the caller releases the filter.
IBaseFilter *V4L2Camera(FakeDevice &fake)
{
    dshowtest::EnsureCom();
    IBaseFilter *filter = nullptr;
    EXPECT_EQ(vn::dshow::CreateVideoCaptureFilter(vn::devices::OpenV4L2Device("/dev/video0", fake.Calls()),
                                                  L"Test Card", IID_IBaseFilter, reinterpret_cast<void **>(&filter)),
              S_OK);
    return filter;
}

// Returns the filter's first pin with a reference the caller must release, or null if there is no
// filter or no pin.
IPin *CapturePin(IBaseFilter *filter)
{
    IEnumPins *pins = nullptr;
    IPin *pin = nullptr;
    if (filter && SUCCEEDED(filter->EnumPins(&pins))) {
        pins->Next(1, &pin, nullptr);
        pins->Release();
    }
    return pin;
}

// Reads a control from the filter itself and not from the page. It returns -1 when the filter has
// no IAMVideoProcAmp, a value that matches none of the expected ones.
LONG Control(IUnknown *filter, LONG property, LONG *flags = nullptr)
{
    IAMVideoProcAmp *amp = dshowtest::Query<IAMVideoProcAmp>(filter, IID_IAMVideoProcAmp);
    LONG value = -1, ignored = 0;
    if (amp) amp->Get(property, &value, flags ? flags : &ignored);
    if (amp) amp->Release();
    return value;
}

// Copies the bitmap header out before the media type is freed, so the result does not point into
// it. Without a format the header is all zeros, and a width check then fails.
BITMAPINFOHEADER Format(IPin *pin)
{
    IAMStreamConfig *config = dshowtest::Query<IAMStreamConfig>(pin, IID_IAMStreamConfig);
    BITMAPINFOHEADER header {};
    AM_MEDIA_TYPE *type = nullptr;
    if (config && SUCCEEDED(config->GetFormat(&type)) && type) {
        header = reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat)->bmiHeader;
        // Frees the format block together with the structure; GetFormat hands both to the caller.
        DeleteMediaType(type);
    }
    if (config) config->Release();
    return header;
}

// Opens the frame several times on one camera, so the value left by one round is the starting
// point of the next: brightness goes from 128 to 200 and back, then to 60, where it stays.
TEST(CaptureDevicePages, TheSourcePageMovesTheControlsLiveAndCancelPutsThemBack)
{
    IBaseFilter *camera = SyntheticCamera();
    ASSERT_NE(camera, nullptr);
    LONG seen = -1;
    // Both start at the value the test does not want, so an answer that never ran cannot pass.
    bool hueGreyed = false, autoShown = true;
    const std::wstring caption = Show(camera, [&](HWND frame) {
        Slide(frame, VideoProcAmp_Brightness, 200);
        // Read while the frame is still open, since after Cancel the change can no longer be seen.
        seen = Control(camera, VideoProcAmp_Brightness);
        hueGreyed = !Enabled(frame, kSlider + VideoProcAmp_Hue) && !Enabled(frame, kLabel + VideoProcAmp_Hue);
        autoShown = Shown(frame, kAuto + VideoProcAmp_Brightness) || Shown(frame, kAuto + VideoProcAmp_Hue);
        Picture(frame, "capture_source_page_synthetic.png");
        return IDCANCEL;
    });
    EXPECT_EQ(caption, L"Capture Device Properties");
    EXPECT_EQ(seen, 200) << "the slider sets the control as it moves";
    EXPECT_EQ(Control(camera, VideoProcAmp_Brightness), 128) << "Cancel puts it back";
    EXPECT_TRUE(hueGreyed) << "the camera has no hue";
    EXPECT_FALSE(autoShown) << "nothing of the camera sets itself";

    // Apply keeps what was set so far; Cancel after it goes back only to that.
    Show(camera, [](HWND frame) {
        // 60 is applied and becomes the value Cancel returns to; 70 is set after it and dropped. A
        // page that remembered only its opening value would end at 128.
        Slide(frame, VideoProcAmp_Brightness, 60);
        PropSheet_PressButton(frame, PSBTN_APPLYNOW);
        Slide(frame, VideoProcAmp_Brightness, 70);
        return IDCANCEL;
    });
    EXPECT_EQ(Control(camera, VideoProcAmp_Brightness), 60);
    // OK keeps.
    Show(camera, [](HWND frame) {
        Slide(frame, VideoProcAmp_Contrast, 10);
        return IDOK;
    });
    EXPECT_EQ(Control(camera, VideoProcAmp_Contrast), 10);

    // Nobody to answer and no display: the frame closes at once, nothing changed.
    IUnknown *object = camera;
    // The page is named directly because no answer is installed now. The cast is needed only
    // because the call takes a pointer to non-const class ids.
    const CLSID page = vn::dshow::CLSID_VnCaptureSourcePage;
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Capture Device", 1, &object, 1, const_cast<CLSID *>(&page),
                                     GetUserDefaultLCID(), 0, nullptr),
              S_OK);
    EXPECT_EQ(Control(camera, VideoProcAmp_Brightness), 60);
    camera->Release();
}

// Cancels once after choosing a size, then chooses a kind and a size and presses OK. The pin's
// format is read after both, so a page that set the format at the moment of choosing would fail
// the first check.
TEST(CaptureDevicePages, TheFormatPageSetsTheChosenFormatAtOkOnly)
{
    IBaseFilter *camera = SyntheticCamera();
    IPin *pin = CapturePin(camera);
    ASSERT_NE(pin, nullptr);
    std::wstring kinds, sizes, rates;
    Show(pin, [&](HWND frame) {
        kinds = Items(frame, kKind);
        sizes = Items(frame, kSize);
        rates = Items(frame, kRate);
        Choose(frame, kSize, L"160 x 120");
        return IDCANCEL;
    });
    EXPECT_EQ(kinds, L"YUY2, I420, RGB 24");
    // Sizes from 160 x 120 to the full frame in steps of 8.
    EXPECT_EQ(sizes.find(L"160 x 120"), 0u) << sizes;
    // Not found is npos, so these check that a size is offered, while the position 0 expected
    // above also says that 160 x 120 comes first.
    EXPECT_NE(sizes.find(L"352 x 288"), std::wstring::npos) << sizes;
    EXPECT_NE(sizes.find(L"720 x 576"), std::wstring::npos) << sizes;
    EXPECT_EQ(sizes.find(L"1920 x 1080"), std::wstring::npos) << sizes;
    EXPECT_EQ(rates, L"29.97, 25.00");
    // 160 x 120 was chosen before Cancel, so a width of 160 here would mean the choice had leaked
    // through.
    EXPECT_EQ(Format(pin).biWidth, 320) << "Cancel sets nothing";

    Show(pin, [](HWND frame) {
        Choose(frame, kKind, L"RGB 24");
        Choose(frame, kSize, L"640 x 480");
        Picture(frame, "capture_format_page_synthetic.png");
        return IDOK;
    });
    const BITMAPINFOHEADER now = Format(pin);
    EXPECT_EQ(now.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(now.biBitCount, 24);
    EXPECT_EQ(now.biWidth, 640);
    // The sign of the height only tells whether rows run bottom up or top down, so either order is
    // accepted.
    EXPECT_EQ(std::abs(now.biHeight), 480);
    pin->Release();
    camera->Release();
}

// Follows the page's actions down to the writes the device receives, in order, and then checks
// what Cancel writes to undo them.
TEST(CaptureDevicePages, OnTheKernelBackendTheSlidersWriteTheDevicesControls)
{
    FakeDevice fake;
    fake.frameSizes = { Discrete(160, 120), Discrete(320, 240) };
    fake.hasGain = true;
    IBaseFilter *filter = V4L2Camera(fake);
    ASSERT_NE(filter, nullptr);
    std::vector<std::pair<__u32, __s32>> written;
    // Preset to the opposite of what is expected, so flags the answer never filled in fail.
    bool gainAuto = false, gainSliderOff = false, brightnessAuto = true, contrastOff = false, hueOff = false;
    Show(filter, [&](HWND frame) {
        gainAuto = Shown(frame, kAuto + VideoProcAmp_Gain)
                   && IsDlgButtonChecked(Page(frame), kAuto + VideoProcAmp_Gain) == BST_CHECKED;
        gainSliderOff = !Enabled(frame, kSlider + VideoProcAmp_Gain);
        brightnessAuto = Shown(frame, kAuto + VideoProcAmp_Brightness);
        contrastOff = !Enabled(frame, kSlider + VideoProcAmp_Contrast);  // listed by the device but disabled
        hueOff = !Enabled(frame, kSlider + VideoProcAmp_Hue);            // a range upside down
        Slide(frame, VideoProcAmp_Brightness, 200);
        // Clears the Auto box, which takes the gain out of automatic. The slider is moved only
        // after that, because it starts disabled.
        SendMessageW(GetDlgItem(Page(frame), kAuto + VideoProcAmp_Gain), BM_CLICK, 0, 0);
        Slide(frame, VideoProcAmp_Gain, 50);
        Picture(frame, "capture_source_page_v4l2.png");
        // Held until the lambda returns, which is before the frame acts on Cancel. The list is
        // copied and emptied under it, so later entries are the undo's alone.
        std::lock_guard<std::mutex> guard(fake.lock);
        written = fake.setControls;
        fake.setControls.clear();
        return IDCANCEL;
    });
    EXPECT_TRUE(gainAuto) << "the device sets its gain itself";
    EXPECT_TRUE(gainSliderOff) << "a control set automatically is not moved by hand";
    EXPECT_FALSE(brightnessAuto);
    EXPECT_TRUE(contrastOff);
    EXPECT_TRUE(hueOff);
    using Written = std::vector<std::pair<__u32, __s32>>;
    // The first pair is the brightness slider. Clearing Auto then writes automatic off and the
    // current gain, 32; moving the slider writes automatic off again and 50. So a gain value is
    // written only after automatic has been turned off.
    EXPECT_EQ(written, (Written { { V4L2_CID_BRIGHTNESS, 200 }, { V4L2_CID_AUTOGAIN, 0 }, { V4L2_CID_GAIN, 32 },
                                  { V4L2_CID_AUTOGAIN, 0 }, { V4L2_CID_GAIN, 50 } }));
    // Cancel: brightness back, the gain back to automatic.
    EXPECT_EQ(fake.brightness, 128);
    EXPECT_TRUE(fake.autoGain);
    // Switching automatic back on has to be the last write of the undo. By the order above,
    // writing a gain value turns automatic off first.
    EXPECT_EQ(fake.setControls.back(), (std::pair<__u32, __s32>(V4L2_CID_AUTOGAIN, 1)));

    // The format page asks the device for the size chosen.
    IPin *pin = CapturePin(filter);
    ASSERT_NE(pin, nullptr);
    Show(pin, [](HWND frame) {
        Choose(frame, kSize, L"160 x 120");
        return IDOK;
    });
    // Checked on the device as well as on the pin, so a format that was only remembered by the
    // filter would not pass.
    EXPECT_EQ(fake.current.width, 160u);
    EXPECT_EQ(fake.current.height, 120u);
    EXPECT_EQ(Format(pin).biWidth, 160);
    pin->Release();
    filter->Release();
}

} // namespace pagetest
