/*
 * Converts preview samples to one 32-bit layout and keeps the latest for the window.
 * OnMediaTypeChanged has to accept a format first, since ReceiveSample drops samples while the
 * size is 0 x 0. One lock guards the format, the rows and the notice; the separate pending flag
 * holds back further notices until FrameTaken or SetFrameNotice clears it.
 */
#include "export/capture/CapturePreviewFrames.h"

#include <dvdmedia.h>
#include <mmsystem.h>
#include <uuids.h>

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

constexpr DWORD kYUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');
constexpr DWORD kUYVY = MAKEFOURCC('U', 'Y', 'V', 'Y');
constexpr DWORD kI420 = MAKEFOURCC('I', '4', '2', '0');
constexpr DWORD kIYUV = MAKEFOURCC('I', 'Y', 'U', 'V');

// Atomic, so that installing a factory on one thread and reading it on another is well defined.
std::atomic<CaptureSurfaceFactory> g_factory { nullptr };

BYTE Clamp(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

// Integer YUV to RGB conversion scaled by 256, with 128 added for rounding. Luma 16 to 235 spreads
// over 0 to 255: y = 235 with u = v = 128 gives (298 * 219 + 128) >> 8 = 255. Luma above that
// overshoots, y = 255 giving 278, hence the clamp.
void PutYuv(BYTE* out, int y, int u, int v)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    out[0] = Clamp((298 * c + 516 * d + 128) >> 8);
    out[1] = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp((298 * c + 409 * e + 128) >> 8);
    out[3] = 0;
}

} // namespace

void SetCaptureSurfaceFactory(CaptureSurfaceFactory factory)
{
    g_factory = factory;
}

CVideoSurface* MakeCaptureSurface(CCapturePreviewFrames* frames)
{
    const CaptureSurfaceFactory factory = g_factory.load();
    return factory && frames ? factory(frames) : nullptr;
}

HRESULT CCapturePreviewFrames::OnMediaTypeChanged(const CMediaType& type)
{
    const BITMAPINFOHEADER* header = nullptr;
    // The format block's size is checked before its header is read.
    if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        header = &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    else if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        header = &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    if (!header)
        return E_FAIL;
    const DWORD compression = header->biCompression;
    const bool known = ((compression == BI_RGB || compression == BI_BITFIELDS)
                        && (header->biBitCount == 24 || header->biBitCount == 32))
        || compression == kYUY2 || compression == kUYVY || compression == kI420 || compression == kIYUV;
    // Refused before any member changes, so the former format and picture stay in place.
    if (!known || header->biWidth <= 0 || header->biHeight == 0)
        return E_FAIL;
    // The format fields and the buffer change under one lock, so a sample isn't converted with
    // half of each format.
    std::lock_guard<std::mutex> lock(m_lock);
    m_compression = compression;
    m_bits = header->biBitCount;
    m_width = header->biWidth;
    m_height = std::abs(header->biHeight);
    // RGB rows run from the bottom unless the height is negative; YUV from the top.
    m_bottomUp = (compression == BI_RGB || compression == BI_BITFIELDS) && header->biHeight > 0;
    m_rows.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    // The rows are all zero now; GetFrame gives nothing until a sample fills them.
    m_hasFrame = false;
    return S_OK;
}

// Unusable samples are dropped with S_OK, and the last picture stays, because lengths are checked
// before anything is written.
HRESULT CCapturePreviewFrames::ReceiveSample(IMediaSample* sample, REFERENCE_TIME, REFERENCE_TIME)
{
    BYTE* data = nullptr;
    if (!sample || FAILED(sample->GetPointer(&data)) || !data)
        return S_OK;
    const size_t length = static_cast<size_t>(sample->GetActualDataLength());
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t w = static_cast<size_t>(m_width), h = static_cast<size_t>(m_height);
        if (w == 0 || h == 0)
            return S_OK;
        BYTE* out = m_rows.data();
        if (m_compression == BI_RGB || m_compression == BI_BITFIELDS) {
            // RGB rows are padded to a multiple of four bytes: 638 pixels of 24 bits take 1914
            // bytes, so the stride is 1916.
            const size_t pixel = m_bits / 8, stride = (w * pixel + 3) & ~size_t(3);
            if (length < stride * h)
                return S_OK;
            for (size_t row = 0; row < h; ++row) {
                // For a bottom-up picture of 480 rows, output row 0 reads source row 479.
                const BYTE* in = data + stride * (m_bottomUp ? h - 1 - row : row);
                for (size_t x = 0; x < w; ++x, in += pixel, out += 4) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 0;
                }
            }
        } else if (m_compression == kYUY2 || m_compression == kUYVY) {
            const size_t stride = w * 2;
            if (length < stride * h)
                return S_OK;
            const bool yFirst = m_compression == kYUY2;
            for (size_t row = 0; row < h; ++row) {
                const BYTE* in = data + stride * row;
                // Four bytes hold two pixels, with a luma each and one shared u and v.
                for (size_t x = 0; x + 1 < w; x += 2, in += 4, out += 8) {
                    const int y0 = yFirst ? in[0] : in[1], y1 = yFirst ? in[2] : in[3];
                    const int u = yFirst ? in[1] : in[0], v = yFirst ? in[3] : in[2];
                    PutYuv(out, y0, u, v);
                    PutYuv(out + 4, y1, u, v);
                }
            }
        } else {
            // A full luma plane, then u and v at half width and height: 640 x 480 needs 307200 + 2
            // * 76800 = 460800 bytes.
            const size_t chroma = (w / 2) * (h / 2);
            if (length < w * h + 2 * chroma)
                return S_OK;
            const BYTE* planeY = data;
            const BYTE* planeU = data + w * h;
            const BYTE* planeV = planeU + chroma;
            for (size_t row = 0; row < h; ++row)
                for (size_t x = 0; x < w; ++x, out += 4) {
                    // One chroma sample serves a 2 x 2 block: at width 640, row 3 and x 5 use
                    // index 1 * 320 + 2 = 322.
                    const size_t c = (row / 2) * (w / 2) + x / 2;
                    PutYuv(out, planeY[row * w + x], planeU[c], planeV[c]);
                }
        }
        m_hasFrame = true;
        // exchange returns the former value, so just the first frame since the flag was cleared
        // takes the notice.
        if (!m_pending.exchange(true))
            notice = m_notice;
    }
    // Called after the lock is released; a notice that called GetFrame under it would deadlock.
    if (notice)
        notice();
    return S_OK;
}

SIZE CCapturePreviewFrames::GetSize() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return SIZE { m_width, m_height };
}

bool CCapturePreviewFrames::GetFrame(std::vector<BYTE>& rows, SIZE& size) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_hasFrame)
        return false;
    // Rows and size are copied under the same lock, so they belong together.
    rows = m_rows;
    size = SIZE { m_width, m_height };
    return true;
}

void CCapturePreviewFrames::SetFrameNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_notice = std::move(notice);
    // Frames that came before a notice was set have already raised the flag; without this the new
    // notice would not be called.
    m_pending = false;
}

} // namespace QuarnAV
