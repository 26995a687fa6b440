// A scripted video device: it answers the capture backend's ioctl, mmap
// and poll calls from what a test sets, and notes what the backend did.
#pragma once
#include <gtest/gtest.h>
#include <vnv4l2.h>
#include <windows.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace v4l2test {

using vn::devices::V4L2Calls;

// Answers a V4L2 backend from scripted fields, without a kernel device, and records what the
// backend asked for. Calls hands out callbacks that share one FakeDevice, and the ioctl callback
// ends in Ioctl, which reads the script and updates the record under one mutex. A frame moves only
// when a scripted frame and a queued buffer both exist: REQBUFS makes the memory, QUERYBUF gives
// an offset that mmap turns back into a buffer, QBUF lends it to the device, and DQBUF fills it
// and hands it back. The builders at the end make zeroed kernel structs for scripts.
constexpr int kFd = 42;
constexpr DWORD kYUY2 = 0x32595559;

// A frame the device will hand over: its sequence number, how many bytes it
// says it holds, and the number written into its first four bytes.
struct ScriptedFrame {
    __u32 sequence;
    // Reported as it stands, without a check against bufferLength, so a value below the image size
    // scripts a short frame.
    __u32 bytesused;
};

// The callbacks from Calls hold a pointer to this object, so it must outlive the device opened
// with them. Tests declare it first for that reason.
struct FakeDevice {
    // What the device answers.
    __u32 capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<__u32> pixelFormats { V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_BGR24 };
    std::vector<v4l2_frmsizeenum> frameSizes;
    std::vector<v4l2_input> inputs;
    std::vector<v4l2_standard> standards;
    std::optional<v4l2_pix_format> setFormat;  // what S_FMT answers; without, the request clamped to 320 x 240
    // REQBUFS answers this count whatever the backend asked for.
    __u32 buffersGiven = 4;
    // 153600 bytes, one packed YUY2 picture. With padRows a test must raise it to at least 704 *
    // 240 = 168960, because the padding of the last row is written up to there.
    __u32 bufferLength = 320 * 240 * 2;
    bool failStreamOn = false;
    int frameGapMs = 0;    // a real device's pace between frames
    v4l2_pix_format current { 320, 240, V4L2_PIX_FMT_YUYV, V4L2_FIELD_NONE, 640, 640 * 240, 0, 0, 0, 0, 0, 0 };
    bool padRows = false;  // fills the padding after each row's pixels of 320 x 240 YUY2 rows of 704 bytes
    std::deque<ScriptedFrame> frames;

    // What the backend did.
    int opens = 0, closes = 0, streamOns = 0, streamOffs = 0, maps = 0, unmaps = 0;
    // Counts REQBUFS calls with a count of 0, not single buffers.
    __u32 releasedBuffers = 0;
    // Works as a queue: QBUF appends, DQBUF takes from the front.
    std::vector<int> queued;  // buffer indices the backend gave the device
    __s32 brightness = 128;
    bool hasGain = false;  // a gain the device can also set itself
    __s32 gain = 32;
    bool autoGain = true;
    std::vector<std::pair<__u32, __s32>> setControls;  // every VIDIOC_S_CTRL, in order
    int input = 0;
    v4l2_std_id standard = V4L2_STD_PAL_B;

    // Held by Ioctl, mmap and poll. The open, close and munmap callbacks change their counters
    // without it.
    std::mutex lock;
    // One block per buffer. REQBUFS replaces or clears them, so pointers from mmap do not survive
    // a release.
    std::vector<std::vector<BYTE>> memory;

    V4L2Calls Calls()
    {
        V4L2Calls calls;
        calls.open = [this](const char *, int) {
            ++opens;
            return kFd;
        };
        calls.close = [this](int) { return ++closes, 0; };
        calls.ioctl = [this](int fd, unsigned long request, void *arg) {
            EXPECT_EQ(fd, kFd);
            return Ioctl(request, arg);
        };
        calls.mmap = [this](size_t length, int, int, int, off_t offset) -> void * {
            std::lock_guard<std::mutex> guard(lock);
            // Undoes the offset QUERYBUF gave out: buffer 2 has offset 8192, and 8192 / 4096 is 2
            // again.
            const size_t index = size_t(offset) / 4096;
            if (index >= memory.size() || length > memory[index].size()) return MAP_FAILED;
            ++maps;
            return memory[index].data();
        };
        // Only counts. The memory itself stays until REQBUFS is called with 0.
        calls.munmap = [this](void *, size_t) { return ++unmaps, 0; };
        calls.poll = [this](int, int) {
            std::lock_guard<std::mutex> guard(lock);
            // Reports a timeout unless DQBUF could succeed. The timeout argument is ignored, and
            // the 1 ms sleep keeps a polling thread from spinning.
            if (frames.empty() || queued.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 0;
            }
            // Sleeps with the lock held, so a test that reads frames meanwhile waits for the gap
            // to pass.
            std::this_thread::sleep_for(std::chrono::milliseconds(frameGapMs));
            return 1;
        };
        return calls;
    }

    // Fails the way a system call does, with errno set and -1 returned, so a case can refuse in
    // one statement.
    int Fail(int error)
    {
        errno = error;
        return -1;
    }

    // One lock covers the whole request. The mutex is not recursive, so no case may call back into
    // something that takes it.
    int Ioctl(unsigned long request, void *arg)
    {
        std::lock_guard<std::mutex> guard(lock);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto *caps = static_cast<v4l2_capability *>(arg);
            std::memset(caps->card, 'C', sizeof(caps->card));  // not terminated
            std::memcpy(caps->card, "Test Card", 9);
            // The name is 9 characters, so this ends it at index 9 while the bytes after it stay
            // 'C'. A reader that runs past the terminator shows up as trailing letters.
            caps->card[9] = 0;
            std::strcpy(reinterpret_cast<char *>(caps->bus_info), "usb-0000:00:14.0-1");
            caps->capabilities = capabilities;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto *desc = static_cast<v4l2_fmtdesc *>(arg);
            // EINVAL past the last entry is how a V4L2 enumeration ends; the other enumerations
            // below stop the same way.
            if (desc->index >= pixelFormats.size()) return Fail(EINVAL);
            desc->pixelformat = pixelFormats[desc->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto *size = static_cast<v4l2_frmsizeenum *>(arg);
            if (size->index >= frameSizes.size()) return Fail(EINVAL);
            // Saved because the struct copy overwrites them; Discrete leaves both at 0. The same
            // sizes are answered for any pixel format.
            const __u32 index = size->index, pixel = size->pixel_format;
            *size = frameSizes[index];
            size->index = index;
            size->pixel_format = pixel;
            return 0;
        }
        case VIDIOC_ENUMINPUT: {
            auto *input = static_cast<v4l2_input *>(arg);
            if (input->index >= inputs.size()) return Fail(EINVAL);
            *input = inputs[input->index];
            return 0;
        }
        case VIDIOC_ENUMSTD: {
            // This local hides the member of the same name inside the braces, so enumerating does
            // not change the selected standard.
            auto *standard = static_cast<v4l2_standard *>(arg);
            if (standard->index >= standards.size()) return Fail(EINVAL);
            *standard = standards[standard->index];
            return 0;
        }
        case VIDIOC_G_INPUT: *static_cast<int *>(arg) = input; return 0;
        case VIDIOC_S_INPUT: {
            const int asked = *static_cast<int *>(arg);
            // With three inputs scripted, 0 to 2 are taken; anything else leaves the current input
            // as it was.
            if (asked < 0 || size_t(asked) >= inputs.size()) return Fail(EINVAL);
            input = asked;
            return 0;
        }
        case VIDIOC_G_STD:
            if (standards.empty()) return Fail(ENODATA);
            *static_cast<v4l2_std_id *>(arg) = standard;
            return 0;
        // Takes any id, listed or not, so a refusal seen by a test was made before the request got
        // here.
        case VIDIOC_S_STD: standard = *static_cast<v4l2_std_id *>(arg); return 0;
        case VIDIOC_QUERYCTRL: {
            auto *query = static_cast<v4l2_queryctrl *>(arg);
            if (query->id == V4L2_CID_BRIGHTNESS) {
                query->type = V4L2_CTRL_TYPE_INTEGER;
                // The step of 0 is deliberate input for the backend: the listing test expects it
                // to come out as 1.
                query->minimum = 0, query->maximum = 255, query->step = 0, query->default_value = 128;
                return 0;
            }
            if (query->id == V4L2_CID_CONTRAST) {  // listed but disabled
                query->type = V4L2_CTRL_TYPE_INTEGER;
                // The query still succeeds, so only the flag tells the backend to leave this
                // control out.
                query->flags = V4L2_CTRL_FLAG_DISABLED;
                return 0;
            }
            if (hasGain && query->id == V4L2_CID_GAIN) {
                query->type = V4L2_CTRL_TYPE_INTEGER;
                query->minimum = 0, query->maximum = 100, query->step = 1, query->default_value = 32;
                return 0;
            }
            if (hasGain && query->id == V4L2_CID_AUTOGAIN) {
                query->type = V4L2_CTRL_TYPE_BOOLEAN;
                query->minimum = 0, query->maximum = 1, query->step = 1, query->default_value = 1;
                return 0;
            }
            if (query->id == V4L2_CID_HUE) {  // a range upside down
                query->type = V4L2_CTRL_TYPE_INTEGER;
                query->minimum = 10, query->maximum = -10;
                return 0;
            }
            return Fail(EINVAL);
        }
        case VIDIOC_G_CTRL: {
            auto *control = static_cast<v4l2_control *>(arg);
            if (control->id == V4L2_CID_BRIGHTNESS) return control->value = brightness, 0;
            if (hasGain && control->id == V4L2_CID_GAIN) return control->value = gain, 0;
            if (hasGain && control->id == V4L2_CID_AUTOGAIN) return control->value = autoGain ? 1 : 0, 0;
            return Fail(EINVAL);
        }
        case VIDIOC_S_CTRL: {
            auto *control = static_cast<v4l2_control *>(arg);
            // Noted before the id is checked, so refused attempts appear in the list too.
            setControls.push_back({ control->id, control->value });
            // Stores the value without a range check; 256 would be kept if the backend let it
            // through.
            if (control->id == V4L2_CID_BRIGHTNESS) return brightness = control->value, 0;
            if (hasGain && control->id == V4L2_CID_GAIN) return gain = control->value, 0;
            if (hasGain && control->id == V4L2_CID_AUTOGAIN) return autoGain = control->value != 0, 0;
            return Fail(EINVAL);
        }
        case VIDIOC_S_FMT: {
            auto *fmt = static_cast<v4l2_format *>(arg);
            if (setFormat) {
                fmt->fmt.pix = *setFormat;
            } else {
                // A 640 x 480 request becomes 320 x 240 with rows of 640 bytes and an image of
                // 153600. Two bytes per pixel are assumed whatever the pixel format, so other
                // depths need setFormat.
                fmt->fmt.pix.width = std::min<__u32>(fmt->fmt.pix.width, 320);
                fmt->fmt.pix.height = std::min<__u32>(fmt->fmt.pix.height, 240);
                fmt->fmt.pix.bytesperline = fmt->fmt.pix.width * 2;
                fmt->fmt.pix.sizeimage = fmt->fmt.pix.bytesperline * fmt->fmt.pix.height;
            }
            current = fmt->fmt.pix;
            return 0;
        }
        case VIDIOC_G_FMT: static_cast<v4l2_format *>(arg)->fmt.pix = current; return 0;
        case VIDIOC_REQBUFS: {
            auto *request = static_cast<v4l2_requestbuffers *>(arg);
            if (request->count == 0) {
                ++releasedBuffers;
                memory.clear();
                return 0;
            }
            request->count = buffersGiven;
            // Caps the real memory at 64 buffers, so a script can claim 1000 without 1000
            // allocations.
            memory.assign(std::min<__u32>(buffersGiven, 64), std::vector<BYTE>(bufferLength));
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto *buffer = static_cast<v4l2_buffer *>(arg);
            if (buffer->index >= memory.size()) return Fail(EINVAL);
            buffer->length = bufferLength;
            buffer->m.offset = buffer->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF:
            queued.push_back(int(static_cast<v4l2_buffer *>(arg)->index));
            return 0;
        case VIDIOC_DQBUF: {
            // The same condition poll tests, so a dequeue without a ready frame fails at once
            // instead of blocking.
            if (frames.empty() || queued.empty()) return Fail(EAGAIN);
            auto *buffer = static_cast<v4l2_buffer *>(arg);
            const ScriptedFrame frame = frames.front();
            frames.pop_front();
            buffer->index = __u32(queued.front());
            queued.erase(queued.begin());
            buffer->sequence = frame.sequence;
            buffer->bytesused = frame.bytesused;
            buffer->length = bufferLength;
            // Spaces frames 40 ms apart by number: sequence 30 gives 101 s and 200000 us. A
            // skipped number leaves its gap in time as well.
            buffer->timestamp.tv_sec = 100 + frame.sequence / 25;
            buffer->timestamp.tv_usec = (frame.sequence % 25) * 40000;
            std::vector<BYTE> &data = memory[buffer->index];
            if (padRows)
                for (size_t y = 0; y < 240; ++y) std::memset(data.data() + y * 704 + 640, 0xEE, 64);
            // Marks the data itself, so a test can tell that the bytes delivered belong to the
            // frame number reported.
            std::memcpy(data.data(), &frame.sequence, sizeof(frame.sequence));
            return 0;
        }
        case VIDIOC_STREAMON:
            // Counted before the scripted failure, so failed attempts are included.
            ++streamOns;
            return failStreamOn ? Fail(EIO) : 0;
        case VIDIOC_STREAMOFF:
            ++streamOffs;
            return 0;
        default: return Fail(ENOTTY);
        }
    }
};

inline v4l2_frmsizeenum Discrete(__u32 width, __u32 height)
{
    v4l2_frmsizeenum size {};
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete = { width, height };
    return size;
}

// Checks nothing, so tests can build pictures whose sizes contradict each other.
inline v4l2_pix_format Pix(__u32 width, __u32 height, __u32 pixel, __u32 bytesPerLine, __u32 imageBytes)
{
    v4l2_pix_format pix {};
    pix.width = width;
    pix.height = height;
    pix.pixelformat = pixel;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = bytesPerLine;
    pix.sizeimage = imageBytes;
    return pix;
}

// The name must fit the 32-byte field with its terminator, since the copy does not measure it.
inline v4l2_input Input(const char *name, __u32 type)
{
    v4l2_input input {};
    std::strcpy(reinterpret_cast<char *>(input.name), name);
    input.type = type;
    return input;
}

// The fraction is seconds per frame, not a rate: 1 / 25 means 40 ms.
inline v4l2_standard Standard(v4l2_std_id id, __u32 numerator, __u32 denominator)
{
    v4l2_standard standard {};
    standard.id = id;
    standard.frameperiod = { numerator, denominator };
    return standard;
}

} // namespace v4l2test
