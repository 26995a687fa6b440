// Video capture through the kernel's video devices: the formats, sizes,
// standards, inputs and picture controls a device lists, and streaming
// through buffers the kernel fills and the backend maps. The kernel is
// reached only through the call table; each count, size and index it answers
// is checked, and a frame shorter than its format is dropped and counted.
#include <vnv4l2.h>
#include <captureif.h>
#include <wingdi.h>
#include <linux/videodev2.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vn::devices {
namespace {

using vn::dshow::CaptureControl;
using vn::dshow::CaptureFormat;
using vn::dshow::CaptureFrame;
using vn::dshow::CaptureFrameFormat;
using vn::dshow::CaptureInput;
using vn::dshow::CaptureSizeRange;
using vn::dshow::CaptureStandard;

// Bounds on what the kernel may answer: list lengths walked, picture sides,
// buffers asked for and taken, one buffer's length.
constexpr __u32 kMaxListed = 64;
// Sizes get a longer walk than the other lists, because a device answers each discrete size under
// an index of its own.
constexpr __u32 kMaxFrameSizes = 256;
// A side within this bound converts to LONG without loss; the steps of a size range are clamped to
// it too.
constexpr __u32 kMaxSide = 16384;
// The kernel may grant another number than the one asked for. Start works with the count written
// back and accepts 1 to kMaxBuffers.
constexpr __u32 kBuffersAsked = 4;
constexpr __u32 kMaxBuffers = 32;
constexpr __u32 kMaxBufferBytes = 1u << 30;
// One wait for a frame, in milliseconds. It also sets how long Stop may wait for an idle stream
// thread to look at m_running again.
constexpr int kPollMs = 100;

// Packs four characters with the first in the lowest byte, so "YUY2" gives 0x32595559. The array
// of five is four characters and the terminator; text of another length does not compile. The BYTE
// casts keep a negative char from spreading its sign over the higher bytes.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// Pairs a kernel pixel code with the format shown to the consumer. For a planar entry the bits are
// an average over all planes (12 for I420) while one row of its first plane takes 8 bits per
// pixel, which is why TakeLocked computes its sizes differently.
struct PixelFormat {
    __u32 pixel;
    CaptureFormat format;
    bool planar;
};
// BGR24 has the bitmap's byte order (blue first).
const PixelFormat kPixelFormats[] = {
    { V4L2_PIX_FMT_YUYV, { Code("YUY2"), 16 }, false },
    { V4L2_PIX_FMT_UYVY, { Code("UYVY"), 16 }, false },
    { V4L2_PIX_FMT_YUV420, { Code("I420"), 12 }, true },
    { V4L2_PIX_FMT_BGR24, { BI_RGB, 24 }, false },
};

// Null means the kernel's code has no counterpart here: Formats then skips the entry and
// TakeLocked refuses the format.
const PixelFormat *FindPixel(__u32 pixel)
{
    for (const PixelFormat &p : kPixelFormats)
        if (p.pixel == pixel) return &p;
    return nullptr;
}

// Both fields must match, since BI_RGB by itself does not tell the depth: BI_RGB with 32 bits
// finds nothing, with 24 it finds BGR24.
const PixelFormat *FindFormat(const CaptureFormat &format)
{
    for (const PixelFormat &p : kPixelFormats)
        if (p.format.fourcc == format.fourcc && p.format.bits == format.bits) return &p;
    return nullptr;
}

// A row may gather several kernel bits under one analog bit, so a round trip can widen a standard:
// PAL_K alone becomes AnalogVideo_PAL_D, and that goes back as PAL_D, PAL_D1 and PAL_K together.
struct StandardBits {
    v4l2_std_id kernel;
    LONG analog;
};
const StandardBits kStandards[] = {
    { V4L2_STD_PAL_B | V4L2_STD_PAL_B1, AnalogVideo_PAL_B },
    { V4L2_STD_PAL_G, AnalogVideo_PAL_G },
    { V4L2_STD_PAL_H, AnalogVideo_PAL_H },
    { V4L2_STD_PAL_I, AnalogVideo_PAL_I },
    { V4L2_STD_PAL_D | V4L2_STD_PAL_D1 | V4L2_STD_PAL_K, AnalogVideo_PAL_D },
    { V4L2_STD_PAL_M, AnalogVideo_PAL_M },
    { V4L2_STD_PAL_N, AnalogVideo_PAL_N },
    { V4L2_STD_PAL_Nc, AnalogVideo_PAL_N_COMBO },
    { V4L2_STD_PAL_60, AnalogVideo_PAL_60 },
    { V4L2_STD_NTSC_M, AnalogVideo_NTSC_M },
    { V4L2_STD_NTSC_M_JP, AnalogVideo_NTSC_M_J },
    { V4L2_STD_NTSC_443, AnalogVideo_NTSC_433 },
    { V4L2_STD_SECAM_B, AnalogVideo_SECAM_B },
    { V4L2_STD_SECAM_D, AnalogVideo_SECAM_D },
    { V4L2_STD_SECAM_G, AnalogVideo_SECAM_G },
    { V4L2_STD_SECAM_H, AnalogVideo_SECAM_H },
    { V4L2_STD_SECAM_K, AnalogVideo_SECAM_K },
    { V4L2_STD_SECAM_K1, AnalogVideo_SECAM_K1 },
    { V4L2_STD_SECAM_L, AnalogVideo_SECAM_L },
    { V4L2_STD_SECAM_LC, AnalogVideo_SECAM_L1 },
};

// Collects the analog bit of each row that shares a bit with id. V4L2_STD_NTSC, for example,
// yields NTSC_M and NTSC_M_J, while its Korean variant has no row and is dropped. Zero means
// nothing was recognised.
LONG AnalogBits(v4l2_std_id id)
{
    LONG bits = 0;
    for (const StandardBits &s : kStandards)
        if (id & s.kernel) bits |= s.analog;
    return bits;
}

// The reverse of AnalogBits. Several analog bits give the union of their rows; zero means no row
// matched, which SetStandard takes as a refusal.
v4l2_std_id KernelBits(LONG analog)
{
    v4l2_std_id id = 0;
    for (const StandardBits &s : kStandards)
        if (analog & s.analog) id |= s.kernel;
    return id;
}

// A control and, where the kernel has one, the boolean control that lets
// the device set it by itself.
struct ControlId {
    __u32 cid;
    LONG property;
    // Zero where the table pairs no automatic switch with the control; HasAuto then answers false
    // without asking the kernel.
    __u32 autoCid;
};
const ControlId kControls[] = {
    { V4L2_CID_BRIGHTNESS, VideoProcAmp_Brightness, V4L2_CID_AUTOBRIGHTNESS },
    { V4L2_CID_CONTRAST, VideoProcAmp_Contrast, 0 },
    { V4L2_CID_HUE, VideoProcAmp_Hue, V4L2_CID_HUE_AUTO },
    { V4L2_CID_SATURATION, VideoProcAmp_Saturation, 0 },
    { V4L2_CID_SHARPNESS, VideoProcAmp_Sharpness, 0 },
    { V4L2_CID_GAMMA, VideoProcAmp_Gamma, 0 },
    { V4L2_CID_WHITE_BALANCE_TEMPERATURE, VideoProcAmp_WhiteBalance, V4L2_CID_AUTO_WHITE_BALANCE },
    { V4L2_CID_BACKLIGHT_COMPENSATION, VideoProcAmp_BacklightCompensation, 0 },
    { V4L2_CID_GAIN, VideoProcAmp_Gain, V4L2_CID_AUTOGAIN },
};

// A fixed-size text field of the kernel's, not always terminated.
template <size_t N> std::string FieldText(const __u8 (&field)[N])
{
    const char *text = reinterpret_cast<const char *>(field);
    // strnlen stops at N, so a field filled to its last byte is read whole and not past its end.
    return std::string(text, strnlen(text, N));
}

// Converts in two passes, one to learn the length and one to fill. The length is passed
// explicitly, so no terminator is counted. If the conversion yields nothing, each byte becomes one
// character, so the caller still gets a name.
std::wstring Wide(const std::string &text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring(text.begin(), text.end());
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string Lower(std::string text)
{
    // tolower is defined for unsigned char values and EOF, so bytes of 0x80 and above, as in UTF-8
    // names, must not reach it as negative numbers.
    for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Zero is refused as well as a side past the bound.
bool SideFits(__u32 side) { return side >= 1 && side <= kMaxSide; }

// One opened video node. The format is cached under m_formatLock until the standard or input
// changes; standard, input and format can be set while m_streaming is false. Start maps the
// buffers and runs Stream on its own thread, which calls the consumer; Stop joins that thread
// before anything it uses is taken away.
class V4L2Device : public vn::dshow::VideoCaptureDevice {
public:
    // Takes over the descriptor, which the destructor closes, and keeps its own copy of the call
    // table.
    V4L2Device(const V4L2Calls &calls, int fd, std::string busInfo) : m_calls(calls), m_fd(fd), m_bus(std::move(busInfo)) {}
    ~V4L2Device() override
    {
        // Must come before close: the stream thread and the release of the buffers still use the
        // descriptor.
        Stop();
        m_calls.close(m_fd);
    }

    std::vector<CaptureFormat> Formats() override
    {
        std::vector<CaptureFormat> formats;
        // The kernel ends a list by refusing the next index. The bound ends the walk for a driver
        // that keeps answering.
        for (__u32 i = 0; i < kMaxListed; ++i) {
            v4l2_fmtdesc desc {};
            desc.index = i;
            desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (Ioctl(VIDIOC_ENUM_FMT, &desc) != 0) break;
            const PixelFormat *p = FindPixel(desc.pixelformat);
            if (!p) continue;
            // A driver may list one pixel format under several indexes; the consumer sees it once,
            // at its first place.
            const bool listed = std::any_of(formats.begin(), formats.end(), [p](const CaptureFormat &f) {
                return f.fourcc == p->format.fourcc && f.bits == p->format.bits;
            });
            if (!listed) formats.push_back(p->format);
        }
        return formats;
    }

    std::vector<CaptureSizeRange> FrameSizes(const CaptureFormat &format) override
    {
        std::vector<CaptureSizeRange> sizes;
        const PixelFormat *p = FindFormat(format);
        if (!p) return sizes;
        for (__u32 i = 0; i < kMaxFrameSizes; ++i) {
            v4l2_frmsizeenum size {};
            size.index = i;
            size.pixel_format = p->pixel;
            if (Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                // One unusable size is skipped and the walk goes on, since later entries stand on
                // their own.
                if (!SideFits(size.discrete.width) || !SideFits(size.discrete.height)) continue;
                const LONG w = LONG(size.discrete.width), h = LONG(size.discrete.height);
                // A fixed size is a range whose ends meet: 640x480 becomes { 640, 640, 1, 480,
                // 480, 1 }.
                sizes.push_back({ w, w, 1, h, h, 1 });
                continue;
            }
            // A range is the only answer the device gives.
            const v4l2_frmsize_stepwise &s = size.stepwise;
            // A range counts at index 0 alone and ends the walk either way. If its bounds are out
            // of order or out of range, the list stays empty.
            if (i == 0 && SideFits(s.min_width) && SideFits(s.max_width) && SideFits(s.min_height)
                && SideFits(s.max_height) && s.min_width <= s.max_width && s.min_height <= s.max_height) {
                const bool continuous = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS;
                // A continuous range, or a step of zero, becomes a step of 1, so a consumer can
                // count or divide by it. A larger step than kMaxSide is cut to that bound.
                const __u32 stepW = continuous || s.step_width == 0 ? 1 : std::min(s.step_width, kMaxSide);
                const __u32 stepH = continuous || s.step_height == 0 ? 1 : std::min(s.step_height, kMaxSide);
                sizes.push_back({ LONG(s.min_width), LONG(s.max_width), LONG(stepW), LONG(s.min_height),
                                  LONG(s.max_height), LONG(stepH) });
            }
            break;
        }
        return sizes;
    }

    // The kernel may adjust the size it is asked for and still succeed, so true does not promise
    // width by height; Format tells what was really set. The size cannot change while m_streaming
    // is set, because the mapped buffers were checked against the old one.
    bool SetFormat(const CaptureFormat &format, LONG width, LONG height) override
    {
        const PixelFormat *p = FindFormat(format);
        if (!p || width <= 0 || height <= 0 || m_streaming) return false;
        v4l2_format fmt {};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = __u32(width);
        fmt.fmt.pix.height = __u32(height);
        fmt.fmt.pix.pixelformat = p->pixel;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (Ioctl(VIDIOC_S_FMT, &fmt) != 0) return false;
        return Take(fmt);
    }

    // An imageBytes of zero marks the cache as unknown. The device is then asked, and if that
    // fails the zero stays and the next call asks again.
    CaptureFrameFormat Format() override
    {
        std::lock_guard<std::mutex> lock(m_formatLock);
        if (m_format.imageBytes == 0) {
            v4l2_format fmt {};
            fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            // TakeLocked and not Take, since the lock is already held and a std::mutex cannot be
            // locked twice by one thread.
            if (Ioctl(VIDIOC_G_FMT, &fmt) == 0) TakeLocked(fmt);
        }
        return m_format;
    }

    std::vector<CaptureStandard> Standards() override
    {
        std::vector<CaptureStandard> standards;
        for (__u32 i = 0; i < kMaxListed; ++i) {
            v4l2_standard standard {};
            standard.index = i;
            if (Ioctl(VIDIOC_ENUMSTD, &standard) != 0) break;
            const LONG bits = AnalogBits(standard.id);
            const v4l2_fract period = standard.frameperiod;
            if (bits == 0 || period.numerator == 0 || period.denominator == 0) continue;
            // The frame time in units of 100 ns, rounded to nearest by adding half the divisor.
            // 1001/30000 s gives (10010000000 + 15000) / 30000 = 333667, and 1/25 s gives 400000.
            const LONGLONG interval =
                (LONGLONG(period.numerator) * 10000000 + period.denominator / 2) / LONGLONG(period.denominator);
            // Frames of a second at most.
            if (interval <= 0 || interval > 10000000) continue;
            standards.push_back({ bits, interval });
        }
        return standards;
    }

    // Zero stands both for a device that does not answer and for a standard with no row in the
    // table.
    LONG Standard() override
    {
        v4l2_std_id id = 0;
        return Ioctl(VIDIOC_G_STD, &id) == 0 ? AnalogBits(id) : 0;
    }

    bool SetStandard(LONG standard) override
    {
        v4l2_std_id id = KernelBits(standard);
        if (id == 0 || m_streaming) return false;
        if (Ioctl(VIDIOC_S_STD, &id) != 0) return false;
        // Another standard can bring another picture size, 576 lines instead of 480 for example,
        // so the cached format is dropped and read again on the next Format.
        InvalidateFormat();
        return true;
    }

    // No entry is skipped, so a position in this list equals the kernel's index, which Input and
    // SetInput work with.
    std::vector<CaptureInput> Inputs() override
    {
        std::vector<CaptureInput> inputs;
        for (__u32 i = 0; i < kMaxListed; ++i) {
            v4l2_input input {};
            input.index = i;
            if (Ioctl(VIDIOC_ENUMINPUT, &input) != 0) break;
            const std::string name = FieldText(input.name);
            const std::string lower = Lower(name);
            // The tuner is known by its type; the rest goes by name and bus. "S-Video" is SVideo
            // on any bus, "Composite1" stays composite even on USB, "Camera 1" becomes USB on a
            // usb bus and composite elsewhere.
            LONG type = PhysConn_Video_Composite;
            if (input.type == V4L2_INPUT_TYPE_TUNER) type = PhysConn_Video_Tuner;
            else if (lower.find("s-video") != std::string::npos || lower.find("svideo") != std::string::npos)
                type = PhysConn_Video_SVideo;
            else if (lower.find("composite") == std::string::npos && m_bus.rfind("usb", 0) == 0)
                type = PhysConn_Video_USB;
            inputs.push_back({ Wide(name), type });
        }
        return inputs;
    }

    int Input() override
    {
        int index = -1;
        // The same bound as the walk in Inputs, so an index past the end of that list is not
        // reported. Any failure is -1.
        if (Ioctl(VIDIOC_G_INPUT, &index) != 0 || index < 0 || __u32(index) >= kMaxListed) return -1;
        return index;
    }

    bool SetInput(int index) override
    {
        if (index < 0 || __u32(index) >= kMaxListed || m_streaming) return false;
        if (Ioctl(VIDIOC_S_INPUT, &index) != 0) return false;
        // As with the standard, the new input may deliver another size.
        InvalidateFormat();
        return true;
    }

    std::vector<CaptureControl> Controls() override
    {
        std::vector<CaptureControl> controls;
        for (const ControlId &c : kControls) {
            CaptureControl control;
            // Controls the device lacks, has disabled or describes badly are left out, so the list
            // holds what Query accepts.
            if (Query(c, &control)) controls.push_back(control);
        }
        return controls;
    }

    bool GetControl(LONG property, LONG *value) override
    {
        const ControlId *c = FindControl(property);
        if (!c || !value) return false;
        v4l2_control control { c->cid, 0 };
        if (Ioctl(VIDIOC_G_CTRL, &control) != 0) return false;
        *value = LONG(control.value);
        return true;
    }

    bool SetControl(LONG property, LONG value) override
    {
        const ControlId *c = FindControl(property);
        CaptureControl range;
        // The range is asked afresh and not remembered from Controls, so a control disabled since
        // then is refused as well.
        if (!c || !Query(*c, &range) || value < range.minimum || value > range.maximum) return false;
        v4l2_control control { c->cid, __s32(value) };
        return Ioctl(VIDIOC_S_CTRL, &control) == 0;
    }

    bool GetControlAuto(LONG property, bool *automatic) override
    {
        const ControlId *c = FindControl(property);
        // The switch is checked first, so false means that there is no automatic mode to report or
        // that the read failed, and *automatic is then left as it was.
        if (!c || !automatic || !HasAuto(*c)) return false;
        v4l2_control control { c->autoCid, 0 };
        if (Ioctl(VIDIOC_G_CTRL, &control) != 0) return false;
        *automatic = control.value != 0;
        return true;
    }

    bool SetControlAuto(LONG property, bool automatic) override
    {
        const ControlId *c = FindControl(property);
        if (!c || !HasAuto(*c)) return false;
        v4l2_control control { c->autoCid, automatic ? 1 : 0 };
        return Ioctl(VIDIOC_S_CTRL, &control) == 0;
    }

    // Ends any earlier stream, then asks for buffers, maps and queues each, turns streaming on and
    // starts the thread last. From the buffer request on, a failing step leaves through Fail,
    // which gives back what was taken so far. deliver runs on the stream thread, so it must not
    // call Start or Stop, which join that thread.
    bool Start(std::function<void(const CaptureFrame &)> deliver) override
    {
        Stop();
        const CaptureFrameFormat format = Format();
        if (format.imageBytes == 0 || !deliver) return false;
        v4l2_requestbuffers request {};
        request.count = kBuffersAsked;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(VIDIOC_REQBUFS, &request) != 0) return false;
        // Set as soon as the request succeeds, so that Release also frees the kernel's buffers if
        // a later step fails.
        m_buffersRequested = true;
        if (request.count < 1 || request.count > kMaxBuffers) return Fail();
        for (__u32 i = 0; i < request.count; ++i) {
            v4l2_buffer buffer {};
            buffer.index = i;
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(VIDIOC_QUERYBUF, &buffer) != 0) return Fail();
            // A buffer must hold one whole raw image, padding included; Stream relies on this when
            // it copies rows.
            if (buffer.length < m_rawBytes || buffer.length > kMaxBufferBytes) return Fail();
            void *address = m_calls.mmap(buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, off_t(buffer.m.offset));
            if (address == MAP_FAILED || !address) return Fail();
            // Recorded before it is queued, so that Fail unmaps this buffer too if queueing is
            // refused.
            m_buffers.push_back({ static_cast<BYTE *>(address), buffer.length });
            if (Ioctl(VIDIOC_QBUF, &buffer) != 0) return Fail();
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(VIDIOC_STREAMON, &type) != 0) return Fail();
        // The counters, the callback and the flags are set before the thread exists; Stream then
        // reads m_deliver and m_buffers without a lock, as they do not change until it is joined.
        m_dropped = 0;
        m_delivered = 0;
        m_deliver = std::move(deliver);
        m_streaming = true;
        m_running = true;
        m_thread = std::thread([this] { Stream(); });
        return true;
    }

    // The order matters: the thread is joined first, then streaming is turned off, then the
    // buffers are unmapped, and the callback goes last. Calling it without a stream, or twice,
    // does no harm.
    void Stop() override
    {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        // Still set when Stream has ended by itself after a device error, so the kernel is told to
        // stop in that case too.
        if (m_streaming) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(VIDIOC_STREAMOFF, &type);
            m_streaming = false;
        }
        Release();
        m_deliver = nullptr;
    }

    // Both counts may be read while streaming. They are cleared by Start and not by Stop, so the
    // totals of the last run stay available.
    LONG Dropped() override { return m_dropped; }
    LONG Delivered() override { return m_delivered; }

private:
    struct Mapped {
        BYTE *address;
        size_t length;
    };

    // Repeats a call interrupted by a signal, 16 tries at most. errno is cleared before each try
    // and holds the last one's reason on return, which Stream reads to tell EAGAIN from a real
    // failure.
    int Ioctl(unsigned long request, void *arg)
    {
        int result = -1;
        for (int tries = 0; tries < 16; ++tries) {
            errno = 0;
            result = m_calls.ioctl(m_fd, request, arg);
            if (result != -1 || errno != EINTR) break;
        }
        return result;
    }

    static const ControlId *FindControl(LONG property)
    {
        for (const ControlId &c : kControls)
            if (c.property == property) return &c;
        return nullptr;
    }

    // Leaves *out untouched when it returns false. Controls that are neither integer nor boolean,
    // such as menus, are refused, since a plain range does not describe them.
    bool Query(const ControlId &c, CaptureControl *out)
    {
        v4l2_queryctrl query {};
        query.id = c.cid;
        if (Ioctl(VIDIOC_QUERYCTRL, &query) != 0) return false;
        if (query.flags & V4L2_CTRL_FLAG_DISABLED) return false;
        if (query.type != V4L2_CTRL_TYPE_INTEGER && query.type != V4L2_CTRL_TYPE_BOOLEAN) return false;
        if (query.minimum > query.maximum) return false;
        out->property = c.property;
        out->minimum = query.minimum;
        out->maximum = query.maximum;
        out->step = query.step > 0 ? query.step : 1;
        // clamp needs its bounds in order, which the check of minimum against maximum above
        // ensures.
        out->defaultValue = std::clamp(query.default_value, query.minimum, query.maximum);
        out->canAuto = HasAuto(c);
        return true;
    }

    // Asks the kernel, because an entry in the table does not mean that this device has the
    // switch.
    bool HasAuto(const ControlId &c)
    {
        if (!c.autoCid) return false;
        v4l2_queryctrl query {};
        query.id = c.autoCid;
        return Ioctl(VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & V4L2_CTRL_FLAG_DISABLED)
               && query.type == V4L2_CTRL_TYPE_BOOLEAN;
    }

    bool Take(const v4l2_format &fmt)
    {
        std::lock_guard<std::mutex> lock(m_formatLock);
        return TakeLocked(fmt);
    }

    // Keeps the format the kernel set, when it is one of ours and its sizes
    // hold together: whole rows at least as long as the pixels, an image at
    // least as large as its rows.
    bool TakeLocked(const v4l2_format &fmt)
    {
        // Cleared first, so every refusal below leaves the format unknown and not half old, half
        // new.
        m_format = {};
        m_rawBytes = 0;
        const v4l2_pix_format &pix = fmt.fmt.pix;
        const PixelFormat *p = FindPixel(pix.pixelformat);
        if (fmt.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !p || !SideFits(pix.width) || !SideFits(pix.height)) return false;
        // Bytes in a row without padding, rounded up: 640 pixels give 1280 for YUY2, 1920 for
        // BGR24 and 640 for I420, whose first plane has 8 bits per pixel. The 64-bit arithmetic
        // keeps the products from wrapping before they are checked.
        const uint64_t tightRow = (uint64_t(pix.width) * (p->planar ? 8 : p->format.bits) + 7) / 8;
        const uint64_t row = pix.bytesperline == 0 ? tightRow : pix.bytesperline;
        // Padding is accepted up to four times the tight row, and for packed formats alone, since
        // Stream's row copy handles a single plane. Planar sides must be even because the chroma
        // planes have half the width and height.
        if (row < tightRow || row > tightRow * 4 || (p->planar && row != tightRow) || (p->planar && pix.width % 2 != 0)
            || (p->planar && pix.height % 2 != 0))
            return false;
        // For 640x480, I420 gives 640 * 480 * 3 / 2 = 460800 bytes and YUY2 gives 614400. With
        // YUY2 rows of 1344 bytes, raw becomes 645120 while tight stays.
        const uint64_t tight = p->planar ? tightRow * pix.height * 3 / 2 : tightRow * pix.height;
        const uint64_t raw = p->planar ? tight : row * pix.height;
        if (raw > kMaxBufferBytes || (pix.sizeimage != 0 && pix.sizeimage < raw)) return false;
        m_format.format = p->format;
        m_format.width = LONG(pix.width);
        m_format.height = LONG(pix.height);
        // The consumer is told the packed size; m_rawBytes is what the kernel must deliver before
        // a frame counts as whole.
        m_format.imageBytes = DWORD(tight);
        m_rawBytes = size_t(raw);
        m_rawRow = size_t(row);
        m_tightRow = size_t(tightRow);
        return true;
    }

    void InvalidateFormat()
    {
        std::lock_guard<std::mutex> lock(m_formatLock);
        m_format = {};
        m_rawBytes = 0;
    }

    // Lets a failing step of Start clean up and return false in one statement.
    bool Fail()
    {
        Release();
        return false;
    }

    void Release()
    {
        // Unmapping comes before the request for zero buffers, because the kernel may refuse to
        // free buffers that are still mapped.
        for (const Mapped &m : m_buffers) m_calls.munmap(m.address, m.length);
        m_buffers.clear();
        if (m_buffersRequested) {
            v4l2_requestbuffers none {};
            none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            none.memory = V4L2_MEMORY_MMAP;
            Ioctl(VIDIOC_REQBUFS, &none);
            m_buffersRequested = false;
        }
    }

    // The stream thread: waits for a filled buffer, takes it out of the queue, delivers or drops
    // it, and queues it again. It ends when m_running is cleared or the device fails; the clean-up
    // is left to Stop.
    void Stream()
    {
        bool first = true;
        __u32 firstSequence = 0, lastSequence = 0;
        LONGLONG firstTime = 0;
        std::vector<BYTE> packed;
        CaptureFrameFormat format;
        size_t rawBytes, rawRow, tightRow;
        {
            // Copied once, so the loop runs without the lock and with sizes that stay the same for
            // the whole stream.
            std::lock_guard<std::mutex> lock(m_formatLock);
            format = m_format;
            rawBytes = m_rawBytes, rawRow = m_rawRow, tightRow = m_tightRow;
        }
        while (m_running) {
            const int ready = m_calls.poll(m_fd, kPollMs);
            if (ready < 0) break;  // the device went away
            if (ready == 0) continue;
            v4l2_buffer buffer {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(VIDIOC_DQBUF, &buffer) != 0) {
                // The descriptor is non-blocking, so an empty queue after a wake-up is an ordinary
                // answer and leads back to poll.
                if (errno == EAGAIN) continue;
                break;
            }
            if (buffer.index >= m_buffers.size()) continue;  // not one of ours: nothing to give back
            const Mapped &mapped = m_buffers[buffer.index];
            const LONGLONG time = LONGLONG(buffer.timestamp.tv_sec) * 10000000 + LONGLONG(buffer.timestamp.tv_usec) * 10;
            if (first) {
                first = false;
                // Numbers and times count from the first buffer taken, even if that one is
                // dropped. Sequences 7, 8 and 11 give frames 0, 1 and 4, and add 2 to m_dropped
                // for the missing 9 and 10.
                firstSequence = lastSequence = buffer.sequence;
                firstTime = time;
            } else if (buffer.sequence > lastSequence) {
                // Frames the device numbered but never handed over.
                m_dropped += LONG(std::min<__u32>(buffer.sequence - lastSequence - 1, 1u << 20));
                lastSequence = buffer.sequence;
            }
            const bool error = buffer.flags & V4L2_BUF_FLAG_ERROR;
            // bytesused comes from the kernel, so it is checked at both ends: enough for a whole
            // image, and no more than was mapped.
            if (error || buffer.bytesused < rawBytes || buffer.bytesused > mapped.length) {
                ++m_dropped;
            } else {
                CaptureFrame frame;
                frame.number = LONGLONG(buffer.sequence - firstSequence);
                frame.time = time - firstTime;
                frame.data = mapped.address;
                frame.bytes = format.imageBytes;
                // Without padding the consumer reads the mapped buffer itself, with no copy.
                if (rawRow != tightRow) {
                    // Rows with padding are packed for the consumer.
                    packed.resize(format.imageBytes);
                    for (LONG y = 0; y < format.height; ++y)
                        std::memcpy(packed.data() + size_t(y) * tightRow, mapped.address + size_t(y) * rawRow, tightRow);
                    frame.data = packed.data();
                }
                // frame.data points into the mapping or into packed, and both are reused for later
                // frames, so the consumer must copy what it keeps before it returns.
                m_deliver(frame);
                ++m_delivered;
            }
            // Dropped buffers go back as well; otherwise the kernel would run out of buffers to
            // fill.
            if (Ioctl(VIDIOC_QBUF, &buffer) != 0) break;
        }
    }

    V4L2Calls m_calls;
    const int m_fd;
    const std::string m_bus;
    std::mutex m_formatLock;
    CaptureFrameFormat m_format;
    // Bytes of the kernel's image, of its rows, and of a row without padding. The two row sizes
    // have meaning while m_rawBytes is not zero.
    size_t m_rawBytes { 0 }, m_rawRow { 0 }, m_tightRow { 0 };
    std::vector<Mapped> m_buffers;
    bool m_buffersRequested { false };
    // True from a successful start until Stop, even if the thread has already ended; the setters
    // refuse changes by it.
    bool m_streaming { false };
    std::function<void(const CaptureFrame &)> m_deliver;
    std::atomic<bool> m_running { false };
    std::atomic<LONG> m_dropped { 0 }, m_delivered { 0 };
    std::thread m_thread;
};

// A null device means the node could not be opened or cannot capture by streaming.
struct Probe {
    std::unique_ptr<V4L2Device> device;
    std::string card;
};

Probe Open(const std::string &path, const V4L2Calls &calls)
{
    // O_NONBLOCK lets the stream thread wait in poll, where it can notice a stop, and not inside
    // the call that takes a buffer.
    const int fd = calls.open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    v4l2_capability caps {};
    if (calls.ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
        calls.close(fd);
        return {};
    }
    // capabilities describes the whole device, device_caps this one node. A camera's metadata node
    // can report capture in the first and not in the second, and is then turned away.
    const __u32 has = caps.capabilities & V4L2_CAP_DEVICE_CAPS ? caps.device_caps : caps.capabilities;
    if (!(has & V4L2_CAP_VIDEO_CAPTURE) || !(has & V4L2_CAP_STREAMING)) {
        calls.close(fd);
        return {};
    }
    // From here on the device object closes the descriptor; the failing paths above close it
    // themselves.
    return { std::make_unique<V4L2Device>(calls, fd, FieldText(caps.bus_info)), FieldText(caps.card) };
}

} // namespace

V4L2Calls SystemV4L2Calls()
{
    V4L2Calls calls;
    calls.open = [](const char *path, int flags) { return ::open(path, flags); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.ioctl = [](int fd, unsigned long request, void *arg) { return ::ioctl(fd, request, arg); };
    calls.mmap = [](size_t length, int prot, int flags, int fd, off_t offset) {
        return ::mmap(nullptr, length, prot, flags, fd, offset);
    };
    calls.munmap = [](void *address, size_t length) { return ::munmap(address, length); };
    calls.poll = [](int fd, int timeoutMs) {
        pollfd p { fd, POLLIN, 0 };
        const int n = ::poll(&p, 1, timeoutMs);
        // An error or hang-up with nothing left to read becomes -1, which ends Stream. If a frame
        // is still readable, it is taken first.
        if (n > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN)) return -1;
        // A wait cut short by a signal counts as a timeout, so the stream goes on.
        return n < 0 && errno == EINTR ? 0 : n;
    };
    return calls;
}

std::unique_ptr<vn::dshow::VideoCaptureDevice> OpenV4L2Device(const std::string &path, const V4L2Calls &calls)
{
    return std::move(Open(path, calls).device);
}

// Collects the nodes named "video" plus digits, opens each to learn its name, and closes it again
// as probe leaves scope. An entry therefore holds no open device, just a function that opens it
// anew.
std::vector<vn::dshow::VideoCaptureDeviceEntry> ListV4L2Devices(const std::string &folder, const V4L2Calls &calls)
{
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code forms do not throw; a missing or unreadable folder gives an empty list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 5 && name.compare(0, 5, "video") == 0
            && name.find_first_not_of("0123456789", 5) == std::string::npos)
            paths.push_back(it->path().string());
    }
    // video2 before video10.
    std::sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
        // The paths share one folder, so a shorter path means fewer digits, and paths of equal
        // length compare digit by digit.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<vn::dshow::VideoCaptureDeviceEntry> devices;
    for (const std::string &path : paths) {
        Probe probe = Open(path, calls);
        if (!probe.device) continue;
        const std::wstring widePath = Wide(path);
        std::wstring name = probe.card.empty() ? widePath : Wide(probe.card);
        // Two devices of one kind are told apart by their nodes.
        for (const auto &device : devices)
            if (device.friendlyName == name) name += L" (" + Wide(fs::path(path).filename().string()) + L")";
        // The first of two equal cards keeps its plain name and the second gets its node, as in
        // "Webcam (video2)". The function captures path and call table by value, because it may
        // run long after this list is gone.
        devices.push_back({ name, widePath, [path, calls] { return OpenV4L2Device(path, calls); } });
    }
    return devices;
}

} // namespace vn::devices

extern "C" void VnListVideoCaptureDevices(std::vector<vn::dshow::VideoCaptureDeviceEntry> *devices)
{
    if (!devices) return;
    // Appends to the caller's list, so entries already in it are kept.
    for (auto &device : vn::devices::ListV4L2Devices("/dev", vn::devices::SystemV4L2Calls()))
        devices->push_back(std::move(device));
}
