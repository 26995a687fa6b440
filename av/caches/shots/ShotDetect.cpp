/*
 * Measures how far each picture differs from the one before and passes the figure to
 * OnFrameDifference, from 0 for alike to 1 for a complete change. A Configure method sets the
 * geometry and subtype, then AnalyseFrame takes the pictures in turn; two histograms alternate,
 * with m_current marking the latest, or -1 for none. DV frames are judged by their recording time
 * where they carry one, and are decoded and compared otherwise. New geometry reaches the
 * histograms only when a run starts afresh, so call Reset after a change of format.
 */
#include "caches/shots/ShotDetect.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/formats/DIBFormat.h"

#include <amvideo.h>
#include <dvcodec.h>
#include <dvdmedia.h>
#include <readingif.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace QuarnAV {

namespace {

// How a histogram samples a pixel format.
enum class Sampling {
    None,
    Rgb24,
    Rgb32,
    Rgb555,
    Rgb565,
    Luma,     // one byte of a group: lumaByte, groups groupBytes apart
    Y411,     // one pixel in four of 12-byte groups of 8 pixels
};

// Where a row's samples lie. The step covers four pixels, so RGB24 has 4 * 3 = 12 bytes and a
// 16-bit format has 8.
struct CSubtypeForm
{
    const GUID* subtype;
    Sampling sampling;
    int groupBytes;  // bytes between samples in a row
    int lumaByte;
};

// Only Planar changes a result: it makes the row length count one byte per pixel instead of
// biBitCount.
enum class Family { Packed, GroupedLuma, Planar };

struct CFamilyOf
{
    const GUID* subtype;
    Family family;
};

// This table and kFamilies hold the same subtypes and must be extended together: one missing here
// cannot be counted, and one missing there is refused as a media type.
const CSubtypeForm kForms[] = {
    { &MEDIASUBTYPE_RGB24, Sampling::Rgb24, 12, 0 },  { &MEDIASUBTYPE_RGB32, Sampling::Rgb32, 16, 0 },
    { &MEDIASUBTYPE_ARGB32, Sampling::Rgb32, 16, 0 }, { &MEDIASUBTYPE_RGB555, Sampling::Rgb555, 8, 0 },
    { &MEDIASUBTYPE_RGB565, Sampling::Rgb565, 8, 0 }, { &MEDIASUBTYPE_AYUV, Sampling::Luma, 16, 1 },
    { &MEDIASUBTYPE_UYVY, Sampling::Luma, 8, 1 },     { &MEDIASUBTYPE_YUY2, Sampling::Luma, 8, 0 },
    { &MEDIASUBTYPE_YVYU, Sampling::Luma, 8, 0 },     { &MEDIASUBTYPE_YUYV, Sampling::Luma, 8, 0 },
    { &MEDIASUBTYPE_Y411, Sampling::Y411, 0, 0 },     { &MEDIASUBTYPE_Y41P, Sampling::Y411, 0, 0 },
    { &MEDIASUBTYPE_Y211, Sampling::Luma, 4, 0 },     { &MEDIASUBTYPE_IF09, Sampling::Luma, 4, 0 },
    { &MEDIASUBTYPE_I420, Sampling::Luma, 4, 0 },     { &MEDIASUBTYPE_IYUV, Sampling::Luma, 4, 0 },
    { &MEDIASUBTYPE_YV12, Sampling::Luma, 4, 0 },     { &MEDIASUBTYPE_YVU9, Sampling::Luma, 4, 0 },
};

const CFamilyOf kFamilies[] = {
    { &MEDIASUBTYPE_RGB24, Family::Packed },      { &MEDIASUBTYPE_RGB32, Family::Packed },
    { &MEDIASUBTYPE_ARGB32, Family::Packed },     { &MEDIASUBTYPE_RGB555, Family::Packed },
    { &MEDIASUBTYPE_RGB565, Family::Packed },     { &MEDIASUBTYPE_AYUV, Family::Packed },
    { &MEDIASUBTYPE_UYVY, Family::Packed },       { &MEDIASUBTYPE_YUY2, Family::Packed },
    { &MEDIASUBTYPE_YVYU, Family::Packed },       { &MEDIASUBTYPE_YUYV, Family::Packed },
    { &MEDIASUBTYPE_Y411, Family::GroupedLuma },  { &MEDIASUBTYPE_Y41P, Family::GroupedLuma },
    { &MEDIASUBTYPE_Y211, Family::GroupedLuma },  { &MEDIASUBTYPE_IF09, Family::Planar },
    { &MEDIASUBTYPE_I420, Family::Planar },       { &MEDIASUBTYPE_IYUV, Family::Planar },
    { &MEDIASUBTYPE_YV12, Family::Planar },       { &MEDIASUBTYPE_YVU9, Family::Planar },
};

const CSubtypeForm* FormOf(const GUID& subtype)
{
    for (const CSubtypeForm& form : kForms)
        if (*form.subtype == subtype)
            return &form;
    return nullptr;
}

const CFamilyOf* FamilyOf(const GUID& subtype)
{
    for (const CFamilyOf& family : kFamilies)
        if (*family.subtype == subtype)
            return &family;
    return nullptr;
}

// Byte offset of sample j of a Y411 row, and of its luma within the group.
LONGLONG Y411Offset(LONGLONG j)
{
    // Every fourth pixel is either the first or the fifth of its group of eight, with luma at byte
    // 1 or byte 8. Samples 0, 1, 2 and 3 therefore fall on bytes 1, 8, 13 and 20.
    return (4 * j / 8) * 12 + ((4 * j) % 8 == 0 ? 1 : 8);
}

constexpr int kRecordingPackAt = 463;
constexpr BYTE kRecordingTimePack = 0x63;
constexpr int kDVWidth = 720;
constexpr LONG kDVRowBytes = kDVWidth * 4;

// Each byte holds two decimal digits, the tens in the high bits; the masks drop the bits above
// them. Bytes 0x25, 0x13 and 0x01 give 25 + 13 * 60 + 3600 = 4405 seconds. The caller checks that
// the frame reaches byte 467.
LONG RecordingSeconds(const BYTE* frame)
{
    const BYTE s = frame[465], m = frame[466], h = frame[467];
    return (s & 15) + ((s >> 4) & 7) * 10 + (m & 15) * 60 + ((m >> 4) & 7) * 600 + (h & 15) * 3600 +
           ((h >> 4) & 3) * 36000;
}

bool OnNT()
{
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

void CShotHistogram::Configure(LONG width, LONG height, LONG stride, const GUID& subtype)
{
    m_subtype = subtype;
    // One pixel in four of one row in four is sampled: 720 by 480 gives 180 columns and 120 rows,
    // 21600 samples. A side shorter than four pixels gives none.
    m_columns = std::max<LONG>(width / 4, 0);
    m_rows = std::max<LONG>(height / 4, 0);
    m_rowStep = 4LL * stride;
    // RGB keeps the top four bits of each channel, 16 * 16 * 16 = 4096 bins; the other formats
    // count one byte in 256. An unknown subtype leaves the bin count as it was.
    if (const CSubtypeForm* form = FormOf(subtype))
        m_binCount = form->sampling == Sampling::Rgb24 || form->sampling == Sampling::Rgb32 ||
                             form->sampling == Sampling::Rgb555 || form->sampling == Sampling::Rgb565
                         ? 4096
                         : 256;
    m_bins = std::make_unique<LONG[]>(m_binCount);
}

// The bytes from a row's start to the end of its last sample, which must match what Compute reads.
// For RGB24 at width 720 that is 179 * 12 + 3 = 2151. Zero means nothing is sampled.
LONGLONG CShotHistogram::GetRowReach() const
{
    const CSubtypeForm* form = FormOf(m_subtype);
    if (!form || m_columns <= 0)
        return 0;
    const LONGLONG last = m_columns - 1;
    switch (form->sampling) {
    case Sampling::Rgb24:
        return last * form->groupBytes + 3;
    case Sampling::Rgb32:
        return last * form->groupBytes + 3;
    case Sampling::Rgb555:
    case Sampling::Rgb565:
        return last * form->groupBytes + 2;
    case Sampling::Luma:
        return last * form->groupBytes + form->lumaByte + 1;
    case Sampling::Y411:
        return Y411Offset(last) + 1;
    case Sampling::None:
        break;
    }
    return 0;
}

LONGLONG CShotHistogram::GetBytesRead() const
{
    const LONGLONG reach = GetRowReach();
    if (m_rows <= 0 || reach == 0)
        return 0;
    // The last sampled row needs only its reach, not a full step, so a buffer that ends soon after
    // its last sample still passes. RGB24 at 720 by 480 with a stride of 2160 needs 119 * 8640 +
    // 2151 = 1030311 bytes.
    return (m_rows - 1) * m_rowStep + reach;
}

void CShotHistogram::Compute(const BYTE* picture)
{
    if (!m_bins)
        return;
    // The two histograms are used in turn, so the counts of an earlier picture have to go first.
    std::fill_n(m_bins.get(), m_binCount, 0);
    const CSubtypeForm* form = FormOf(m_subtype);
    // A picture narrower than one sample has none to count, however tall.
    if (!form || m_columns <= 0)
        return;
    LONG* bins = m_bins.get();
    const int step = form->groupBytes;
    for (LONG r = 0; r < m_rows; ++r) {
        // Compute checks no buffer length; the caller compares GetBytesRead with the size
        // beforehand.
        const BYTE* row = picture + r * m_rowStep;
        switch (form->sampling) {
        case Sampling::Rgb24:
        case Sampling::Rgb32:
            for (LONG j = 0; j < m_columns; ++j) {
                const BYTE* p = row + static_cast<ptrdiff_t>(j) * step;
                // Blue comes first in memory, so p[2] is red. Red 255, green 128 and blue 16 fall
                // into bin 15 * 256 + 8 * 16 + 1 = 3969.
                ++bins[(p[2] >> 4) * 256 + (p[1] >> 4) * 16 + (p[0] >> 4)];
            }
            break;
        case Sampling::Rgb555:
            for (LONG j = 0; j < m_columns; ++j) {
                WORD w;
                std::memcpy(&w, row + static_cast<ptrdiff_t>(j) * step, 2);
                // Five-bit channels lose their lowest bit, so that the bins mean the same as for
                // the 24-bit and 32-bit formats.
                ++bins[((w >> 11) & 15) * 256 + ((w >> 6) & 15) * 16 + ((w >> 1) & 15)];
            }
            break;
        case Sampling::Rgb565:
            for (LONG j = 0; j < m_columns; ++j) {
                WORD w;
                std::memcpy(&w, row + static_cast<ptrdiff_t>(j) * step, 2);
                // Green has six bits here and loses two, while red and blue lose one.
                ++bins[(w >> 12) * 256 + ((w >> 7) & 15) * 16 + ((w >> 1) & 15)];
            }
            break;
        case Sampling::Luma:
            for (LONG j = 0; j < m_columns; ++j)
                ++bins[row[static_cast<ptrdiff_t>(j) * step + form->lumaByte]];
            break;
        case Sampling::Y411:
            for (LONG j = 0; j < m_columns; ++j)
                ++bins[row[Y411Offset(j)]];
            break;
        case Sampling::None:
            break;
        }
    }
}

long double CShotHistogram::Difference(const CShotHistogram& other) const
{
    // A sample that changes bins counts twice, in the bin it left and in the one it entered, hence
    // the factor of two. If 5400 of 21600 samples move, the result is 10800 / 43200 = 0.25.
    // Histograms that cannot be compared give 0, the same as no change.
    const long double samples = 2.0L * m_rows * m_columns;
    if (!m_bins || !other.m_bins || other.m_binCount != m_binCount || samples <= 0)
        return 0.0L;
    long double sum = 0;
    for (int i = 0; i < m_binCount; ++i)
        sum += std::abs(static_cast<LONGLONG>(m_bins[i]) - other.m_bins[i]);
    return sum / samples;
}

CShotDetect::CShotDetect()
{
    Reset();
}

void CShotDetect::Reset()
{
    m_current = -1;
    m_firstPicture = true;
    // Starting as if timed makes a run that begins with an untimed DV frame past position 0 report
    // a cut.
    m_recordingTime = true;
    m_lastRecordingTime = 0;
}

bool CShotDetect::ConfigureFromMediaType(const AM_MEDIA_TYPE& type)
{
    m_dv = false;
    // No geometry is needed here, since AnalyseDVFrame derives the height from the length of each
    // frame.
    if (type.majortype == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd) {
        m_dv = true;
        return true;
    }
    if (type.majortype != MEDIATYPE_Video)
        return false;
    const CFamilyOf* family = FamilyOf(type.subtype);
    if (!family)
        return false;
    const BITMAPINFOHEADER* bitmap = nullptr;
    const RECT* target = nullptr;
    if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        bitmap = &info->bmiHeader;
        target = &info->rcTarget;
    } else if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
        bitmap = &info->bmiHeader;
        target = &info->rcTarget;
    } else {
        return false;
    }
    // A negative height marks a top-down picture. It is widened before the sign changes, as the
    // lowest LONG has no positive counterpart; the range check below then refuses that value.
    const LONGLONG height = bitmap->biHeight < 0 ? -static_cast<LONGLONG>(bitmap->biHeight) : bitmap->biHeight;
    // For planar formats biBitCount covers the chroma planes too, but only the luma plane is
    // sampled: a YV12 row of 720 pixels takes 720 bytes, not 720 * 12 / 8 = 1080.
    const LONGLONG bits = family->family == Family::Planar ? 8 : bitmap->biBitCount;
    if (bitmap->biWidth <= 0 || height <= 0 || height > INT_MAX || bits <= 0)
        return false;
    // The stride is always the bytes of one row, also where a target rectangle
    // gives the width and for the grouped-luma formats, so that every fourth
    // row of the whole picture is sampled.
    const LONGLONG stride = ((static_cast<LONGLONG>(bitmap->biWidth) * bits / 8) + 3) & ~3LL;
    LONGLONG width = bitmap->biWidth;
    // A target rectangle of zero width means that the bitmap's own width counts.
    const LONGLONG targetWidth = static_cast<LONGLONG>(target->right) - target->left;
    if (targetWidth != 0)
        width = targetWidth;
    if (width <= 0 || stride <= 0 || stride > INT_MAX)
        return false;
    m_subtype = type.subtype;
    m_width = static_cast<LONG>(width);
    m_height = static_cast<LONG>(height);
    m_stride = static_cast<LONG>(stride);
    // A width that would sample past the row is not a picture of this format.
    CShotHistogram probe;
    probe.Configure(m_width, m_height, m_stride, m_subtype);
    // For RGB24 with a bitmap width of 720 the stride is 2160. A target width of 724 gives 181
    // samples reaching byte 180 * 12 + 3 = 2163 and is refused, while 723 still gives 180 samples
    // and passes.
    return probe.GetRowReach() <= m_stride;
}

bool CShotDetect::ConfigureFromDIBFormat(const CDIBFormat& format)
{
    m_dv = false;
    switch (format.GetPixelFormat()) {
    case PixelFormat_24:
        m_subtype = MEDIASUBTYPE_RGB24;
        break;
    case PixelFormat_32:
        m_subtype = MEDIASUBTYPE_RGB32;
        break;
    case PixelFormat_32Alpha:
    case PixelFormat_32Opaque:
        m_subtype = MEDIASUBTYPE_ARGB32;
        break;
    default:
        return false;
    }
    const LONG width = format.GetWidth(), height = format.GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    const LONGLONG bytes = CBitmap::GetRequiredBufferSize(width, height, format.GetBitsPerPixel());
    if (bytes <= 0 || bytes / height > INT_MAX)
        return false;
    m_width = width;
    m_height = height;
    // Taken from the bitmap's own buffer size, so any padding of the rows is included.
    m_stride = static_cast<LONG>(bytes / height);
    return true;
}

void CShotDetect::SetFrameGeometry(LONG width, LONG height, LONG stride)
{
    // The values are taken unchecked, and the subtype stays as a Configure method left it.
    m_width = width;
    m_height = height;
    m_stride = stride;
}

void CShotDetect::ConfigureHistograms()
{
    for (CShotHistogram& histogram : m_histograms)
        histogram.Configure(m_width, m_height, m_stride, m_subtype);
}

bool CShotDetect::AnalyseFrame(LONGLONG position, const BYTE* picture, LONG size)
{
    if (m_dv)
        return AnalyseDVFrame(position, picture, size);
    if (!picture)
        return false;
    // Position 0, the first picture after Reset and a missing predecessor all skip the comparison
    // and start a new run below.
    if (position != 0 && !m_firstPicture && m_current != -1) {
        const int next = 1 - m_current;
        // Checked before anything is changed, so a picture that is too short is passed over and
        // the next good one is compared with the last good one.
        if (m_histograms[next].GetBytesRead() > size)
            return false;
        m_histograms[next].Compute(picture);
        // The difference is the same either way round, so it does not matter which of the two is
        // the newer.
        const double d = static_cast<double>(m_histograms[0].Difference(m_histograms[1]));
        OnFrameDifference(position, d);
        m_current = next;
        return true;
    }
    // The bins are laid out again here only, before the size check, which depends on the new
    // geometry.
    ConfigureHistograms();
    if (m_histograms[0].GetBytesRead() > size)
        return false;
    // The first picture of a run that does not start at the beginning counts as a cut.
    if (position != 0 && m_firstPicture)
        OnFrameDifference(position, 1.0);
    m_histograms[0].Compute(picture);
    m_current = 0;
    m_firstPicture = false;
    return true;
}

bool CShotDetect::AnalyseDVFrame(LONGLONG position, const BYTE* frame, LONG size)
{
    // The last byte RecordingSeconds reads is 467, so at least 468 bytes are needed.
    if (!frame || size <= kRecordingPackAt + 4)
        return false;
    if (frame[kRecordingPackAt] == kRecordingTimePack) {
        const LONG seconds = RecordingSeconds(frame);
        // Time may stand still or advance by one second between frames: after 4405, both 4405 and
        // 4406 continue the shot, while 4404 and 4407 are cuts. Timed material after untimed is a
        // cut as well, except at position 0.
        const bool continues =
            position == 0 ||
            (m_recordingTime && (seconds == m_lastRecordingTime || seconds == m_lastRecordingTime + 1));
        OnFrameDifference(position, continues ? 0.0 : 1.0);
        m_lastRecordingTime = seconds;
        m_recordingTime = true;
        // No picture was decoded for this frame, so an older histogram must not be compared with a
        // later untimed one.
        m_current = -1;
        return true;
    }
    if (position != 0 && m_recordingTime) {
        // From timed to untimed material.
        m_current = -1;
        OnFrameDifference(position, 1.0);
    }
    m_recordingTime = false;

    // The frame length alone tells the height; a length matching neither system cannot be decoded.
    LONG height;
    if (size == DVCODEC_FRAME_BYTES_625)
        height = 576;
    else if (size == DVCODEC_FRAME_BYTES_525 && OnNT())
        height = 480;
    else
        return false;
    m_dvPicture.resize(static_cast<size_t>(kDVRowBytes) * height);
    if (DVCodecDecode(frame, static_cast<DWORD>(size), m_dvPicture.data(), kDVRowBytes, kDVWidth, height, 0,
                      DVCODEC_FOURCC_BGRA, nullptr, 0) < 0)
        return false;
    // Pictures are compared only at equal size. A change between 576 and 480 rows starts the
    // histograms afresh without reporting a difference.
    if (m_current != -1 && m_height == height && m_width == kDVWidth) {
        const int next = 1 - m_current;
        m_histograms[next].Compute(m_dvPicture.data());
        OnFrameDifference(position, static_cast<double>(m_histograms[0].Difference(m_histograms[1])));
        m_current = next;
        return true;
    }
    // A decoded picture's rows are 720 four-byte pixels apart, so the samples
    // cover its whole height.
    m_width = kDVWidth;
    m_height = height;
    m_stride = kDVRowBytes;
    m_subtype = MEDIASUBTYPE_RGB32;
    ConfigureHistograms();
    m_histograms[0].Compute(m_dvPicture.data());
    m_current = 0;
    return true;
}

} // namespace QuarnAV
