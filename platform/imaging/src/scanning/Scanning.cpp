// Scanning over SANE. The service is opened per session (or per acquisition
// without one) and closed with the last of them, so that a change of the
// scanner configuration is seen by the next session.
#include <vnimaging.h>

#include <pthread.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

struct _IMGTWAINSESSION {
    IMGTWAINAPPID appId;
};

namespace {

std::mutex s_serviceLock;
int s_serviceUsers = 0;
bool s_threadEndsReady = false;

void* EndAtOnce(void*)
{
    pthread_exit(nullptr);
}

// Backends read a scan in a thread of their own, which they cancel
// asynchronously once its data is read, and that thread may be ending by
// itself at that very moment. The C library loads its unwinder the first
// time a thread of the process ends or is cancelled, and does so holding the
// dynamic loader's lock: were that first end a backend's reader, cancelled
// there, the lock would stay with a thread that no longer exists, and the
// next dlopen or dlclose (the backend's own, when the service closes) would
// wait for ever. A thread of ours ends first, so the unwinder is in place
// before any backend starts a reader.
void PrepareThreadEnds()
{
    if (s_threadEndsReady)
        return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, EndAtOnce, nullptr) == 0) {
        pthread_join(thread, nullptr);
        s_threadEndsReady = true;
    }
}

// Counts users of the service; the first opens it.
bool OpenService()
{
    std::lock_guard<std::mutex> lock(s_serviceLock);
    PrepareThreadEnds();
    if (s_serviceUsers == 0 && sane_init(nullptr, nullptr) != SANE_STATUS_GOOD)
        return false;
    ++s_serviceUsers;
    return true;
}

void CloseService()
{
    std::lock_guard<std::mutex> lock(s_serviceLock);
    if (s_serviceUsers > 0 && --s_serviceUsers == 0)
        sane_exit();
}

// The first scanner attached to this machine, empty when there is none.
std::string FirstDevice()
{
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices || !devices[0] || !devices[0]->name)
        return {};
    return devices[0]->name;
}

int FindOption(SANE_Handle device, const char* name)
{
    SANE_Int count = 0;
    if (sane_control_option(device, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(device, i);
        if (option && option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap)
            && SANE_OPTION_IS_SETTABLE(option->cap))
            return i;
    }
    return -1;
}

// Sets a number option in its own type; unknown or unsettable options are left.
void SetNumber(SANE_Handle device, const char* name, double value)
{
    const int index = FindOption(device, name);
    if (index < 0)
        return;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(device, index);
    if (option->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
        return;
    // Scanners step their values: an area edge goes up to the next step, so
    // that the area is never smaller than asked.
    if (option->constraint_type == SANE_CONSTRAINT_RANGE && option->constraint.range) {
        const SANE_Range& range = *option->constraint.range;
        const bool fixed = option->type == SANE_TYPE_FIXED;
        const double low = fixed ? SANE_UNFIX(range.min) : range.min;
        const double high = fixed ? SANE_UNFIX(range.max) : range.max;
        const double step = fixed ? SANE_UNFIX(range.quant) : range.quant;
        if (step > 0)
            value = low + std::ceil((value - low) / step - 1e-9) * step;
        value = std::clamp(value, low, high);
    }
    SANE_Word word = 0;
    if (option->type == SANE_TYPE_FIXED)
        word = SANE_FIX(value);
    else if (option->type == SANE_TYPE_INT)
        word = static_cast<SANE_Word>(std::lround(value));
    else
        return;
    std::vector<SANE_Word> words(static_cast<size_t>(option->size) / sizeof(SANE_Word), word);
    sane_control_option(device, index, SANE_ACTION_SET_VALUE, words.data(), nullptr);
}

// The scan area's top-left in the option's unit (millimetres or pixels).
void SetArea(SANE_Handle device, const IMGSCANREQUEST& request)
{
    if (request.Resolution > 0)
        SetNumber(device, SANE_NAME_SCAN_RESOLUTION, request.Resolution);
    if (request.Width <= 0 && request.Height <= 0)
        return;
    double dpi = request.Resolution;
    if (dpi <= 0) {
        const int index = FindOption(device, SANE_NAME_SCAN_RESOLUTION);
        SANE_Word word = 0;
        if (index >= 0 && sane_get_option_descriptor(device, index)->size == sizeof(SANE_Word)
            && sane_control_option(device, index, SANE_ACTION_GET_VALUE, &word, nullptr) == SANE_STATUS_GOOD) {
            dpi = sane_get_option_descriptor(device, index)->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : word;
        }
    }
    auto edge = [&](const char* tlName, const char* brName, LONG pixels) {
        if (pixels <= 0)
            return;
        const int tl = FindOption(device, tlName);
        if (tl < 0)
            return;
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(device, tl);
        SANE_Word start = 0;
        if (option->size != sizeof(SANE_Word)
            || sane_control_option(device, tl, SANE_ACTION_GET_VALUE, &start, nullptr) != SANE_STATUS_GOOD)
            return;
        const bool fixed = option->type == SANE_TYPE_FIXED;
        const double from = fixed ? SANE_UNFIX(start) : start;
        // A pixel more than asked, so rounding in the scanner never gives
        // one row or column short; the picture is cut to the size.
        double length = pixels + 1.0;
        if (option->unit == SANE_UNIT_MM) {
            if (dpi <= 0)
                return;
            length = length * 25.4 / dpi;
        }
        SetNumber(device, brName, from + length);
    };
    edge(SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_BR_X, request.Width);
    edge(SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_Y, request.Height);
}

// One sample of a frame as 8 bits.
BYTE Sample(const std::vector<BYTE>& data, size_t row, const SANE_Parameters& p, LONG x, int channel, int channels)
{
    const BYTE* line = data.data() + row * static_cast<size_t>(p.bytes_per_line);
    if (p.depth == 1) {
        // Bits set are black.
        const bool black = (line[x / 8] >> (7 - x % 8)) & 1;
        return black ? 0 : 255;
    }
    if (p.depth == 16) {
        const size_t at = (static_cast<size_t>(x) * channels + channel) * 2;
        // Samples come in the machine's byte order; the high byte is enough.
        uint16_t value;
        std::memcpy(&value, line + at, 2);
        return static_cast<BYTE>(value >> 8);
    }
    return line[static_cast<size_t>(x) * channels + channel];
}

// Reads one frame's bytes; lines < 0 means the scanner says at the end.
int ReadFrame(SANE_Handle device, const SANE_Parameters& p, std::vector<BYTE>& data)
{
    if (p.bytes_per_line <= 0)
        return IMG_ERROR_TWAIN_FAILED;
    if (p.lines > 0) {
        const unsigned long long expected = static_cast<unsigned long long>(p.bytes_per_line) * p.lines;
        if (expected > IMG_MAX_BYTES)
            return IMG_ERROR_TOO_LARGE;
        data.reserve(static_cast<size_t>(expected));
    }
    SANE_Byte buffer[32768];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(device, buffer, sizeof buffer, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return IMG_ERROR_TWAIN_FAILED;
        if (data.size() + static_cast<size_t>(length) > IMG_MAX_BYTES)
            return IMG_ERROR_TOO_LARGE;
        data.insert(data.end(), buffer, buffer + length);
    }
    return IMG_SUCCESS;
}

int Scan(SANE_Handle device, IMGBITMAPHANDLE& bitmap, const IMGSCANREQUEST& request)
{
    // The scanner's own mode (colour, grey or line art) stays as set up.
    SetArea(device, request);
    LONG dpi = 0;
    {
        const int index = FindOption(device, SANE_NAME_SCAN_RESOLUTION);
        SANE_Word word = 0;
        if (index >= 0 && sane_get_option_descriptor(device, index)->size == sizeof(SANE_Word)
            && sane_control_option(device, index, SANE_ACTION_GET_VALUE, &word, nullptr) == SANE_STATUS_GOOD)
            dpi = sane_get_option_descriptor(device, index)->type == SANE_TYPE_FIXED
                      ? static_cast<LONG>(std::lround(SANE_UNFIX(word)))
                      : word;
    }

    // Up to three frames: one grey or interleaved colour, or red, green and
    // blue one after another.
    std::vector<BYTE> planes[3];
    SANE_Parameters first {};
    bool colour = false;
    for (int frame = 0; frame < 3; ++frame) {
        if (sane_start(device) != SANE_STATUS_GOOD)
            return IMG_ERROR_TWAIN_FAILED;
        SANE_Parameters p {};
        if (sane_get_parameters(device, &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0
            || (p.depth != 1 && p.depth != 8 && p.depth != 16))
            return IMG_ERROR_TWAIN_FAILED;
        int slot = 0;
        switch (p.format) {
        case SANE_FRAME_GRAY: break;
        case SANE_FRAME_RGB: colour = true; break;
        case SANE_FRAME_RED: slot = 0; colour = true; break;
        case SANE_FRAME_GREEN: slot = 1; colour = true; break;
        case SANE_FRAME_BLUE: slot = 2; colour = true; break;
        default: return IMG_ERROR_TWAIN_FAILED;
        }
        if (frame == 0)
            first = p;
        else if (p.pixels_per_line != first.pixels_per_line || p.bytes_per_line != first.bytes_per_line)
            return IMG_ERROR_TWAIN_FAILED;
        const int result = ReadFrame(device, p, planes[slot]);
        if (result != IMG_SUCCESS)
            return result;
        if (p.last_frame)
            break;
    }
    sane_cancel(device);

    const int channels = first.format == SANE_FRAME_RGB ? 3 : 1;
    if (first.depth == 1 && channels != 1)
        return IMG_ERROR_TWAIN_FAILED;
    const size_t minimumLine = first.depth == 1 ? (static_cast<size_t>(first.pixels_per_line) + 7) / 8
                                                : static_cast<size_t>(first.pixels_per_line) * channels * (first.depth / 8);
    if (static_cast<size_t>(first.bytes_per_line) < minimumLine)
        return IMG_ERROR_TWAIN_FAILED;
    size_t lines = planes[0].size() / static_cast<size_t>(first.bytes_per_line);
    const bool separate = colour && channels == 1;
    if (separate)
        for (int i = 1; i < 3; ++i)
            lines = std::min(lines, planes[i].size() / static_cast<size_t>(first.bytes_per_line));
    if (lines == 0)
        return IMG_ERROR_TWAIN_FAILED;
    LONG width = first.pixels_per_line;
    LONG height = static_cast<LONG>(std::min<size_t>(lines, IMG_MAX_SIDE));
    if (request.Width > 0)
        width = std::min(width, request.Width);
    if (request.Height > 0)
        height = std::min(height, request.Height);

    IMGBITMAPHANDLE result;
    const int created = ImgCreateBitmap(&result, width, height, 24);
    if (created != IMG_SUCCESS)
        return created;
    for (LONG y = 0; y < height; ++y) {
        BYTE* out = ImgGetRow(&result, y);
        for (LONG x = 0; x < width; ++x) {
            BYTE rgb[3];
            for (int c = 0; c < 3; ++c) {
                if (separate)
                    rgb[c] = Sample(planes[c], static_cast<size_t>(y), first, x, 0, 1);
                else
                    rgb[c] = Sample(planes[0], static_cast<size_t>(y), first, x, channels == 3 ? c : 0, channels);
            }
            out[3 * x] = rgb[2];
            out[3 * x + 1] = rgb[1];
            out[3 * x + 2] = rgb[0];
        }
    }
    if (dpi > 0)
        result.XResolution = result.YResolution = dpi;
    bitmap = result;
    return IMG_SUCCESS;
}

} // namespace

BOOL ImgIsTwainAvailable(HWND)
{
    if (!OpenService())
        return FALSE;
    const bool found = !FirstDevice().empty();
    CloseService();
    return found ? TRUE : FALSE;
}

int ImgTwainInitSession(HIMGTWAINSESSION* phSession, const IMGTWAINAPPID* pAppId)
{
    if (!phSession || !pAppId || pAppId->uStructSize != sizeof(IMGTWAINAPPID))
        return IMG_ERROR_INV_PARAMETER;
    *phSession = nullptr;
    auto* session = new (std::nothrow) _IMGTWAINSESSION { *pAppId };
    if (!session)
        return IMG_ERROR_NO_MEMORY;
    if (!OpenService()) {
        delete session;
        return IMG_ERROR_TWAIN_NO_SOURCE;
    }
    *phSession = session;
    return IMG_SUCCESS;
}

int ImgTwainEndSession(HIMGTWAINSESSION* phSession)
{
    if (!phSession || !*phSession)
        return IMG_ERROR_INV_PARAMETER;
    delete *phSession;
    *phSession = nullptr;
    CloseService();
    return IMG_SUCCESS;
}

int ImgTwainAcquire(HIMGTWAINSESSION, IMGBITMAPHANDLE* pBitmap, const IMGSCANREQUEST* pRequest)
{
    if (!pBitmap || (pRequest && pRequest->uStructSize != sizeof(IMGSCANREQUEST)))
        return IMG_ERROR_INV_PARAMETER;
    IMGSCANREQUEST request { sizeof(IMGSCANREQUEST), 0, 0, 0 };
    if (pRequest)
        request = *pRequest;
    if (request.Width > IMG_MAX_SIDE || request.Height > IMG_MAX_SIDE || request.Resolution < 0)
        return IMG_ERROR_INV_PARAMETER;
    // A session keeps the service open; without one it is opened here.
    if (!OpenService())
        return IMG_ERROR_TWAIN_NO_SOURCE;
    int result = IMG_ERROR_TWAIN_NO_SOURCE;
    const std::string name = FirstDevice();
    SANE_Handle device = nullptr;
    if (!name.empty() && sane_open(name.c_str(), &device) == SANE_STATUS_GOOD) {
        result = Scan(device, *pBitmap, request);
        sane_cancel(device);
        sane_close(device);
    }
    CloseService();
    return result;
}
