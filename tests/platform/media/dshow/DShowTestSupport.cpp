/*
 * Makes video frames whose pixels a test can work out again from frame number and position, and a
 * window that paints through a callback. PatternSource passes its parameters to one stream pin,
 * whose FillBuffer turns PatternColour into RGB or YUV samples on the streaming thread until the
 * frame limit. The window procedure finds its callback in a map keyed by window handle, which
 * SetRepaint fills. That map has no lock, so windows, callbacks and pumping belong on one thread.
 */
#include "DShowTestSupport.h"
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

namespace dshowtest {

// The order of the tests settles overlaps: the bar covers the white rows, and these cover the
// halves. The bar moves 8 pixels a frame and wraps: at width 64, frame 3 has it at 24 to 31 and
// frame 8 at 0 again. width must not be zero.
unsigned PatternColour(int frame, int x, int y, int width)
{
    const int bar = (frame * 8) % width;
    if (x >= bar && x < bar + 8) return 0x00FF00;
    if (y < 4) return 0xFFFFFF;
    return x < width / 2 ? 0xFF0000 : 0x0000FF;
}

namespace {

// Four-character codes with the first letter in the lowest byte: 59 55 59 32 spells YUY2.
constexpr DWORD kYUY2 = 0x32595559, kI420 = 0x30323449;

// A colour's BT.601 video-range Y, U and V.
void ToYuv(unsigned c, BYTE &y, BYTE &u, BYTE &v)
{
    // White gives Y 235 and U and V 128, black gives Y 16. Rounding matters, as a plain cast to
    // BYTE would cut the fraction off.
    const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    y = BYTE(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
    u = BYTE(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
    v = BYTE(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
}

} // namespace

class PatternSource::Stream : public CSourceStream {
public:
    Stream(PatternSource *pFilter, int width, int height, int bits, int frames, HRESULT *phr)
        : CSourceStream(L"Pattern stream", phr, pFilter, L"Out"), m_width(width), m_height(height), m_bits(bits), m_frames(frames)
    {
    }
    HRESULT GetMediaType(int iPosition, CMediaType *pmt) override
    {
        if (iPosition < 0) return E_INVALIDARG;
        if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Video);
        GUID subtype = m_bits == 24 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32;
        if (Yuv()) {
            subtype = MEDIASUBTYPE_PCM;  // the four-character form's tail
            subtype.Data1 = Code();
        }
        pmt->SetSubtype(&subtype);
        pmt->SetFormatType(&FORMAT_VideoInfo);
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = m_width;
        vih->bmiHeader.biHeight = m_height;  // bottom-up, as DIBs usually are (YUV rows from the top)
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = static_cast<WORD>(m_bits);
        vih->bmiHeader.biCompression = Yuv() ? Code() : BI_RGB;
        // VnDibImageSize reads the header, so size, planes and bit count are filled in before. The
        // YUV forms have no row padding: 64 x 48 takes 6144 bytes as YUY2 and 4608 as I420.
        vih->bmiHeader.biSizeImage = Yuv() ? DWORD(m_width * m_height * m_bits / 8) : VnDibImageSize(vih->bmiHeader);
        // In units of 100 ns, so 40 ms a frame.
        vih->AvgTimePerFrame = 400000;
        vih->rcSource = vih->rcTarget = { 0, 0, m_width, m_height };
        pmt->SetSampleSize(vih->bmiHeader.biSizeImage);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override
    {
        CMediaType mt;
        GetMediaType(0, &mt);
        // Starts from what the downstream pin asked for and replaces just the count and size,
        // keeping its alignment and prefix.
        ALLOCATOR_PROPERTIES want = *pProps, actual {};
        want.cBuffers = 2;
        want.cbBuffer = static_cast<LONG>(VnVideoInfo(&mt)->bmiHeader.biSizeImage);
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        // An allocator may succeed with smaller buffers than asked. FillBuffer writes a whole
        // frame without looking at the size, so that counts as failure here.
        return FAILED(hr) ? hr : actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT FillBuffer(IMediaSample *pSample) override
    {
        if (m_next >= m_frames) return S_FALSE;
        BYTE *data = nullptr;
        pSample->GetPointer(&data);
        if (Yuv()) {
            FillYuv(data);
            pSample->SetActualDataLength(m_width * m_height * m_bits / 8);
        } else {
            FillRgb(data);
            // RGB rows are padded to 4 bytes: 3 pixels of 24 bits are 9 bytes and take 12.
            pSample->SetActualDataLength(((m_width * m_bits + 31) / 32) * 4 * m_height);
        }
        // The LL keeps the product in 64 bits; as int it would overflow from frame 5369 on.
        REFERENCE_TIME start = m_next * 400000LL, end = start + 400000;
        pSample->SetTime(&start, &end);
        pSample->SetSyncPoint(TRUE);
        // Advanced after the fill, which draws frame m_next. m_delivered counts frames filled, a
        // moment before the base class passes them downstream.
        ++m_next;
        ++m_delivered;
        return S_OK;
    }
    std::atomic<int> m_delivered { 0 };

private:
    bool Yuv() const { return m_bits == 16 || m_bits == 12; }
    void FillRgb(BYTE *data) const
    {
        const int bytes = m_bits / 8;
        const int stride = ((m_width * m_bits + 31) / 32) * 4;
        for (int y = 0; y < m_height; ++y) {
            BYTE *row = data + static_cast<size_t>(m_height - 1 - y) * stride;
            for (int x = 0; x < m_width; ++x) {
                const unsigned c = PatternColour(m_next, x, y, m_width);
                row[x * bytes + 0] = static_cast<BYTE>(c);
                row[x * bytes + 1] = static_cast<BYTE>(c >> 8);
                row[x * bytes + 2] = static_cast<BYTE>(c >> 16);
                if (bytes == 4) row[x * bytes + 3] = 0xFF;
            }
        }
    }
    DWORD Code() const { return m_bits == 16 ? kYUY2 : kI420; }
    // Rows from the top; chroma from each pair's (or 2 x 2 block's) first pixel.
    void FillYuv(BYTE *data) const
    {
        // Planes follow one another: at 64 x 48, U starts at byte 3072 and V at 3840. Width and
        // height should be even, as the chroma sizes are halved in whole numbers.
        BYTE *yPlane = data, *uPlane = data + m_width * m_height, *vPlane = uPlane + (m_width / 2) * (m_height / 2);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                BYTE Y, U, V;
                ToYuv(PatternColour(m_next, x, y, m_width), Y, U, V);
                if (m_bits == 16) {
                    // Two pixels share four bytes, Y U Y V. Pixel x = 5 belongs to the pair at
                    // byte 8 of its row and puts its Y at byte 10; U and V come from pixel 4.
                    BYTE *pair = data + (size_t(y) * m_width + (x & ~1)) * 2;
                    pair[(x & 1) * 2] = Y;
                    if ((x & 1) == 0) pair[1] = U, pair[3] = V;
                } else {
                    yPlane[size_t(y) * m_width + x] = Y;
                    if ((x & 1) == 0 && (y & 1) == 0) {
                        uPlane[size_t(y / 2) * (m_width / 2) + x / 2] = U;
                        vPlane[size_t(y / 2) * (m_width / 2) + x / 2] = V;
                    }
                }
            }
    }

    int m_width, m_height, m_bits, m_frames;
    int m_next { 0 };
};

PatternSource::PatternSource(int width, int height, int bits, int frames, HRESULT *phr)
    : CSource(L"Pattern source", nullptr, GUID_NULL, phr)
{
    // The filter owns the stream through its pin list; m_stream just borrows it for Delivered.
    m_stream = new Stream(this, width, height, bits, frames, phr);
}

int PatternSource::Delivered() const { return m_stream->m_delivered; }

namespace {

// Entries stay until SetRepaint replaces them, so what a callback refers to must outlive the
// window's painting.
std::map<HWND, std::function<void(HDC)>> &Repaints()
{
    static std::map<HWND, std::function<void(HDC)>> repaints;
    return repaints;
}

LRESULT CALLBACK VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted even when no callback is set; otherwise WM_PAINT
        // would keep coming and Pump would not return.
        HDC hdc = BeginPaint(hwnd, &ps);
        auto found = Repaints().find(hwnd);
        if (found != Repaints().end() && found->second) found->second(hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

HWND MakeVideoWindow(int width, int height)
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &VideoWindowProc;
        wc.lpszClassName = L"VideoTestWindow";
        return RegisterClassExW(&wc);
    }();
    if (!atom) return nullptr;
    HWND hwnd = CreateWindowExW(0, L"VideoTestWindow", L"Video", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                nullptr, nullptr);
    Pump();
    return hwnd;
}

void SetRepaint(HWND hwnd, std::function<void(HDC)> repaint) { Repaints()[hwnd] = std::move(repaint); }

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// done is asked before the time is looked at, so it is tried at least once, even with a timeout of
// zero.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The result is dropped because a repeated call on a thread is harmless and returns S_FALSE.
void EnsureCom() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

} // namespace dshowtest
