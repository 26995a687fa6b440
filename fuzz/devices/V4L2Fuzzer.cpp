// The video capture backend over a device whose answers are the fuzzer's
// bytes: each call either fails or has its structure overwritten, so every
// count, size, index and length the backend reads comes from outside. The
// backend lists, sets a format and streams until the bytes run out.
#include <vnv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxMapped = 16u << 20;

struct Script {
    Script(const uint8_t *bytes, size_t length) : data(bytes), size(length) {}
    const uint8_t *data;
    size_t size, at = 0;
    std::mutex lock;
    std::atomic<bool> spent { false };
    std::atomic<unsigned> calls { 0 };  // the streaming thread's sign of life
    std::vector<std::vector<uint8_t>> mapped;
    __u32 imageBytes = 0;  // what the last format answer says a frame takes

    bool Take(void *out, size_t n)
    {
        if (size - at < n) {
            at = size;
            spent = true;
            return false;
        }
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }

    // A format answer: one of the known pixel formats or another, sizes
    // that hold together or raw ones.
    int Format(uint8_t answer, v4l2_format *fmt)
    {
        static const __u32 kPixels[] = { V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUV420, V4L2_PIX_FMT_BGR24,
                                         V4L2_PIX_FMT_MJPEG };
        uint8_t pixel = 0;
        uint16_t width = 0, height = 0;
        Take(&pixel, 1);
        Take(&width, 2);
        Take(&height, 2);
        v4l2_pix_format &pix = fmt->fmt.pix;
        pix.pixelformat = kPixels[pixel % std::size(kPixels)];
        pix.width = width;
        pix.height = height;
        const __u32 bits = pix.pixelformat == V4L2_PIX_FMT_BGR24 ? 24 : pix.pixelformat == V4L2_PIX_FMT_YUV420 ? 8 : 16;
        pix.bytesperline = width * bits / 8;
        pix.sizeimage = pix.bytesperline * height * (pix.pixelformat == V4L2_PIX_FMT_YUV420 ? 3 : 2) / 2;
        if (pix.pixelformat != V4L2_PIX_FMT_YUV420) pix.sizeimage = pix.bytesperline * height;
        if (answer & 2) Take(&pix.bytesperline, sizeof(pix.bytesperline));
        if (answer & 4) Take(&pix.sizeimage, sizeof(pix.sizeimage));
        if (answer & 8) Take(&fmt->type, sizeof(fmt->type));
        imageBytes = pix.sizeimage;
        return 0;
    }

    int Ioctl(unsigned long request, void *arg)
    {
        std::lock_guard<std::mutex> guard(lock);
        ++calls;
        uint8_t answer = 0;
        if (!Take(&answer, 1) || (answer & 1)) {
            errno = answer & 2 ? EAGAIN : EINVAL;
            return -1;
        }
        switch (request) {
        case VIDIOC_S_FMT:
        case VIDIOC_G_FMT: return Format(answer, static_cast<v4l2_format *>(arg));
        case VIDIOC_REQBUFS: {
            uint8_t count = 0;
            Take(&count, 1);
            static_cast<v4l2_requestbuffers *>(arg)->count = count;
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto *buffer = static_cast<v4l2_buffer *>(arg);
            buffer->length = imageBytes;
            if (answer & 2) Take(&buffer->length, sizeof(buffer->length));
            return 0;
        }
        case VIDIOC_DQBUF: {
            auto *buffer = static_cast<v4l2_buffer *>(arg);
            uint8_t index = 0;
            Take(&index, 1);
            buffer->index = index;
            buffer->bytesused = imageBytes;
            if (answer & 2) Take(&buffer->bytesused, sizeof(buffer->bytesused));
            Take(&buffer->sequence, sizeof(buffer->sequence));
            if (answer & 4) Take(&buffer->flags, sizeof(buffer->flags));
            // What the device writes into a buffer it hands back.
            if (!mapped.empty()) {
                std::vector<uint8_t> &data = mapped[index % mapped.size()];
                std::memset(data.data(), answer, data.size());
            }
            return 0;
        }
        default: break;
        }
        // The structure as the kernel would leave it, byte for byte.
        const size_t bytes = _IOC_SIZE(request);
        std::vector<uint8_t> fill(bytes);
        if (!Take(fill.data(), bytes)) {
            errno = EINVAL;
            return -1;
        }
        std::memcpy(arg, fill.data(), bytes);
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Script script { data, size };
    vn::devices::V4L2Calls calls;
    calls.open = [](const char *, int) { return 3; };
    calls.close = [](int) { return 0; };
    calls.ioctl = [&script](int, unsigned long request, void *arg) { return script.Ioctl(request, arg); };
    calls.mmap = [&script](size_t length, int, int, int, off_t) -> void * {
        std::lock_guard<std::mutex> guard(script.lock);
        if (length > kMaxMapped) return MAP_FAILED;
        script.mapped.emplace_back(length);
        return script.mapped.back().data();
    };
    calls.munmap = [](void *, size_t) { return 0; };
    calls.poll = [&script](int, int) { return script.spent ? -1 : 1; };

    auto device = vn::devices::OpenV4L2Device("/dev/video0", calls);
    if (!device) return 0;
    for (const auto &format : device->Formats()) device->FrameSizes(format);
    device->Standards();
    device->Inputs();
    device->Controls();
    device->Standard();
    device->Input();
    device->SetFormat({ 0x32595559, 16 }, 320, 240);
    unsigned sum = 0;
    if (device->Start([&sum](const vn::dshow::CaptureFrame &frame) {
            for (size_t i = 0; i < frame.bytes; ++i) sum += frame.data[i];
        })) {
        // Until the bytes run out or the backend stops asking (it ends its
        // streaming on a failure of its own).
        for (unsigned seen = ~0u, still = 0; !script.spent && still < 20;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const unsigned now = script.calls;
            still = now == seen ? still + 1 : 0;
            seen = now;
        }
        device->Stop();
    }
    return int(sum & 0);
}
