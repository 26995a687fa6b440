/*
 * Walks the capabilities of a stream's IAMStreamConfig and hands each one to virtual Visit
 * overloads: first the media type, then the capability record, then the format block, and for
 * video a closing VisitedType. A visit returns 0 to go on, 1 to skip the rest of this capability,
 * and 2 or a failure to end the walk. The derived visitors store their criteria in members, run
 * the walk and read the outcome from members that the visits filled. Some set a format on the pin,
 * others collect the pixel formats or frame sizes that the device gives.
 */
#include "export/capture/DXStreamConfigVisitor.h"

#include "engine/devices/DXAllocatorProperties.h"
#include "export/options/OptionValueNames.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace QuarnAV::DX {

namespace {

constexpr DWORD Code(const char (&text)[5])
{
    // The first character goes into the lowest byte, so "YUY2" gives 0x32595559. The casts to BYTE
    // keep a negative char from spreading its sign into the higher bytes.
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// The order in which a device's formats are taken: the packed and planar
// YUV formats by code, then uncompressed RGB by bit count. The codes carry
// bit count 0 so that a search by bits never meets them.
const tagFourCCEntry kPreferred[] = {
    { Code("I420"), 0 }, { Code("YUY2"), 0 }, { Code("YTUY"), 0 }, { 0, 32 },
    { 0, 24 },           { 0, 16 },           { 0, 8 },            { DWORD(-1), DWORD(-1) },
};

bool EndsWalk(HRESULT hr)
{
    // 2 is a success code, so FAILED alone would miss a walk that stops because it is done.
    return FAILED(hr) || hr == 2;
}

// The bitmap header of a video media type, when its format block holds one.
const BITMAPINFOHEADER* BitmapHeader(const AM_MEDIA_TYPE& type)
{
    if (!type.pbFormat)
        return nullptr;
    // The block's length is checked as well as its type, so that a short block is not read past
    // its end.
    if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    return nullptr;
}

BITMAPINFOHEADER* BitmapHeader(AM_MEDIA_TYPE& type)
{
    return const_cast<BITMAPINFOHEADER*>(BitmapHeader(static_cast<const AM_MEDIA_TYPE&>(type)));
}

// 0 and the single standards the engine knows stand for themselves; any
// other value for none.
LONG KnownStandard(LONG standard)
{
    return AnalogStandardToEngine(standard, 0);
}

bool Axis(LONG min, LONG max, LONG step, LONG value)
{
    if (value < min || value > max)
        return false;
    // A step of 0 allows the minimum alone and avoids a division by zero. With minimum 160,
    // maximum 720 and step 16, 176 fits and 170 does not.
    if (step == 0)
        return value == min;
    // A driver's ranges may span the whole of a LONG.
    return (LONGLONG(value) - min) % step == 0;
}

struct MediaTypeDeleter
{
    // Frees the format block and the structure, both of which GetStreamCaps allocated for the
    // caller.
    void operator()(AM_MEDIA_TYPE* type) const { DeleteMediaType(type); }
};

} // namespace

bool CDXStreamConfigVisitor::IsFrameSizeMatch(const SIZE& min, const SIZE& max, const SIZE& granularity,
                                              const SIZE& size) const
{
    return Axis(min.cx, max.cx, granularity.cx, size.cx) && Axis(min.cy, max.cy, granularity.cy, size.cy);
}

bool CDXStreamConfigVisitor::IsFrameSizeMatch(const VIDEO_STREAM_CONFIG_CAPS& caps, const SIZE& size) const
{
    return IsFrameSizeMatch(caps.MinOutputSize, caps.MaxOutputSize,
                            SIZE { caps.OutputGranularityX, caps.OutputGranularityY }, size);
}

HRESULT CDXStreamConfigVisitor::VisitMediaTypes(IAMStreamConfig* config)
{
    if (!config)
        return E_INVALIDARG;
    int count = 0, size = 0;
    HRESULT hr = config->GetNumberOfCapabilities(&count, &size);
    if (FAILED(hr))
        return hr;
    // At least the larger capability record, whatever the pin says: the
    // visits read a whole one.
    std::vector<BYTE> caps;
    try {
        // A negative size from the pin counts as 0.
        caps.assign(std::max<size_t>({ size_t(std::max(size, 0)), sizeof(VIDEO_STREAM_CONFIG_CAPS) }), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Visits may call the pin through m_config, as CDXSetAudioFormat does, so it is set and
    // referenced for the length of the walk only.
    config->AddRef();
    m_config = config;
    hr = S_OK;
    for (int index = 0; index < count; ++index) {
        // Cleared each time, so that a record the pin fills only in part holds nothing from the
        // capability before.
        std::fill(caps.begin(), caps.end(), 0);
        AM_MEDIA_TYPE* raw = nullptr;
        hr = config->GetStreamCaps(index, &raw, caps.data());
        if (FAILED(hr))
            break;
        // Freed at the end of each pass, whichever way it is left; a visitor that keeps a pointer
        // to the type may use it only within the same pass.
        std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter> type(raw);
        if (!type)
            continue;
        // The type comes first because the record alone does not tell the pixel format: visitors
        // remember the type here and consult it in the visit of the record.
        hr = Visit(*type);
        if (EndsWalk(hr))
            break;
        if (hr == 1 || type->formattype == GUID_NULL)
            continue;
        const BYTE* format = type->pbFormat;
        const ULONG length = format ? type->cbFormat : 0;
        if (type->formattype == FORMAT_WaveFormatEx) {
            hr = Visit(*reinterpret_cast<const AUDIO_STREAM_CONFIG_CAPS*>(caps.data()));
            if (EndsWalk(hr))
                break;
            if (hr == 1)
                continue;
            // A PCM block may stop before cbSize, at 16 of the 18 bytes. The copy into a zeroed
            // structure then leaves cbSize at 0.
            if (length >= sizeof(WAVEFORMATEX) - sizeof(WORD)) {
                WAVEFORMATEX wave {};
                memcpy(&wave, format, std::min<size_t>(length, sizeof(wave)));
                hr = Visit(wave);
            }
        } else {
            hr = Visit(*reinterpret_cast<const VIDEO_STREAM_CONFIG_CAPS*>(caps.data()));
            if (EndsWalk(hr))
                break;
            if (hr == 1)
                continue;
            // A block of another type, or one too short, gets no visit of its own but still
            // reaches VisitedType.
            if (type->formattype == FORMAT_DvInfo && length >= sizeof(DVINFO))
                hr = Visit(*reinterpret_cast<const DVINFO*>(format));
            else if (type->formattype == FORMAT_MPEGVideo && length >= sizeof(MPEG1VIDEOINFO))
                hr = Visit(*reinterpret_cast<const MPEG1VIDEOINFO*>(format));
            else if (type->formattype == FORMAT_MPEG2Video && length >= sizeof(MPEG2VIDEOINFO))
                hr = Visit(*reinterpret_cast<const MPEG2VIDEOINFO*>(format));
            else if (type->formattype == FORMAT_VideoInfo && length >= sizeof(VIDEOINFOHEADER))
                hr = Visit(*reinterpret_cast<const VIDEOINFOHEADER*>(format));
            else if (type->formattype == FORMAT_VideoInfo2 && length >= sizeof(VIDEOINFOHEADER2))
                hr = Visit(*reinterpret_cast<const VIDEOINFOHEADER2*>(format));
            if (EndsWalk(hr))
                break;
            if (hr == 1)
                continue;
            // Runs after the record and the block have been seen, so a visitor can judge the two
            // together.
            hr = VisitedType();
        }
        if (EndsWalk(hr))
            break;
    }
    m_config = nullptr;
    config->Release();
    // The result of the last step, so a walk that a visit stopped on purpose returns 2 and not
    // S_OK.
    return hr;
}

// --- setting a video format -------------------------------------------------

CDXStreamConfigVisitorSetVideoFormat::~CDXStreamConfigVisitorSetVideoFormat()
{
    FreeMediaType(m_chosen);
}

HRESULT CDXStreamConfigVisitorSetVideoFormat::Set(IAMStreamConfig* config, const CFourCC& fourcc,
                                                  QuarnAnalogVideoStandardOutput standard, const SIZE& size)
{
    m_fourcc = fourcc;
    m_standard = standard;
    m_size = size;
    m_found = false;
    // FreeMediaType also clears the block's pointer and length, so freeing again later does no
    // harm.
    FreeMediaType(m_chosen);
    HRESULT hr = VisitMediaTypes(config);
    // m_found decides, not hr. It also implies that config is not null, since the walk refuses a
    // null one before any visit.
    if (m_found)
        return config->SetFormat(&m_chosen);
    return hr;
}

HRESULT CDXStreamConfigVisitorSetVideoFormat::Visit(const AM_MEDIA_TYPE& type)
{
    m_last = &type;
    return 0;
}

HRESULT CDXStreamConfigVisitorSetVideoFormat::Visit(const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    if (!IsVideoRenderStandardSupported(LONG(caps.VideoStandard), m_standard))
        return 0;
    const BITMAPINFOHEADER* header = m_last ? BitmapHeader(*m_last) : nullptr;
    if (!header)
        return E_FAIL;
    if (CFourCC(*header) != m_fourcc || !IsFrameSizeMatch(caps, m_size))
        return 0;
    // CopyMediaType overwrites the structure, so a block still held there would leak.
    FreeMediaType(m_chosen);
    HRESULT hr = CopyMediaType(&m_chosen, m_last);
    if (FAILED(hr))
        return hr;
    // Cannot be null: the copy has the same format type and block length as the type whose header
    // was found above.
    BITMAPINFOHEADER* chosen = BitmapHeader(m_chosen);
    // The device's type carries a frame size of its own; the requested one, already checked
    // against the capability's range, replaces it.
    chosen->biWidth = m_size.cx;
    chosen->biHeight = m_size.cy;
    // Bytes per row, rounded up to a multiple of 4: 350 pixels at 24 bits take 1050 bytes and are
    // stored as 1052, which at 480 rows makes 504960.
    const DWORD stride = ((DWORD(chosen->biBitCount) * DWORD(m_size.cx) + 7) / 8 + 3) & ~DWORD(3);
    chosen->biSizeImage = stride * DWORD(m_size.cy);
    m_found = true;
    // The first match wins and ends the walk.
    return 2;
}

// --- the preferred FourCC ---------------------------------------------------

HRESULT CDXStreamConfigVisitorGetPreferredFourCC::Get(IAMStreamConfig* config, LONG standard, const SIZE& size,
                                                      CFourCC& fourcc)
{
    if (!config)
        return E_INVALIDARG;
    // Used as a bit mask against each capability's standards; a mask of 0 matches none of them.
    m_mask = KnownStandard(standard);
    m_size = size;
    m_bestRank = 0x7FFFFFFF;
    m_chosen = CFourCC(DWORD(-1), 0);
    m_found = false;
    HRESULT hr = VisitMediaTypes(config);
    if (FAILED(hr))
        return hr;
    // Written even when nothing was found; it then holds the code -1.
    fourcc = m_chosen;
    return m_found ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT CDXStreamConfigVisitorGetPreferredFourCC::Visit(const AM_MEDIA_TYPE& type)
{
    m_last = &type;
    return 0;
}

HRESULT CDXStreamConfigVisitorGetPreferredFourCC::Visit(const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    // Returning 0 for a mismatch keeps the walk going: every capability is looked at, since a
    // better ranked format may come last.
    if (!(LONG(caps.VideoStandard) & m_mask) || !IsFrameSizeMatch(caps, m_size))
        return 0;
    const BITMAPINFOHEADER* header = m_last ? BitmapHeader(*m_last) : nullptr;
    if (!header)
        return 0;
    CFourCC fourcc(*header);
    if (!fourcc.IsValidFourCC(m_size))
        return 0;
    const int rank = CDXFourCCList(kPreferred).Rank(fourcc.GetFourCC(), fourcc.GetBpp());
    // A lower rank is preferred and a negative one is passed over. The strict comparison keeps the
    // earlier capability when two rank the same.
    if (rank >= 0 && rank < m_bestRank) {
        m_bestRank = rank;
        m_chosen = fourcc;
        m_found = true;
    }
    return 0;
}

bool CDXStreamConfigVisitorGetPreferredFourCC::IsFourCCAvailable(IAMStreamConfig* config, LONG standard,
                                                                 const SIZE& size, const CFourCC& fourcc)
{
    CList<CFourCC, const CFourCC&> wanted;
    CFourCC::StaticGetWantedFourCCList(size, wanted);
    std::list<CFourCC> list;
    for (POSITION pos = wanted.GetHeadPosition(); pos;)
        list.push_back(wanted.GetNext(pos));
    // Takes the formats wanted for this size as candidates and returns those the device gives, so
    // a format outside the wanted ones counts as unavailable.
    if (FAILED(CDXStreamConfigVisitorGetFourCCList::StaticGet(config, size, KnownStandard(standard), list)))
        return false;
    return std::find(list.begin(), list.end(), fourcc) != list.end();
}

// --- the list queries -------------------------------------------------------

HRESULT CDXStreamConfigVisitorGetList::Visit(const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    // Kept for VisitedType, which gets no arguments.
    m_minSize = caps.MinOutputSize;
    m_maxSize = caps.MaxOutputSize;
    m_granularity = SIZE { caps.OutputGranularityX, caps.OutputGranularityY };
    m_standards = caps.VideoStandard;
    // Both queries run these tests, but each reads only what it set criteria for: the FourCC query
    // uses m_sizeFits, the frame size query m_fourccFits.
    m_sizeFits = IsFrameSizeMatch(caps, m_size);
    m_standardFits = (m_mask & LONG(caps.VideoStandard)) != 0;
    // Reset for each capability, because the header visits below run only for the two video info
    // formats; otherwise the code of the previous capability would linger.
    m_fourccFits = false;
    m_capsFourCC = CFourCC(DWORD(-1), 0);
    return 0;
}

HRESULT CDXStreamConfigVisitorGetList::Visit(const VIDEOINFOHEADER& header)
{
    m_capsFourCC = CFourCC(header.bmiHeader);
    m_fourccFits = m_capsFourCC == m_fourcc;
    return 0;
}

HRESULT CDXStreamConfigVisitorGetList::Visit(const VIDEOINFOHEADER2& header)
{
    m_capsFourCC = CFourCC(header.bmiHeader);
    m_fourccFits = m_capsFourCC == m_fourcc;
    return 0;
}

HRESULT CDXStreamConfigVisitorGetFourCCList::Get(IAMStreamConfig* config, const SIZE& size, LONG mask,
                                                 std::list<CFourCC>& list)
{
    if (!config)
        return E_INVALIDARG;
    m_size = size;
    m_mask = mask;
    // The list works both ways: it brings the candidates in and is replaced by those the device
    // gives, even when the walk fails part way.
    m_candidates = list;
    m_result.clear();
    HRESULT hr = VisitMediaTypes(config);
    list = m_result;
    return hr;
}

HRESULT CDXStreamConfigVisitorGetFourCCList::StaticGet(IAMStreamConfig* config, const SIZE& size, LONG mask,
                                                       std::list<CFourCC>& list)
{
    CDXStreamConfigVisitorGetFourCCList visitor;
    return visitor.Get(config, size, mask, list);
}

HRESULT CDXStreamConfigVisitorGetFourCCList::VisitedType()
{
    if (!m_sizeFits || !m_standardFits)
        return 0;
    auto found = std::find(m_candidates.begin(), m_candidates.end(), m_capsFourCC);
    // Moving the entry out of the candidates keeps a format that several capabilities offer from
    // being listed twice. The result follows the device's order: candidates A, B and a device
    // giving B, B, A yield B, A.
    if (found != m_candidates.end()) {
        m_result.push_back(*found);
        m_candidates.erase(found);
    }
    return 0;
}

HRESULT CDXStreamConfigVisitorGetFrameSizeList::Get(IAMStreamConfig* config, const CFourCC& fourcc, LONG mask,
                                                    std::list<SIZE>& list)
{
    if (!config)
        return E_INVALIDARG;
    m_fourcc = fourcc;
    m_mask = mask;
    // As in the FourCC query, the caller's list holds the candidates on entry and the matches on
    // return.
    m_candidates = list;
    m_result.clear();
    HRESULT hr = VisitMediaTypes(config);
    list = m_result;
    return hr;
}

HRESULT CDXStreamConfigVisitorGetFrameSizeList::StaticGet(IAMStreamConfig* config, const CFourCC& fourcc, LONG mask,
                                                          std::list<SIZE>& list)
{
    CDXStreamConfigVisitorGetFrameSizeList visitor;
    return visitor.Get(config, fourcc, mask, list);
}

HRESULT CDXStreamConfigVisitorGetFrameSizeList::VisitedType()
{
    if (!m_fourccFits || !m_standardFits)
        return 0;
    // One capability can take several sizes: a range from 160x120 to 640x480 in steps of 160x120
    // accepts 320x240 and 640x480 but not 720x576. An accepted size leaves the candidates, so
    // later capabilities cannot add it again.
    for (auto it = m_candidates.begin(); it != m_candidates.end();) {
        if (IsFrameSizeMatch(m_minSize, m_maxSize, m_granularity, *it)) {
            m_result.push_back(*it);
            it = m_candidates.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

// --- the audio format -------------------------------------------------------

HRESULT CDXSetAudioFormat::Set(IAMStreamConfig* config, WORD channels, WORD bits, DWORD rate)
{
    m_channels = channels;
    m_bits = bits;
    m_rate = rate;
    // Gives 2, a success code, once the format has been set; callers must test with SUCCEEDED or
    // FAILED.
    return VisitMediaTypes(config);
}

HRESULT CDXSetAudioFormat::StaticSet(IAMStreamConfig* config, WORD channels, WORD bits, DWORD rate)
{
    if (!config)
        return E_INVALIDARG;
    CDXSetAudioFormat visitor;
    return visitor.Set(config, channels, bits, rate);
}

HRESULT CDXSetAudioFormat::Visit(const AM_MEDIA_TYPE& type)
{
    // The fields written below reach up to wBitsPerSample, so the block must hold at least
    // everything before cbSize. The first type visited serves as the template, and failure here
    // ends the walk.
    if (type.formattype != FORMAT_WaveFormatEx || !type.pbFormat || type.cbFormat < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return E_FAIL;
    // The visited type is const and belongs to the walk, so the changes go into a copy with its
    // own block.
    AM_MEDIA_TYPE copy {};
    HRESULT hr = CopyMediaType(&copy, &type);
    if (FAILED(hr))
        return hr;
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(copy.pbFormat);
    wave->nChannels = m_channels;
    wave->wBitsPerSample = m_bits;
    wave->nSamplesPerSec = m_rate;
    // Whole bytes per sample: 12 bits take 2. Two channels at 16 bits and 44100 Hz give a block of
    // 4 bytes and 176400 bytes per second.
    wave->nBlockAlign = WORD(m_channels * ((m_bits + 7) / 8));
    wave->nAvgBytesPerSec = DWORD(wave->nBlockAlign) * m_rate;
    hr = m_config->SetFormat(&copy);
    if (SUCCEEDED(hr)) {
        IAMBufferNegotiation* negotiation = nullptr;
        // The buffer suggestion is optional: a pin without the interface, or one that refuses it,
        // still counts as set.
        if (SUCCEEDED(m_config->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation))) &&
            negotiation) {
            WAVEFORMATEX format {};
            // Leaves cbSize at 0, since the block may end before that field.
            memcpy(&format, wave, sizeof(WAVEFORMATEX) - sizeof(WORD));
            CDXAllocatorProperties props(format, 50);
            negotiation->SuggestAllocatorProperties(&props);
            negotiation->Release();
        }
    }
    // wave points into this block, so it is freed only after the last use.
    FreeMediaType(copy);
    // Either result ends the walk, so no later capability is tried.
    return FAILED(hr) ? hr : 2;
}

} // namespace QuarnAV::DX
