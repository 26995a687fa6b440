/*
 * Builds a DirectShow graph that takes frames and sound from push sources, through optional
 * compressors, into a multiplexer and a file writer, and runs it until it completes, fails or is
 * aborted. SetOptions settles the audio format first. BuildGraph then connects one stream after
 * the other, and Export runs the result and, unless it is a direct capture, renames a working file
 * to the target. Prepare builds the same graph without running it and leaves it standing until
 * Teardown. The source callbacks may be reached by OnAbort while the graph is being released, so a
 * lock guards their pointers.
 */
#include "export/exporters/DShowExporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/formats/AudioFormatString.h"
#include "engine/module/MediaSwitches.h"
#include "export/dx/DXFilter.h"
#include "export/dx/DXFindSystemDevice.h"
#include "export/dx/DXPinFinders.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/AVPushSource.h"
#include "export/push/AudioSourceCallback.h"
#include "export/push/DVSourceCallback.h"
#include "export/push/DXSourceCallback.h"
#include "export/push/VideoSourceCallback.h"

#include <dshow.h>
#include <olectl.h>
#include <readingif.h>
#include <windows.h>
#include <mmreg.h>
#include <writingif.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace QuarnAV::DX {

namespace {

// The pixel aspect ratios of the wide DV pictures.
constexpr double kWidePal = 118.0 / 81.0;
constexpr double kWideNtsc = 40.0 / 33.0;
constexpr long kDVBitRate = 28886480;

// Drops one reference and clears the pointer, so a second call on the same pointer does nothing.
// ReleaseGraph and the failure paths rely on that.
template <class T>
void ReleaseNow(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// A failure of the system keeps its code, so that its text can be shown.
long Keep(HRESULT hr, long otherwise)
{
    // HRESULT_FROM_WIN32(ERROR_DISK_FULL), 0x80070070, has facility 7 and is returned unchanged.
    // E_FAIL, 0x80004005, has facility 0 and is replaced by the caller's general code.
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? long(hr) : otherwise;
}

// Gives an empty string for null options and for a failed Get, so callers treat "not set" and "set
// to nothing" alike.
CString StringOption(CExportOptions* options, const GUID& id)
{
    CString value;
    if (!options || FAILED(options->Get(id, value)))
        value.Empty();
    return value;
}

// A stream over bytes in memory, for a compressor's saved settings.
class CBytesStream : public IStream
{
public:
    // The stream refers to the caller's vector and does not copy it, so the vector must outlive
    // the stream.
    explicit CBytesStream(std::vector<BYTE>& bytes) : m_bytes(bytes) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_ISequentialStream && riid != IID_IStream)
            return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // The object lives on the stack of the function that uses it. The count starts at 1 and
    // reaching 0 deletes nothing, so a filter must not keep the stream after its Load or Save
    // returns.
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // A position at or past the end reads nothing. With 10 bytes, the position at 8 and 4
        // requested, 2 bytes are copied and the result is S_FALSE.
        const size_t n = m_at < m_bytes.size() ? std::min<size_t>(cb, m_bytes.size() - m_at) : 0;
        if (n)
            std::memcpy(pv, m_bytes.data() + m_at, n);
        m_at += n;
        if (pcbRead)
            *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // The vector grows to hold the write but does not shrink. If a Seek went past the end,
        // resize fills the gap with zeros: 4 bytes written at position 6 of an empty vector give
        // 10 bytes, the first 6 of them zero.
        if (m_bytes.size() < m_at + cb)
            m_bytes.resize(m_at + cb);
        if (cb)
            std::memcpy(m_bytes.data() + m_at, pv, cb);
        m_at += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        // The offset counts from the start, the current position or the end. With 10 bytes, a move
        // of -4 from the end gives 6.
        LONGLONG base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? LONGLONG(m_at) : LONGLONG(m_bytes.size());
        // A target before the start is refused and the position stays where it was. One past the
        // end is accepted, and Read and Write both cope with it.
        if (origin > STREAM_SEEK_END || base + move.QuadPart < 0)
            return STG_E_INVALIDFUNCTION;
        m_at = size_t(base + move.QuadPart);
        if (position)
            position->QuadPart = m_at;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        // Cuts or extends the bytes without moving the position, which may then lie past the end.
        m_bytes.resize(size_t(size.QuadPart));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<BYTE>& m_bytes;
    size_t m_at { 0 };
    std::atomic<ULONG> m_references { 1 };
};

// A compressor's output pin's quality interface (a reference), or null.
IAMVideoCompression* CompressionOf(IPin* pin)
{
    IAMVideoCompression* compression = nullptr;
    if (pin && FAILED(pin->QueryInterface(IID_IAMVideoCompression, reinterpret_cast<void**>(&compression))))
        compression = nullptr;
    return compression;
}

} // namespace

CDShowExporter::CDShowExporter() : CExporter(Kind::OwnThread) {}

CDShowExporter::~CDShowExporter()
{
    ReleaseGraph();
}

// The pin comes back without a reference of its own: the caller must not release it, and may use
// it only while something holds the filter. Null stands for a missing filter as well as a missing
// pin.
IPin* CDShowExporter::GetInputPin(IBaseFilter* filter, int n)
{
    IPin* pin = nullptr;
    if (!filter || FAILED(CDXFindPinFromIndex::StaticFind(filter, n, true, &pin)) || !pin)
        return nullptr;
    // The filter keeps its pins as long as it lives.
    pin->Release();
    return pin;
}

// Same rule as GetInputPin: a borrowed pointer. A caller that hands the pin on as an owned
// reference adds one first, as GetMultiplexerOutput does.
IPin* CDShowExporter::GetOutputPin(IBaseFilter* filter, int n)
{
    IPin* pin = nullptr;
    if (!filter || FAILED(CDXFindPinFromIndex::StaticFind(filter, n, false, &pin)) || !pin)
        return nullptr;
    pin->Release();
    return pin;
}

// Settles the audio format before any graph exists. The named compressor is looked up, its formats
// are listed, the one closest to the request is chosen, and that choice is written back to the
// stream format and the options. The result is false if the compressor is not found, but true if
// it is found and offers no usable format, in which case the requested values stay as they were.
bool CDShowExporter::SetOptions(CExportOptions* options)
{
    if (!CExporter::SetOptions(options))
        return false;
    const CString audioCompressor = StringOption(options, GO_AudioCompressor);
    if (audioCompressor.IsEmpty()) {
        // Without a compressor, the formats of an earlier one must go, from the member as well as
        // from the options, or a later request would still be read from the old text.
        m_audioFormats.clear();
        CStringList none;
        options->SetList(GO_AudioCompressionFormat, none);
        if (!StringOption(options, GO_AudioCompressionFormat).IsEmpty())
            options->Set(GO_AudioCompressionFormat, CString());
        return true;
    }
    // A compressor the system does not have cannot start an export.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CDXFilter found;
    const HRESULT hr = CDXFindSystemDevice::StaticFind(CLSID_AudioCompressorCategory, audioCompressor, found);
    if (SUCCEEDED(hr) && found) {
        EnumAudioCompressorFormats(found);
        LONG bitRate = 0, rate = 0, bits = 0, channels = 0;
        RequestedAudioFormat(options, bitRate, rate, bits, channels);
        if (ChooseAudioFormat(bitRate, rate, bits, channels)) {
            const auto& wave = *reinterpret_cast<const WAVEFORMATEX*>(m_chosenAudioFormat->pbFormat);
            // A compressed format may state 0 bits per sample. The source still has to deliver
            // plain samples, so anything other than 8 becomes 16 here, while the bit depth option
            // below keeps the format's own number.
            const LONG chosenBits = wave.wBitsPerSample == 8 ? 8 : 16;
            m_audioFormat.GetPCMFormat() = CPCMFormat(LONG(wave.nSamplesPerSec), chosenBits, wave.nChannels);
            options->Set(GO_AudioSamplingRate, long(wave.nSamplesPerSec));
            options->Set(GO_AudioBitdepth, long(wave.wBitsPerSample));
            options->Set(GO_AudioChannels, long(wave.nChannels));
            // The wave format counts bytes per second and the options count bits: 16000 bytes
            // become 128000.
            options->Set(GO_AudioAverageBitrate, long(wave.nAvgBytesPerSec * 8));
            options->Set(GO_AudioCompressionFormat,
                         PackAudioFormatString(LONG(wave.nAvgBytesPerSec * 8), LONG(wave.nSamplesPerSec),
                                               wave.wBitsPerSample, wave.nChannels));
        }
    }
    // Balances a successful start alone. S_FALSE, for a thread already initialised, counts as
    // success and needs its CoUninitialize too; a thread in another apartment mode returns a
    // failure and must not be uninitialised here.
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return SUCCEEDED(hr) && found;
}

// Asks the compressor's output pin for its capabilities and keeps the usable wave formats twice:
// as media types for ChooseAudioFormat and as texts in the option list. Both are filled in the
// same step, so their order agrees. A compressor without an output pin or without IAMStreamConfig
// leaves both empty.
void CDShowExporter::EnumAudioCompressorFormats(IBaseFilter* compressor)
{
    m_audioFormats.clear();
    CStringList texts;
    IAMStreamConfig* config = nullptr;
    IPin* out = GetOutputPin(compressor, 0);
    if (out && SUCCEEDED(out->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)))) {
        int count = 0, size = 0;
        const bool listed = SUCCEEDED(config->GetNumberOfCapabilities(&count, &size));
        // Another record size is no audio compressor's: the list stays as it was.
        if (!listed || size != int(sizeof(AUDIO_STREAM_CONFIG_CAPS))) {
            config->Release();
            return;
        }
        for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE* type = nullptr;
            AUDIO_STREAM_CONFIG_CAPS caps {};
            if (config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps)) != S_OK || !type)
                continue;
            // The size test matters beyond this loop: ChooseAudioFormat and SetOptions later cast
            // pbFormat to WAVEFORMATEX without testing again.
            const bool wave = type->formattype == FORMAT_WaveFormatEx && type->pbFormat
                && type->cbFormat >= sizeof(WAVEFORMATEX);
            // Tag 0x55 is MP3; such formats are left out of both lists while MP3 encoding is
            // switched off.
            const bool mp3 = wave && reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat)->wFormatTag == 0x55;
            if (wave && (!mp3 || IsMP3EncodeEnabled())) {
                const auto& w = *reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
                m_audioFormats.emplace_back(*type);
                texts.AddTail(PackAudioFormatString(LONG(w.nAvgBytesPerSec * 8), LONG(w.nSamplesPerSec),
                                                    w.wBitsPerSample, w.nChannels));
            }
            // GetStreamCaps allocates the type for its caller, so it is freed for rejected formats
            // too.
            DeleteMediaType(type);
        }
        config->Release();
    }
    GetOptions()->SetList(GO_AudioCompressionFormat, texts);
}

// Collects the request in rising priority: the stream's PCM format, with defaults for values that
// are not positive, then the average bit rate option, then the packed text. SetOptions writes its
// choice into these same places, so the call made while the graph is built starts from what was
// chosen there.
void CDShowExporter::RequestedAudioFormat(CExportOptions* options, LONG& bitRate, LONG& rate, LONG& bits,
                                          LONG& channels)
{
    const CPCMFormat& pcm = m_audioFormat.GetPCMFormat();
    rate = pcm.GetSampleRate() > 0 ? pcm.GetSampleRate() : 44100;
    bits = pcm.GetBitsPerSample() > 0 ? pcm.GetBitsPerSample() : 16;
    channels = pcm.GetChannelCount() > 0 ? pcm.GetChannelCount() : 2;
    // The uncompressed rate is the starting value: 16 bits, 2 channels and 44100 Hz give 1411200
    // bits per second.
    long average = bits * channels * rate;
    if (options)
        options->Get(GO_AudioAverageBitrate, average);
    bitRate = average;
    const CString packed = StringOption(options, GO_AudioCompressionFormat);
    if (!packed.IsEmpty()) {
        // A value the text leaves out (0) keeps what the stream asks for.
        LONG a = 0, b = 0, c = 0, d = 0;
        UnpackAudioFormatString(packed, a, b, c, d);
        if (a > 0)
            bitRate = a;
        if (b > 0)
            rate = b;
        if (c > 0)
            bits = c;
        if (d > 0)
            channels = d;
    }
}

// Narrows the candidates field by field, so an earlier field outweighs a later one: channels,
// sample rate, bits, bit rate. Say 2 channels, 44100 Hz, 16 bits and 128000 bit/s are wanted from
// (64000, 44100, 0 bits, 1 channel), (128000, 48000, 0, 2), (192000, 44100, 0, 2) and (128000,
// 44100, 0, 2). Channels drop the first, the sample rate drops the second, bits match none and
// change nothing, and the bit rate picks the last, index 3.
int CDShowExporter::ChooseAudioFormat(const std::vector<AudioFormatValues>& formats, LONG bitRate,
                                      LONG samplesPerSecond, LONG bits, LONG channels)
{
    std::vector<size_t> left(formats.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = i;
    // A field that no candidate matches is ignored, so this step cannot empty the list.
    auto keepExact = [&](LONG AudioFormatValues::*field, LONG want) {
        std::vector<size_t> exact;
        for (size_t i : left)
            if (formats[i].*field == want)
                exact.push_back(i);
        if (!exact.empty())
            left = exact;
    };
    // Finds the nearest positive value, then keeps every candidate that has it, so that later
    // fields can still decide between them. On equal distance the earlier one wins: for 100000, a
    // 96000 listed before 104000 is taken. If no candidate has a positive value, the list stays as
    // it is.
    auto keepNearest = [&](LONG AudioFormatValues::*field, LONG want) {
        LONG best = 0;
        bool found = false;
        for (size_t i : left)
            if (formats[i].*field > 0
                && (!found || std::labs(formats[i].*field - want) < std::labs(best - want))) {
                best = formats[i].*field;
                found = true;
            }
        if (!found)
            return;
        std::vector<size_t> nearest;
        for (size_t i : left)
            if (formats[i].*field == best)
                nearest.push_back(i);
        left = nearest;
    };
    keepExact(&AudioFormatValues::channels, channels);
    keepNearest(&AudioFormatValues::samplesPerSecond, samplesPerSecond);
    // Other depths, such as 0 or 24, do not narrow the choice.
    if (bits == 8 || bits == 16)
        keepExact(&AudioFormatValues::bits, bits);
    keepNearest(&AudioFormatValues::bitRate, bitRate);
    // Neither step removes the last candidate, so -1 means that the list was empty from the start.
    return left.empty() ? -1 : int(left.front());
}

// Turns the stored media types into plain values for the other overload. The values are pushed in
// the order of m_audioFormats, so the index that comes back is valid for both. With no formats it
// returns false and leaves the earlier choice alone.
bool CDShowExporter::ChooseAudioFormat(LONG bitRate, LONG rate, LONG bits, LONG channels)
{
    std::vector<AudioFormatValues> values;
    for (const CDXMediaType& type : m_audioFormats) {
        const auto& w = *reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
        values.push_back({ LONG(w.nAvgBytesPerSec * 8), LONG(w.nSamplesPerSec), w.wBitsPerSample, w.nChannels });
    }
    const int chosen = ChooseAudioFormat(values, bitRate, rate, bits, channels);
    if (chosen < 0)
        return false;
    m_chosenAudioFormat = m_audioFormats[size_t(chosen)];
    return true;
}

// Repeats the choice for the request as it stands now and sets it on the compressor's output pin.
// A direct capture skips this, and with no listed formats the compressor keeps its own default;
// both count as success.
HRESULT CDShowExporter::SetAudioCompressorFormat(CExportOptions* options, IPin* output)
{
    if (m_direct)
        return S_OK;
    LONG bitRate = 0, rate = 0, bits = 0, channels = 0;
    RequestedAudioFormat(options, bitRate, rate, bits, channels);
    if (!ChooseAudioFormat(bitRate, rate, bits, channels))
        return S_OK;
    IAMStreamConfig* config = nullptr;
    if (FAILED(output->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))))
        return E_NOINTERFACE;
    const HRESULT hr = config->SetFormat(m_chosenAudioFormat);
    config->Release();
    return hr;
}

// Leaves a built graph behind for the questions about the compressors. COM stays started on this
// thread until Teardown, which therefore has to run on the same thread. A failed build is torn
// down at once.
bool CDShowExporter::Prepare()
{
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_comStarted = SUCCEEDED(com);
    if (BuildGraph(GetOptions()) != S_OK) {
        Teardown();
        return false;
    }
    return true;
}

bool CDShowExporter::Teardown()
{
    // The interfaces must be released before COM is closed on the thread.
    ReleaseGraph();
    if (m_comStarted)
        ::CoUninitialize();
    m_comStarted = false;
    return true;
}

// Can be called at any time and repeatedly, since each pointer is cleared as it is released.
// BuildGraph starts with it, and the destructor ends with it.
void CDShowExporter::ReleaseGraph()
{
    CAVPushSourceCallback* callbacks[2] = {};
    {
        // The pointers are taken out under the lock and released outside it. OnAbort then finds
        // either a callback that is still held or null.
        std::lock_guard lock(m_callbackLock);
        callbacks[0] = m_videoCallback;
        callbacks[1] = m_audioCallback;
        m_videoCallback = m_audioCallback = nullptr;
    }
    // Sources let go of their callbacks before the callbacks are released, and each callback loses
    // its pointer to this exporter, which may be gone before the last reference to the callback
    // is.
    if (m_videoSource)
        m_videoSource->SetCallback(nullptr);
    if (m_audioSource)
        m_audioSource->SetCallback(nullptr);
    for (CAVPushSourceCallback* callback : callbacks)
        if (callback) {
            callback->SetExporter(nullptr);
            callback->NonDelegatingRelease();
        }
    ReleaseNow(m_videoSource);
    ReleaseNow(m_audioSource);
    ReleaseNow(m_audioCompressor);
    ReleaseNow(m_videoCompressor);
    ReleaseNow(m_events);
    ReleaseNow(m_control);
    // Releasing the graph releases its filters; the file closes with the writer.
    ReleaseNow(m_graph);
}

void CDShowExporter::OnAbort()
{
    // The lock is held during both Abort calls, so that ReleaseGraph cannot take a callback away
    // in the middle of one.
    std::lock_guard lock(m_callbackLock);
    if (m_videoCallback)
        m_videoCallback->Abort();
    if (m_audioCallback)
        m_audioCallback->Abort();
}

// Sets the exporter up for a capture, whose samples come with finished media types. In direct mode
// AddSource uses these types and buffers, the audio compressor's format is left alone and Export
// writes straight to the target.
void CDShowExporter::SetupDirect(CExportOptions* options, CDXWarehouse* video, const AM_MEDIA_TYPE* videoType,
                                 long videoBuffer, CDXWarehouse* audio, const AM_MEDIA_TYPE* audioType, long audioBuffer)
{
    m_direct = true;
    // The base class is called by name, past this class's own SetOptions, so no compressor is
    // looked up and no format is written back to the options.
    CExporter::SetOptions(options);
    m_videoDirect = video;
    m_audioDirect = audio;
    // Old types are freed first: a null argument then leaves no type behind, and AddSource fails
    // for that stream instead of using the format of an earlier set-up.
    m_videoType.Free();
    m_audioType.Free();
    if (videoType)
        m_videoType = *videoType;
    if (audioType)
        m_audioType = *audioType;
    m_videoBuffer = videoBuffer;
    m_audioBuffer = audioBuffer;
}

void CDShowExporter::HoldCompressors(IBaseFilter* video, IBaseFilter* audio)
{
    // New references are taken before the old ones are dropped, so passing the compressor already
    // held does not destroy it. A null argument simply drops the old one.
    if (video)
        video->AddRef();
    if (audio)
        audio->AddRef();
    ReleaseNow(m_videoCompressor);
    ReleaseNow(m_audioCompressor);
    m_videoCompressor = video;
    m_audioCompressor = audio;
}

HRESULT CDShowExporter::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    return m_graph && filter ? m_graph->AddFilter(filter, name) : E_POINTER;
}

// On success the caller owns one reference besides the graph's and must release it. On failure the
// pointer is null again, also when the filter was created but could not be added.
HRESULT CDShowExporter::AddSystemFilter(const GUID& clsid, LPCWSTR name, IBaseFilter** filter)
{
    *filter = nullptr;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(filter));
    if (SUCCEEDED(hr))
        hr = AddFilter(*filter, name);
    if (FAILED(hr))
        ReleaseNow(*filter);
    return hr;
}

// The working name exists just while Export runs with one. A capture, or a graph built by Prepare,
// uses the target name.
CString CDShowExporter::OutputName(CExportOptions* options) const
{
    return m_workingName.IsEmpty() ? StringOption(options, GO_FileName) : m_workingName;
}

// Creates the push source, adds it to the graph and gives it the callback that fits the stream:
// direct samples, DV frames, plain frames or sound. The pin returned is borrowed from the filter,
// which the graph keeps alive.
long CDShowExporter::AddSource(bool video, IPin** out)
{
    *out = nullptr;
    HRESULT hr = S_OK;
    auto* push = new CAVPushSource(nullptr, &hr);
    // This reference keeps the object alive during the two queries. After the release below,
    // filter and source hold it, or it goes away if they failed.
    push->NonDelegatingAddRef();
    IBaseFilter* filter = nullptr;
    IAVPushSource* source = nullptr;
    if (SUCCEEDED(hr))
        hr = push->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    if (SUCCEEDED(hr))
        hr = push->NonDelegatingQueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(&source));
    push->NonDelegatingRelease();
    if (SUCCEEDED(hr))
        hr = AddFilter(filter, video ? L"Video Source" : L"Audio Source");
    if (FAILED(hr)) {
        ReleaseNow(filter);
        ReleaseNow(source);
        return kBuildFailed;
    }
    (video ? m_videoSource : m_audioSource) = source;

    CAVPushSourceCallback* callback = nullptr;
    if (video && m_direct) {
        auto* dx = new CDXSourceCallback(m_videoDirect.Get());
        dx->SetExporter(this);
        callback = dx;
        hr = m_videoType ? dx->SetupDirectShow(source, m_videoType, m_videoBuffer) : E_FAIL;
    } else if (!video && m_direct) {
        auto* dx = new CDXSourceCallback(m_audioDirect.Get());
        dx->SetExporter(this);
        callback = dx;
        hr = m_audioType ? dx->SetupDirectShow(source, m_audioType, m_audioBuffer) : E_FAIL;
    } else if (video && StringOption(GetOptions(), GO_VideoCompressor) == L"DV Video Encoder") {
        // Set before the graph goes on: the callback delivers finished DV frames, and
        // AddVideoCompressor sees this flag and adds no encoder.
        m_dv = true;
        // 25 frames per second mean PAL, any other rate NTSC. The picture is wide if its pixel
        // aspect ratio lies within 0.0001 of that system's wide value: at 25 frames, 1.4568
        // matches 118/81 (about 1.45679), while 1.0667 does not.
        const bool pal = std::fabs(m_videoFormat.GetFrameRate() - 25.0) <= 1e-6;
        const bool wide = std::fabs(m_videoFormat.GetDIBFormat().GetPixelAspectRatio() - (pal ? kWidePal : kWideNtsc))
            <= 1e-4;
        auto* dv = new CDVSourceCallback(GetVideoWarehouse(), this);
        dv->SetPreviewWarehouse(GetPreviewWarehouse());
        callback = dv;
        hr = dv->SetupDV(source, pal, wide);
    } else if (video) {
        auto* frames = new CVideoSourceCallback;
        frames->SetWarehouse(GetVideoWarehouse());
        frames->SetPreviewWarehouse(GetPreviewWarehouse());
        frames->SetExporter(this);
        frames->SetFailOnUnfit(true);
        callback = frames;
        hr = frames->SetFormat(source, m_videoFormat);
    } else {
        auto* sound = new CAudioSourceCallback(GetAudioWarehouse(), this);
        callback = sound;
        hr = sound->SetupAudio(source, m_audioFormat);
    }
    // The callback is stored even if its set-up failed; hr is tested further down. That way
    // ReleaseGraph finds the callback and releases it on the failure path as well.
    callback->NonDelegatingAddRef();
    {
        std::lock_guard lock(m_callbackLock);
        (video ? m_videoCallback : m_audioCallback) = callback;
    }
    // Stopped before the callback was there: it must not wait either.
    const HANDLE abort = GetAbortEvent();
    if (abort && ::WaitForSingleObject(abort, 0) == WAIT_OBJECT_0)
        callback->Abort();
    IPin* pin = GetOutputPin(filter, 0);
    // The graph has its own reference to the filter, so the pin stays valid after this.
    filter->Release();
    if (FAILED(hr) || !pin)
        return kBuildFailed;
    *out = pin;
    return S_OK;
}

// Builds the whole graph afresh; COM must already be started on the thread. On failure the
// half-built graph is left in the members, and the callers clear it: Prepare through Teardown,
// Export through ReleaseGraph.
long CDShowExporter::BuildGraph(CExportOptions* options)
{
    ReleaseGraph();
    m_dv = false;
    HRESULT hr = ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&m_graph));
    if (FAILED(hr))
        return kBuildFailed;
    m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events));
    IMediaFilter* timing = nullptr;
    if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing)))) {
        // The file takes samples as fast as they come.
        timing->SetSyncSource(nullptr);
        timing->Release();
    }
    if (!m_control || !m_events || !options)
        return kBuildFailed;

    IBaseFilter* mux = nullptr;
    long result = S_OK;
    // One stream: its source, its compressor, the multiplexer's input.
    auto stream = [&](bool video, int input) -> long {
        IPin* source = nullptr;
        long r = AddSource(video, &source);
        if (r != S_OK)
            return r;
        IPin* compressed = nullptr;
        r = video ? AddVideoCompressor(options, source, &compressed) : AddAudioCompressor(options, source, &compressed);
        if (r != S_OK)
            return kBuildFailed;
        // The multiplexer is made once, by the first stream, after that stream's source and
        // compressor are in place. The second stream finds it and uses its next input.
        if (!mux && AddMultiplexer(options, &mux) != S_OK)
            return kBuildFailed;
        // Video takes input 0 and audio input 1; audio alone takes input 0. ConnectDirect joins
        // exactly these two pins, without filters that the graph might otherwise add by itself.
        IPin* in = GetInputPin(mux, input);
        IPin* from = compressed ? compressed : source;
        r = in && SUCCEEDED(m_graph->ConnectDirect(from, in, nullptr)) ? S_OK : kBuildFailed;
        ReleaseNow(compressed);
        return r;
    };
    if (HasVideo())
        result = stream(true, 0);
    if (result == S_OK && HasAudio())
        result = stream(false, HasVideo() ? 1 : 0);
    IPin* muxOut = nullptr;
    // With neither video nor audio no multiplexer was made, and the build fails here.
    if (result == S_OK && (!mux || GetMultiplexerOutput(options, mux, &muxOut) != S_OK || !muxOut))
        result = kBuildFailed;

    IBaseFilter* writer = nullptr;
    if (result == S_OK) {
        IFileSinkFilter2* sink = nullptr;
        hr = AddSystemFilter(CLSID_FileWriter, L"File Writer", &writer);
        if (SUCCEEDED(hr))
            hr = writer->QueryInterface(IID_IFileSinkFilter2, reinterpret_cast<void**>(&sink));
        if (SUCCEEDED(hr))
            hr = sink->SetMode(AM_FILE_OVERWRITE);
        if (SUCCEEDED(hr)) {
            IEnumMediaTypes* types = nullptr;
            AM_MEDIA_TYPE* first = nullptr;
            // The writer is told the first type that the multiplexer offers, or null if it offers
            // none.
            if (SUCCEEDED(muxOut->EnumMediaTypes(&types)) && types) {
                if (types->Next(1, &first, nullptr) != S_OK)
                    first = nullptr;
                types->Release();
            }
            hr = sink->SetFileName(OutputName(options), first);
            if (first)
                DeleteMediaType(first);
        }
        ReleaseNow(sink);
        // A Win32 failure, such as a path that does not exist, passes through with its own code;
        // others become kBuildFailed.
        if (FAILED(hr))
            result = Keep(hr, kBuildFailed);
    }
    if (result == S_OK) {
        IPin* in = GetInputPin(writer, 0);
        hr = in ? m_graph->ConnectDirect(muxOut, in, nullptr) : E_FAIL;
        result = FAILED(hr) ? Keep(hr, kBuildFailed) : S_OK;
    }
    // These are the local references only; the filters stay in the graph.
    ReleaseNow(writer);
    ReleaseNow(muxOut);
    ReleaseNow(mux);
    return result;
}

// BuildGraph releases the pin it gets, so the borrowed pin is given a reference here. An override
// has to return an owned pin too.
long CDShowExporter::GetMultiplexerOutput(CExportOptions*, IBaseFilter* mux, IPin** out)
{
    *out = GetOutputPin(mux, 0);
    if (!*out)
        return E_FAIL;
    (*out)->AddRef();
    return S_OK;
}

// Puts a converter between the two filters, or leaves everything as it was. After a failure
// upstream is unconnected again, so the caller can try the next converter on the same pin.
HRESULT CDShowExporter::InsertFilterBetween(const GUID& clsid, IPin* upstream, IBaseFilter* downstream)
{
    IBaseFilter* converter = nullptr;
    HRESULT hr = AddSystemFilter(clsid, L"Avi Decompressor", &converter);
    if (FAILED(hr))
        return hr;
    IPin* in = GetInputPin(converter, 0);
    IPin* out = GetOutputPin(converter, 0);
    IPin* next = GetInputPin(downstream, 0);
    hr = in && out && next ? m_graph->ConnectDirect(upstream, in, nullptr) : E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = m_graph->ConnectDirect(out, next, nullptr);
        // ConnectDirect needs free pins. The first link is undone at both ends before the
        // converter is removed.
        if (FAILED(hr))
            m_graph->Disconnect(upstream), m_graph->Disconnect(in);
    }
    if (FAILED(hr))
        m_graph->RemoveFilter(converter);
    converter->Release();
    return hr;
}

// Leaves *out null and succeeds if no compressor is needed; BuildGraph then connects the source
// itself. Otherwise it finds the compressor, connects it, sets it up and returns an owned output
// pin.
long CDShowExporter::AddVideoCompressor(CExportOptions* options, IPin* upstream, IPin** out)
{
    *out = nullptr;
    const CString name = StringOption(options, GO_VideoCompressor);
    if (m_dv || name.IsEmpty())
        return S_OK;
    IBaseFilter* compressor = nullptr;
    HRESULT hr = E_FAIL;
    // Reached in direct mode alone: in the other case AddSource has already set m_dv for this
    // name, and the test above has returned.
    if (name == L"DV Video Encoder")
        hr = AddSystemFilter(CLSID_DVVideoEnc, name, &compressor);
    else if (name == L"MJPEG Compressor")
        hr = AddSystemFilter(CLSID_MJPGEnc, name, &compressor);
    else {
        CDXFilter found;
        hr = CDXFindSystemDevice::StaticFind(CLSID_VideoCompressorCategory, name, found);
        if (SUCCEEDED(hr) && found) {
            compressor = found.Detach();
            hr = AddFilter(compressor, name);
            if (FAILED(hr))
                ReleaseNow(compressor);
        } else {
            hr = E_FAIL;
        }
    }
    if (FAILED(hr) || !compressor)
        return kBuildFailed;
    IPin* in = GetInputPin(compressor, 0);
    // Three attempts in order: the source's type as it is, then through the colour converter, then
    // through the AVI decompressor. The first one that connects is kept, and without an input pin
    // none of the converters is tried.
    hr = in ? m_graph->ConnectDirect(upstream, in, nullptr) : E_FAIL;
    if (FAILED(hr) && in)
        hr = InsertFilterBetween(CLSID_Colour, upstream, compressor);
    if (FAILED(hr) && in)
        hr = InsertFilterBetween(CLSID_AVIDec, upstream, compressor);
    IPin* pin = GetOutputPin(compressor, 0);
    if (FAILED(hr) || !pin) {
        compressor->Release();
        return kBuildFailed;
    }
    if (name == L"DV Video Encoder")
        m_dv = true;
    // A DV encoder is told the television system of the option set.
    IDVEnc* dv = nullptr;
    if (SUCCEEDED(compressor->QueryInterface(IID_IDVEnc, reinterpret_cast<void**>(&dv))) && dv) {
        int videoFormat = 0, dvFormat = DVENCODERFORMAT_DVSD, resolution = 0;
        // The current settings are read first, so that the encoder's DV format is put back as it
        // was. If the call fails, DVSD is used.
        dv->get_IFormatResolution(&videoFormat, &dvFormat, &resolution, FALSE, nullptr);
        // Standard 2 selects NTSC and any other value PAL; a missing option counts as 2.
        long standard = 2;
        if (!options || FAILED(options->Get(GO_VideoStandard, standard)))
            standard = 2;
        dv->put_IFormatResolution(standard == 2 ? DVENCODERVIDEOFORMAT_NTSC : DVENCODERVIDEOFORMAT_PAL, dvFormat,
                                  DVENCODERRESOLUTION_720x480, FALSE, nullptr);
        dv->Release();
        m_dv = true;
    }
    if (IAMVideoCompression* compression = CompressionOf(pin)) {
        double quality = 0.75;
        if (!options || FAILED(options->Get(GO_VideoQuality, quality)))
            quality = 0.75;
        // A negative quality leaves the compressor at its own setting.
        if (quality >= 0)
            compression->put_Quality(quality);
        compression->Release();
    }
    // What the user set in the compressor's pages comes back over the quality.
    IPersistStream* persist = nullptr;
    if (!m_savedSettings.empty()
        && SUCCEEDED(compressor->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) {
        CBytesStream stream(m_savedSettings);
        persist->Load(&stream);
        persist->Release();
    }
    // The local reference passes to the member without another AddRef. The slot is empty at this
    // point, because BuildGraph began with ReleaseGraph.
    m_videoCompressor = compressor;
    pin->AddRef();
    *out = pin;
    return S_OK;
}

// Same contract as AddVideoCompressor: *out stays null if no compressor is named, otherwise it is
// an owned pin. The compressor must be in the graph before it can be connected, which fixes the
// order of the tests below.
long CDShowExporter::AddAudioCompressor(CExportOptions* options, IPin* upstream, IPin** out)
{
    *out = nullptr;
    const CString name = StringOption(options, GO_AudioCompressor);
    if (name.IsEmpty())
        return S_OK;
    CDXFilter found;
    if (FAILED(CDXFindSystemDevice::StaticFind(CLSID_AudioCompressorCategory, name, found)) || !found)
        return kBuildFailed;
    IBaseFilter* compressor = found.Detach();
    IPin* in = GetInputPin(compressor, 0);
    IPin* pin = GetOutputPin(compressor, 0);
    // The chosen format is set before the compressor is connected downstream.
    if (FAILED(AddFilter(compressor, name)) || !in || !pin || FAILED(m_graph->ConnectDirect(upstream, in, nullptr))
        || FAILED(SetAudioCompressorFormat(options, pin))) {
        compressor->Release();
        return kBuildFailed;
    }
    // The member takes over the local reference, and ReleaseGraph drops it.
    m_audioCompressor = compressor;
    pin->AddRef();
    *out = pin;
    return S_OK;
}

// Answers for the compressor held now, from a built graph or from HoldCompressors. Without one, or
// without the quality interface, the answer is false.
bool CDShowExporter::SupportsVideoCompressionQuality()
{
    IAMVideoCompression* compression = m_videoCompressor ? CompressionOf(GetOutputPin(m_videoCompressor, 0)) : nullptr;
    if (!compression)
        return false;
    long capabilities = 0;
    const bool can = SUCCEEDED(compression->GetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    &capabilities))
        && (capabilities & CompressionCaps_CanQuality);
    compression->Release();
    return can;
}

void CDShowExporter::ShowCodecProperties(HWND parent, bool video)
{
    IBaseFilter* filter = video ? m_videoCompressor : m_audioCompressor;
    ISpecifyPropertyPages* specify = nullptr;
    if (!filter
        || FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        return;
    CAUUID pages {};
    if (SUCCEEDED(specify->GetPages(&pages))) {
        IUnknown* object = filter;
        ::OleCreatePropertyFrame(parent, 0, 0, L"Properties", 1, &object, pages.cElems, pages.pElems,
                                 ::GetUserDefaultLCID(), 0, nullptr);
        ::CoTaskMemFree(pages.pElems);
    }
    specify->Release();
    // The filter goes away with its graph, but the bytes stay in m_savedSettings, and
    // AddVideoCompressor loads them into the compressor it creates next. If Save fails they are
    // emptied, and nothing is loaded then.
    IPersistStream* persist = nullptr;
    if (FAILED(filter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))))
        return;
    std::vector<BYTE> saved;
    CBytesStream stream(saved);
    m_savedSettings = SUCCEEDED(persist->Save(&stream, TRUE)) ? saved : std::vector<BYTE>();
    persist->Release();
}

bool CDShowExporter::CanShowCodecProperties(HWND, bool video)
{
    IBaseFilter* filter = video ? m_videoCompressor : m_audioCompressor;
    ISpecifyPropertyPages* specify = nullptr;
    if (!filter
        || FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        return false;
    // Zeroed first, so that a failed GetPages leaves a null pointer, which CoTaskMemFree accepts.
    CAUUID pages {};
    const bool any = SUCCEEDED(specify->GetPages(&pages)) && pages.cElems > 0;
    ::CoTaskMemFree(pages.pElems);
    specify->Release();
    return any;
}

// Bits per second: a fixed figure for DV, -1 for "unknown" while any compressor is held, and
// otherwise the sum of the raw streams. Frames of 230400 bytes at 25 per second give 46080000, and
// 16-bit stereo at 44100 Hz adds 1411200, together 47491200.
long CDShowExporter::GetBitRate()
{
    if (m_dv)
        return kDVBitRate;
    if (m_videoCompressor || m_audioCompressor)
        return -1;
    double bits = 0;
    if (HasVideo()) {
        const CDIBFormat& dib = m_videoFormat.GetDIBFormat();
        // The height of a DIB is negative for a top-down picture, so its absolute value is used.
        const double frame = double(CBitmap::GetRequiredBufferSize(dib.GetWidth(), std::abs(dib.GetHeight()),
                                                                   dib.GetBitsPerPixel()));
        bits += std::floor(frame * m_videoFormat.GetFrameRate() * 8 + 0.5);
    }
    if (HasAudio())
        bits += double(m_audioFormat.GetPCMFormat().GetBitsPerSample()) * m_audioFormat.GetPCMFormat().GetChannelCount()
            * m_audioFormat.GetPCMFormat().GetSampleRate();
    return long(bits);
}

long CDShowExporter::RunNextPass()
{
    // The encoder has seen the whole production once and writes on the next
    // pass: the observer starts the production again from its start, and the
    // graph runs again to take it.
    if (!ReportPassAndWaitForRestart())
        return E_FAIL;
    // S_OK sends the loop in Export back to its wait, where the abort event is tested ahead of the
    // graph's.
    if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
        return S_OK;
    // The callbacks are rewound while the graph is stopped, so no source is asking for samples at
    // that moment.
    m_control->Stop();
    {
        std::lock_guard lock(m_callbackLock);
        for (CAVPushSourceCallback* callback : { m_videoCallback, m_audioCallback })
            if (callback)
                callback->Rewind();
    }
    const HRESULT hr = m_control->Run();
    return FAILED(hr) ? Keep(hr, kRunFailed) : S_OK;
}

// Does one whole export on the calling thread: build, run, wait, stop, release, rename. Whatever
// fails on the way, the code below the loop still runs, so that sources are woken, the graph is
// released and the working file is removed.
long CDShowExporter::Export()
{
    CExportOptions* options = GetOptions();
    const CString target = StringOption(options, GO_FileName);
    if (target.IsEmpty())
        return kBuildFailed;
    // The working file sits beside the target, so that the rename cannot
    // cross file systems. A capture writes its file directly.
    m_workingName.Empty();
    // For "clip.avi", process 4660 and tick count 255 the name is "clip.avi.4811.partial", as 4660
    // XOR 255 is 4811.
    if (!m_direct)
        m_workingName.Format(L"%s.%lu.partial", static_cast<LPCWSTR>(target),
                             ::GetCurrentProcessId() ^ ::GetTickCount());
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);

    long result = BuildGraph(options);
    if (result != S_OK && HRESULT_FACILITY(result) != FACILITY_WIN32)
        result = kBuildFailed;
    if (result == S_OK) {
        OAEVENT handle = 0;
        HRESULT hr = m_events->GetEventHandle(&handle);
        if (SUCCEEDED(hr))
            hr = m_control->Run();
        if (FAILED(hr))
            result = Keep(hr, kRunFailed);
        // The abort event comes first because WaitForMultipleObjects reports the lowest signalled
        // index: if both are set, the abort wins. The second handle belongs to the graph and is
        // not closed here.
        const HANDLE wait[] = { GetAbortEvent(), reinterpret_cast<HANDLE>(handle) };
        // The value 1 stands for "still running"; S_OK or a failure code in done ends the loop
        // through result.
        for (long done = 1; result == S_OK && done == 1;) {
            // The exporter's thread has no windows: only the graph and the
            // abort wake it.
            const DWORD woke = ::WaitForMultipleObjects(2, wait, FALSE, INFINITE);
            if (woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1) {
                result = E_FAIL;
                break;
            }
            if (woke == WAIT_OBJECT_0) {
                result = E_ABORT;
                break;
            }
            long code = 0;
            LONG_PTR one = 0, two = 0;
            bool passEnded = false;
            // A failure reported with the completion outweighs it.
            while (m_events->GetEvent(&code, &one, &two, 0) == S_OK) {
                // Completion counts only while nothing else has been noted. EC_ERRORABORT followed
                // by EC_COMPLETE stays kErrorAbort, and the reverse order ends as kErrorAbort too.
                if (code == EC_COMPLETE && two == 0 && done == 1)
                    done = S_OK;
                else if (code == EC_USERABORT)
                    done = kUserAbort;
                else if (code == EC_ERRORABORT)
                    done = kErrorAbort;
                else if (code == EC_DEVICE_LOST)
                    done = kDeviceLost;
                else if (code == EC_PREPROCESS_COMPLETE)
                    passEnded = true;
                // Events that are otherwise ignored are freed too, since their parameters may hold
                // allocated strings or references.
                m_events->FreeEventParams(code, one, two);
            }
            // An end noted in the same batch outweighs a finished pass, so no further pass is
            // started after completion or failure.
            if (done != 1)
                result = done;
            else if (passEnded)
                result = RunNextPass();
        }
    }
    // A source may be waiting for frames that will not come now.
    OnAbort();
    // Stopping waits for the streaming threads, so it has to follow OnAbort, which frees a source
    // from its wait. The control is null if the build failed early.
    if (m_control)
        m_control->Stop();
    // Called while the graph is stopped but still exists. Its return value replaces the result and
    // so decides whether the file is kept.
    result = OnGraphStopped(result);
    ReleaseGraph();

    if (!m_workingName.IsEmpty()) {
        // The writer has to be released first, as it holds the file open. An existing target is
        // replaced only here, after a complete export; a failed or aborted one leaves it
        // untouched. If the move fails, its error becomes the result and the working file is
        // deleted below.
        if (result == S_OK && !::MoveFileExW(m_workingName, target, MOVEFILE_REPLACE_EXISTING))
            result = HRESULT_FROM_WIN32(::GetLastError());
        if (result != S_OK)
            ::DeleteFileW(m_workingName);
        m_workingName.Empty();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return result;
}

} // namespace QuarnAV::DX
