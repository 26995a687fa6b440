/*
 * Exports to Windows Media through the format SDK's writer, steered by a profile held as text.
 * SetOptions reads the profile's streams into the exporter's video and audio formats; Export then
 * runs Write on a working file, which sets up the writer and lets Samples::Run merge pictures and
 * sound in time order, first for the preprocessing passes and then for the writing. Prepare and
 * Teardown bracket a live profile whose changes go back to the options. The held profile text is
 * shared under a lock, and writer errors arrive through OnStatus as an event that Run polls.
 */
#include "export/exporters/WmExporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/wm/WmUtils.h"
#include "export/CreateExporter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Common/FileName.h>

#include <amvideo.h>
#include <mmreg.h>
#include <objbase.h>
#include <uuids.h>
#include <vntext.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace QuarnAV {

namespace {

// The constructor of the one static object does the registering while the module's statics are set
// up; both file types lead to the same exporter.
struct WmRegistration
{
    WmRegistration()
    {
        RegisterExporter(CExportOptions::FileType_WindowsMedia, &CWMExporter::Make);
        RegisterExporter(CExportOptions::FileType(4), &CWMExporter::Make);
    }
} g_wmRegistration;

// The size of each sound sample handed to the writer, except a shorter last one: 8192 sample
// frames of 16-bit stereo.
constexpr DWORD kAudioSampleBytes = 32768;

// Takes null and leaves null, so clean-up code can run over pointers that were never filled.
template <class T> void ReleaseAndClear(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// A failure of the system's (a full disk, a refused file) passes through;
// any other becomes the stage's own code.
long Win32Or(HRESULT hr, long otherwise)
{
    // For example 0x80070070 (disk full) is kept, while E_FAIL, 0x80004005, has another facility
    // and gives way to the stage's code.
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? long(hr) : otherwise;
}

// A thread that has COM in the other apartment model can use it as it is
// (and must not undo it).
HRESULT ComUsable(HRESULT initialised)
{
    // Only for judging whether COM works here. Callers keep the first result and test that one
    // before CoUninitialize, so the changed-mode case is not undone.
    return initialised == RPC_E_CHANGED_MODE ? S_OK : initialised;
}

// A stream's media type, read size first into a buffer that holds it.
HRESULT ReadMediaType(IWMMediaProps* props, std::vector<BYTE>& buffer)
{
    // The first call, without a buffer, only asks for the size. The format block that pbFormat
    // points to lies in the same buffer, so callers must keep the buffer alive while they use the
    // media type.
    DWORD size = 0;
    HRESULT hr = props->GetMediaType(nullptr, &size);
    if (FAILED(hr))
        return hr;
    if (size < sizeof(WM_MEDIA_TYPE))
        return E_FAIL;
    buffer.assign(size, 0);
    return props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size);
}

} // namespace

// --- the profile's text ----------------------------------------------------------

WCHAR* CWmProfileData::GetBuffer(unsigned long length)
{
    // CString takes an int length, so a larger request is cut to the greatest int. The text must
    // not be used as a string again before ReleaseBuffer.
    return m_text.GetBuffer(int(std::min<unsigned long>(length, 0x7FFFFFFF)));
}

void CWmProfileData::ReleaseBuffer()
{
    // Without a length, CString finds the new one by the terminating null, so whoever filled the
    // buffer must have written one.
    m_text.ReleaseBuffer();
}

bool CWmProfileData::Load(LPCWSTR path)
{
    // Emptied before the file is opened, so a failed load leaves no earlier profile behind.
    m_text.Empty();
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::wstring text;
    BYTE block[400];
    DWORD read = 0;
    // Blocks of 398 bytes: whole characters but for a last odd byte.
    while (::ReadFile(file, block, 398, &read, nullptr) && read > 0)
        text += VnUtf16LeToWide(block, read / 2);
    ::CloseHandle(file);
    // Assigned as a null-terminated string, so the text ends at the first null character in the
    // file.
    m_text = text.c_str();
    return true;
}

bool CWmProfileData::Save(LPCWSTR path, LPCWSTR text, unsigned long count)
{
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The count is in characters and no terminator is added, so the file holds just the text as
    // little-endian UTF-16.
    const std::string bytes = VnUtf16ToLeBytes(VnWideToUtf16(std::wstring_view(text, count)));
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

// --- the samples of one pass -----------------------------------------------------

// The frames at hand and how they become writer samples.
struct CWMExporter::Samples
{
    CWMExporter& owner;
    IWMWriter* writer;
    Kernel::CPtr<CVideoFrame> video;
    Kernel::CPtr<CAudioFrame> audio;
    CTRange videoRange, audioRange;
    // Bytes of the current sound frame already copied into samples; it also gives the time of the
    // next sample, and starts again at 0 with each frame taken.
    DWORD audioBytesUsed { 0 };
    // Set when a warehouse yields no further frame of its kind, so it is not asked again in this
    // pass. Run clears both at the start of the next one.
    bool videoFinished { false }, audioFinished { false };
    // The writer's input numbers, with DWORD(-1) for a stream the profile has no input for.
    DWORD videoInput, audioInput;

    bool NextVideoTime(CTPos& at);
    bool NextAudioTime(CTPos& at);
    bool TakeAudio();
    HRESULT MakeVideoSample(INSSBuffer** sample);
    HRESULT MakeAudioSample(INSSBuffer** sample);
    // One pass over the production: each sample made goes to `hand` (the
    // writer, the preprocessor, or nowhere for a stream that sits a pass out).
    template <class Hand> HRESULT Run(Hand&& hand, bool& aborted);
};

// Gives the position of the picture at hand, taking one from the warehouse only when none is held.
// Asking again without making a sample gives the same picture, which lets Run compare the two
// streams on every turn.
bool CWMExporter::Samples::NextVideoTime(CTPos& at)
{
    CVideoWarehouse* warehouse = owner.GetVideoWarehouse();
    if (!warehouse || videoFinished)
        return false;
    if (!video) {
        Kernel::CPtr<CMediaFrame> item;
        CTRange range;
        owner.TakeNextItem(*warehouse, item, range);
        // The preview gets the item before it is tested, so the item that ends the stream is
        // passed on as well.
        if (CVideoWarehouse* preview = owner.GetPreviewWarehouse())
            preview->PushWait(item.Get(), range, INFINITE);
        video = dynamic_cast<CVideoFrame*>(item.Get());
        videoRange = range;
        if (!video) {
            videoFinished = true;
            return false;
        }
    }
    at = videoRange.GetLeft();
    return true;
}

// Replaces the current sound frame with the warehouse's next one and resets the byte count. An
// item that is no sound frame ends the stream for this pass.
bool CWMExporter::Samples::TakeAudio()
{
    CAudioWarehouse* warehouse = owner.GetAudioWarehouse();
    if (!warehouse || audioFinished)
        return false;
    Kernel::CPtr<CMediaFrame> item;
    CTRange range;
    owner.TakeNextItem(*warehouse, item, range);
    audio = dynamic_cast<CAudioFrame*>(item.Get());
    audioRange = range;
    audioBytesUsed = 0;
    if (!audio)
        audioFinished = true;
    return bool(audio);
}

bool CWMExporter::Samples::NextAudioTime(CTPos& at)
{
    if (!audio && !TakeAudio())
        return false;
    const CPCMFormat& pcm = owner.m_audioFormat.GetPCMFormat();
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. At least 1 is kept because the value divides
    // below.
    const LONGLONG frameBytes = std::max<LONGLONG>(1, LONGLONG(pcm.GetChannelCount()) * pcm.GetBitsPerSample() / 8);
    CTDur used;
    // A frame partly used up starts later by what was taken: 12768 bytes at 4 bytes each are 3192
    // sample frames, added to the frame's left end.
    used.SetSamplesAtRate(audioBytesUsed / frameBytes, double(pcm.GetSampleRate()));
    at = audioRange.GetLeft();
    at += used;
    return true;
}

// Copies the picture at hand into a buffer of the writer's and lets the picture go. The caller
// owns the returned sample and must release it; on failure the picture stays at hand.
HRESULT CWMExporter::Samples::MakeVideoSample(INSSBuffer** sample)
{
    const CBitmap* bitmap = video->GetBitmap();
    const CDIBFormat& format = owner.m_videoFormat.GetDIBFormat();
    // The input was given this picture's size and depth: a frame of another
    // would be read past its end or cut short.
    if (!bitmap || !bitmap->GetBits() || bitmap->Width() != format.GetWidth()
        || bitmap->Height() != std::abs(format.GetHeight()) || bitmap->GetBitsPerPixel() != format.GetBitsPerPixel())
        return E_FAIL;
    const DWORD size = bitmap->GetByteCount();
    INSSBuffer* buffer = nullptr;
    BYTE* to = nullptr;
    HRESULT hr = writer->AllocateSample(size, &buffer);
    if (SUCCEEDED(hr))
        hr = buffer->GetBuffer(&to);
    if (SUCCEEDED(hr)) {
        std::memcpy(to, bitmap->GetBits(), size);
        hr = buffer->SetLength(size);
    }
    if (FAILED(hr)) {
        ReleaseAndClear(buffer);
        return E_FAIL;
    }
    // Dropped only now that the copy is complete; the empty pointer is what makes NextVideoTime
    // take the next picture.
    video = nullptr;
    *sample = buffer;
    return S_OK;
}

// Fills one sample from as many sound frames as it takes. With frames of 20000 bytes, the first
// sample takes a whole frame and 12768 bytes of the next, where the following sample goes on.
// Running out of sound gives a shorter sample, not a failure.
HRESULT CWMExporter::Samples::MakeAudioSample(INSSBuffer** sample)
{
    if (audioFinished)
        return E_FAIL;
    INSSBuffer* buffer = nullptr;
    BYTE* to = nullptr;
    HRESULT hr = writer->AllocateSample(kAudioSampleBytes, &buffer);
    if (SUCCEEDED(hr))
        hr = buffer->GetBuffer(&to);
    if (FAILED(hr)) {
        ReleaseAndClear(buffer);
        return E_FAIL;
    }
    const CPCMFormat& pcm = owner.m_audioFormat.GetPCMFormat();
    const DWORD frameBytes = DWORD(std::max(1L, long(pcm.GetChannelCount()) * long(pcm.GetBitsPerSample()) / 8));
    DWORD filled = 0;
    while (filled < kAudioSampleBytes) {
        // The end of the sound only stops the filling; what has been gathered so far is still
        // sent.
        if (!audio && !TakeAudio())
            break;
        const CAudioBuffer* source = audio->GetBuffer();
        const auto valid = audio->GetValidRange();
        // Only the valid part of the frame counts. An empty one, or one without a buffer, gives a
        // total of 0 and is skipped by the loop.
        const LONG samples = valid.GetRight() - valid.GetLeft();
        const BYTE* from = source && samples > 0
            ? reinterpret_cast<const BYTE*>(source->GetInterleavedData(DWORD(valid.GetLeft())))
            : nullptr;
        const DWORD total = from ? DWORD(samples) * frameBytes : 0;
        // The smaller of the room left and the bytes left. The inner minimum keeps the unsigned
        // subtraction from going below zero.
        const DWORD take = std::min(kAudioSampleBytes - filled, total - std::min(total, audioBytesUsed));
        if (take > 0)
            std::memcpy(to + filled, from + audioBytesUsed, take);
        filled += take;
        audioBytesUsed += take;
        // A used-up frame is dropped at once, so the next time asked for comes from a new frame
        // and not from this one's end.
        if (audioBytesUsed >= total)
            audio = nullptr;
    }
    // The buffer was allocated at full size, so the writer learns the real length only from this
    // call.
    hr = buffer->SetLength(filled);
    if (FAILED(hr)) {
        ReleaseAndClear(buffer);
        return E_FAIL;
    }
    *sample = buffer;
    return S_OK;
}

// Merges the two streams by always sending the one whose next sample starts earlier. An abort is
// no error here: it returns S_OK with the flag set, and Export later tests the abort event itself.
// Whatever the outcome of the hand-over, the sample is released before the result is looked at.
template <class Hand> HRESULT CWMExporter::Samples::Run(Hand&& hand, bool& aborted)
{
    videoFinished = audioFinished = false;
    aborted = false;
    for (;;) {
        CTPos videoAt, audioAt;
        // Both times are fetched before a sample is made, because making one moves its stream on.
        const bool haveVideo = NextVideoTime(videoAt);
        const bool haveAudio = NextAudioTime(audioAt);
        // Tested ahead of the end of the streams, so an abort that falls together with the end
        // still counts as one.
        if (::WaitForSingleObject(owner.GetAbortEvent(), 0) == WAIT_OBJECT_0) {
            aborted = true;
            return S_OK;
        }
        if (!haveVideo && !haveAudio)
            return S_OK;
        // Equal positions: the sound first.
        const bool chooseAudio = !haveVideo || (haveAudio && audioAt.Ticks() <= videoAt.Ticks());
        const CTPos at = chooseAudio ? audioAt : videoAt;
        owner.ReportProgress(at);
        INSSBuffer* sample = nullptr;
        HRESULT hr = chooseAudio ? MakeAudioSample(&sample) : MakeVideoSample(&sample);
        // A picture that cannot be made stays current: trying it again would
        // never end, so the export fails.
        if (FAILED(hr) && !chooseAudio)
            return kWriteFailed;
        // The writer counts in units of 100 ns: 8,820,000 ticks become 10,000 units, one
        // millisecond. A position before zero is sent as 0, since the writer's time is unsigned.
        const QWORD time = QWORD(std::max<LONGLONG>(0, at.Ticks() / 882));
        const DWORD input = chooseAudio ? audioInput : videoInput;
        // A stream without an input is still taken and its samples dropped, so its warehouse is
        // emptied in step with the other.
        if (sample && input != DWORD(-1))
            hr = hand(input, time, sample);
        ReleaseAndClear(sample);
        if (FAILED(hr))
            return hr;
        // The writer can report trouble through OnStatus after it has accepted a sample, so a good
        // result from the hand-over is not enough to go on.
        if (::WaitForSingleObject(owner.m_errorEvent, 0) == WAIT_OBJECT_0)
            return E_FAIL;
    }
}

// --- the exporter ---------------------------------------------------------------------

CWMExporter::CWMExporter() : CExporter(Kind::OwnThread) {}

CWMExporter::~CWMExporter()
{
    // The profile and its manager are COM objects and must go before COM is closed on the thread.
    ReleaseProfile();
    if (m_comInitialised)
        ::CoUninitialize();
    delete m_profileData;
}

STDMETHODIMP CWMExporter::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IWMStatusCallback) {
        *object = static_cast<IWMStatusCallback*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CWMExporter::AddRef()
{
    return ++m_comReferences;
}

STDMETHODIMP_(ULONG) CWMExporter::Release()
{
    // The exporter's own reference count ends it, never this one.
    return --m_comReferences;
}

STDMETHODIMP CWMExporter::OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE, BYTE*, void*)
{
    // Failures are only recorded here. The event is a manual-reset one, so it stays set until Run
    // sees it between two samples and fails the export.
    if ((FAILED(hr) || status == WMT_ERROR) && m_errorEvent)
        ::SetEvent(m_errorEvent);
    return S_OK;
}

void CWMExporter::ReleaseProfile()
{
    ReleaseAndClear(m_profile);
    ReleaseAndClear(m_profileManager);
}

// Builds a new profile object from the held text, which SetOptions, Prepare and Write each do for
// themselves. The text is copied under the lock and parsed outside it, so the lock is not held
// during the manager's work. The caller owns the profile.
HRESULT CWMExporter::LoadProfile(IWMProfileManager* manager, IWMProfile** profile)
{
    CWmProfileData text;
    {
        // The option is read once; every later load takes the held text.
        std::lock_guard lock(m_profileDataLock);
        if (!m_profileData) {
            m_profileData = new CWmProfileData;
            CString option;
            const HRESULT hr = GetOptions() ? GetOptions()->Get(GO_WmProfile, option) : E_FAIL;
            if (FAILED(hr))
                return hr;
            m_profileData->SetString(option);
        }
        text = *m_profileData;
    }
    return manager->LoadProfileByData(text.AsStringW().GetString(), profile);
}

// Derives the engine's picture and sound formats from the profile's streams and notes which kinds
// it has. A stream whose media type cannot be read or has another format block is passed over;
// where several of one kind fit, the last one's format stands.
HRESULT CWMExporter::ReadProfileStreams(IWMProfile* profile)
{
    DWORD count = 0;
    HRESULT hr = profile->GetStreamCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        IWMStreamConfig* stream = nullptr;
        GUID type {};
        hr = profile->GetStream(i, &stream);
        if (SUCCEEDED(hr))
            hr = stream->GetStreamType(&type);
        IWMMediaProps* props = nullptr;
        std::vector<BYTE> buffer;
        if (SUCCEEDED(hr) && (type == WMMEDIATYPE_Video || type == WMMEDIATYPE_Audio)
            && SUCCEEDED(stream->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props)))
            && SUCCEEDED(ReadMediaType(props, buffer))) {
            const auto* media = reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data());
            if (type == WMMEDIATYPE_Video && media->formattype == WMFORMAT_VideoInfo
                && media->cbFormat >= sizeof(VIDEOINFOHEADER)) {
                // Copied out instead of used in place, so the header need not be aligned inside
                // the byte buffer.
                VIDEOINFOHEADER info;
                std::memcpy(&info, media->pbFormat, sizeof info);
                SIZE size { info.bmiHeader.biWidth, std::abs(info.bmiHeader.biHeight) };
                if (size.cx == 0 || size.cy == 0) {
                    // A profile may leave the picture size at zero; 320 by 240 is what the lookup
                    // in the options starts from.
                    size = SIZE { 320, 240 };
                    GetOptions()->Get(GO_VideoSize, size);
                }
                CDIBFormat bitmap(CSize(size.cx, size.cy));
                bitmap.SetPixelFormat(PixelFormat(1));
                bitmap.SetBottomUp(true);
                bitmap.SetPixelAspectRatio(1.0);
                m_videoFormat.SetDIBFormat(bitmap);
                m_videoFormat.SetInterlacingType(InterlaceType(0));
                // The frame time is in units of 100 ns: 400000 gives 25 frames a second. A time of
                // 0 gives rate 0, which avoids dividing by zero.
                m_videoFormat.SetFrameRate(info.AvgTimePerFrame ? 10000000.0 / double(info.AvgTimePerFrame) : 0.0);
                m_profileHasVideo = true;
            } else if (type == WMMEDIATYPE_Audio && media->formattype == WMFORMAT_WaveFormatEx
                       && media->cbFormat >= 16) {
                WAVEFORMATEX wave {};
                // A plain PCM block may be only 16 bytes, without the extra-size field, and a
                // longer one may carry extra data. The copy stops at the structure's size and what
                // is not supplied stays zero.
                std::memcpy(&wave, media->pbFormat, std::min<size_t>(media->cbFormat, sizeof wave));
                m_audioFormat.GetPCMFormat() = CPCMFormat(LONG(wave.nSamplesPerSec), wave.wBitsPerSample, wave.nChannels);
                m_profileHasAudio = true;
            }
        }
        ReleaseAndClear(props);
        ReleaseAndClear(stream);
    }
    return hr;
}

bool CWMExporter::SetOptions(CExportOptions* options)
{
    if (!CExporter::SetOptions(options))
        return false;
    // The profile decides the streams; the frame size of a profile that
    // leaves it open comes from the options.
    const HRESULT com = ::CoInitialize(nullptr);
    HRESULT hr = ComUsable(com);
    // A profile of its own: a configuration started before keeps its live one.
    IWMProfileManager* manager = nullptr;
    IWMProfile* profile = nullptr;
    if (SUCCEEDED(hr))
        hr = WMCreateProfileManager(&manager);
    if (SUCCEEDED(hr))
        hr = LoadProfile(manager, &profile);
    // Cleared before reading, so options set a second time do not inherit the streams of the
    // earlier profile.
    m_profileHasVideo = m_profileHasAudio = false;
    if (SUCCEEDED(hr))
        hr = ReadProfileStreams(profile);
    // Everything made here is released before COM is closed below.
    ReleaseAndClear(profile);
    ReleaseAndClear(manager);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    // A profile with neither a usable picture stream nor a usable sound stream is refused.
    return SUCCEEDED(hr) && (m_profileHasVideo || m_profileHasAudio);
}

// Counted, so nested calls share one live profile and only the first loads it. The result is true
// even if loading fails; m_profile is then null, which GetProfileDescription and Teardown test
// for.
bool CWMExporter::Prepare()
{
    if (m_preparations == 0) {
        const HRESULT com = ::CoInitialize(nullptr);
        m_comInitialised = SUCCEEDED(com);
        if (SUCCEEDED(ComUsable(com)) && SUCCEEDED(WMCreateProfileManager(&m_profileManager)))
            LoadProfile(m_profileManager, &m_profile);
    }
    ++m_preparations;
    return true;
}

bool CWMExporter::Teardown()
{
    // The count is tested before it is lowered, so an extra call never takes it below zero; only
    // the call matching the first Prepare goes on to save and release.
    if (m_preparations <= 0 || --m_preparations != 0)
        return true;
    if (m_profileManager && m_profile && m_profileData) {
        // The live profile, as the manager writes it.
        DWORD length = 0;
        // The first call only asks for the length. The second writes into the held text, so later
        // loads by LoadProfile see the changed profile.
        if (SUCCEEDED(m_profileManager->SaveProfile(m_profile, nullptr, &length))) {
            HRESULT hr;
            {
                std::lock_guard lock(m_profileDataLock);
                hr = m_profileManager->SaveProfile(m_profile, m_profileData->GetBuffer(length), &length);
                m_profileData->ReleaseBuffer();
            }
            // The option's text as the manager would write it: a text laid
            // out otherwise but saying the same is left alone.
            CString optionText;
            if (SUCCEEDED(hr))
                hr = GetOptions()->Get(GO_WmProfile, optionText);
            IWMProfile* reread = nullptr;
            // The option's text goes through a load and a save to get the manager's own layout, so
            // that the comparison below is between two texts written the same way.
            if (SUCCEEDED(hr))
                hr = m_profileManager->LoadProfileByData(optionText.GetString(), &reread);
            CWmProfileData normal;
            DWORD normalLength = 0;
            if (SUCCEEDED(hr))
                hr = m_profileManager->SaveProfile(reread, nullptr, &normalLength);
            if (SUCCEEDED(hr)) {
                hr = m_profileManager->SaveProfile(reread, normal.GetBuffer(normalLength), &normalLength);
                normal.ReleaseBuffer();
            }
            ReleaseAndClear(reread);
            // The option is set only when the profile really differs, and not if any step before
            // failed.
            if (SUCCEEDED(hr) && normal.AsStringW() != m_profileData->AsStringW())
                GetOptions()->Set(GO_WmProfile, m_profileData->AsStringW());
        }
    }
    // The live profile is released while COM is still open on this thread.
    ReleaseProfile();
    if (m_comInitialised) {
        ::CoUninitialize();
        m_comInitialised = false;
    }
    return true;
}

long CWMExporter::GetBitRate()
{
    return long(WmUtils::GetStreamBitrate(m_profile, WMMEDIATYPE_Video)
                + WmUtils::GetStreamBitrate(m_profile, WMMEDIATYPE_Audio));
}

CString CWMExporter::GetProfileDescription()
{
    DWORD length = 0;
    // The first call only asks for the length, which counts the terminating null, so the buffer
    // can be read as a string afterwards.
    if (!m_profile || FAILED(m_profile->GetDescription(nullptr, &length)) || length == 0)
        return CString();
    std::vector<WCHAR> text(length);
    if (FAILED(m_profile->GetDescription(text.data(), &length)))
        return CString();
    return CString(text.data());
}

// Has the movie written under a working name and gives it the target's name only after success. A
// failure or an abort deletes the working file, so an existing target stays as it was until the
// rename.
long CWMExporter::Export()
{
    CExportOptions* options = GetOptions();
    CString target;
    if (!options || FAILED(options->Get(GO_FileName, target)) || target.IsEmpty())
        return E_FAIL;
    // Written under a new name beside the target; renamed once complete.
    const QCFileName requested(target);
    CString unique;
    // For a target named "clip" the name becomes "clip.", a number and ".partial", with the
    // target's extension kept behind it. The process id mixed with the tick count keeps exports to
    // one target from sharing a name.
    unique.Format(L"%s.%lu.partial", requested.GetName().GetString(), ::GetCurrentProcessId() ^ ::GetTickCount());
    const CString working = QCFileName(requested.GetPath(), unique, requested.GetExt()).GetPathName();

    // Made before Write, since OnStatus may set it as soon as the callback is registered, and
    // closed only after Write has unregistered it.
    m_errorEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HRESULT com = ::CoInitialize(nullptr);
    long result = FAILED(ComUsable(com)) ? Win32Or(com, E_FAIL) : Write(working);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    if (m_errorEvent)
        ::CloseHandle(m_errorEvent);
    m_errorEvent = nullptr;

    // An aborted Run ends in success, so a stopped export is recognised here; without this test a
    // cut-off file would replace the target.
    if (result == S_OK && ::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
        result = E_ABORT;
    // Both names are in the same folder, so this is a rename and not a copy. The error code is
    // read at once, before DeleteFileW could change it.
    if (result == S_OK && !::MoveFileExW(working, target, MOVEFILE_REPLACE_EXISTING))
        result = HRESULT_FROM_WIN32(::GetLastError());
    if (result != S_OK)
        ::DeleteFileW(working);
    return result;
}

// Sets up the writer, runs the passes and ends the file. The work sits in the lambda `run`, which
// can leave at any step; the code after it then releases whatever had been made, so each interface
// pointer starts as null.
long CWMExporter::Write(const CString& path)
{
    IWMProfileManager* manager = nullptr;
    IWMProfile* profile = nullptr;
    IWMWriter* writer = nullptr;
    IWMWriterAdvanced* advanced = nullptr;
    IWMWriterSink* sink = nullptr;
    IWMRegisterCallback* callbacks = nullptr;
    IWMWriterPreprocess* preprocess = nullptr;
    bool advised = false, begun = false;
    long result = S_OK;
    // Stores the code for the export's result and returns false, so that one statement both
    // records a failure and leaves `run`.
    auto fail = [&](HRESULT hr, long otherwise) {
        result = Win32Or(hr, otherwise);
        return false;
    };

    auto run = [&]() -> bool {
        HRESULT hr = WMCreateWriter(nullptr, &writer);
        if (SUCCEEDED(hr))
            hr = WMCreateProfileManager(&manager);
        if (SUCCEEDED(hr))
            hr = LoadProfile(manager, &profile);
        if (FAILED(hr))
            return fail(hr, kBadProfile);

        // The profile's pictures take the size the engine makes.
        const CDIBFormat& dib = m_videoFormat.GetDIBFormat();
        DWORD count = 0;
        // Each video stream is given the engine's size before SetProfile, because the writer takes
        // its settings from the profile at that call.
        for (DWORD i = 0; HasVideo() && SUCCEEDED(profile->GetStreamCount(&count)) && i < count; ++i) {
            IWMStreamConfig* stream = nullptr;
            IWMMediaProps* props = nullptr;
            GUID type {};
            std::vector<BYTE> buffer;
            if (SUCCEEDED(profile->GetStream(i, &stream)) && SUCCEEDED(stream->GetStreamType(&type))
                && type == WMMEDIATYPE_Video
                && SUCCEEDED(stream->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props)))
                && SUCCEEDED(ReadMediaType(props, buffer))) {
                auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
                if (media->formattype == WMFORMAT_VideoInfo && media->cbFormat >= sizeof(VIDEOINFOHEADER)) {
                    VIDEOINFOHEADER info;
                    std::memcpy(&info, media->pbFormat, sizeof info);
                    info.bmiHeader.biWidth = dib.GetWidth();
                    // The sign, which tells the order of the rows, stays as the profile has it: a
                    // height of -240 with 480-line pictures becomes -480.
                    info.bmiHeader.biHeight = info.bmiHeader.biHeight < 0 ? -std::abs(dib.GetHeight())
                                                                          : std::abs(dib.GetHeight());
                    std::memcpy(media->pbFormat, &info, sizeof info);
                    // The stream object is changed first; the profile takes the change over only
                    // with ReconfigStream.
                    if (SUCCEEDED(props->SetMediaType(media)))
                        profile->ReconfigStream(stream);
                }
            }
            ReleaseAndClear(props);
            ReleaseAndClear(stream);
        }

        hr = writer->SetProfile(profile);
        if (FAILED(hr))
            return fail(hr, kBadProfile);
        hr = writer->SetOutputFilename(path.GetString());
        if (FAILED(hr))
            return fail(hr, E_FAIL);
        hr = writer->QueryInterface(IID_IWMWriterAdvanced, reinterpret_cast<void**>(&advanced));
        if (SUCCEEDED(hr))
            hr = advanced->GetSink(0, &sink);
        if (FAILED(hr))
            return fail(hr, E_FAIL);
        if (FAILED(sink->QueryInterface(IID_IWMRegisterCallback, reinterpret_cast<void**>(&callbacks))))
            return fail(E_FAIL, E_FAIL);
        // Counted for the time the writer knows this object, and paired with the Release after
        // Unadvise or, if registering fails, the one just below.
        AddRef();
        if (FAILED(callbacks->Advise(this, nullptr))) {
            Release();
            return fail(E_FAIL, E_FAIL);
        }
        advised = true;

        Samples samples { *this, writer };
        samples.videoInput = samples.audioInput = DWORD(-1);
        DWORD inputs = 0;
        writer->GetInputCount(&inputs);
        for (DWORD i = 0; i < inputs; ++i) {
            IWMInputMediaProps* props = nullptr;
            GUID type {};
            if (FAILED(writer->GetInputProps(i, &props)) || FAILED(props->GetType(&type))) {
                ReleaseAndClear(props);
                continue;
            }
            // The first input of each kind is used; the test for DWORD(-1) leaves further ones as
            // they are.
            if (type == WMMEDIATYPE_Video && samples.videoInput == DWORD(-1)) {
                samples.videoInput = i;
                if (GetVideoWarehouse()) {
                    // Pictures as the engine makes them: 24-bit (or 32-bit)
                    // RGB rows, each rounded up to four bytes.
                    const LONG bits = dib.GetBitsPerPixel();
                    // Holds the media type with its format block right behind it. VIDEOINFOHEADER2
                    // is the larger of the two headers, so either one fits.
                    std::vector<BYTE> buffer(sizeof(WM_MEDIA_TYPE) + sizeof(VIDEOINFOHEADER2));
                    auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
                    media->majortype = MEDIATYPE_Video;
                    media->subtype = bits == 24 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_ARGB32;
                    media->bFixedSizeSamples = TRUE;
                    media->lSampleSize = ULONG(CBitmap::GetRequiredBufferSize(dib.GetWidth(), std::abs(dib.GetHeight()), bits));
                    media->pbFormat = buffer.data() + sizeof(WM_MEDIA_TYPE);
                    const double rate = m_videoFormat.GetFrameRate();
                    // In units of 100 ns with the fraction cut off: 25 frames a second give
                    // 400000, 30 give 333333. A rate of 0 leaves the time at 0.
                    const LONGLONG frameTime = rate > 0 ? LONGLONG(10000000.0 / rate) : 0;
                    BITMAPINFOHEADER header;
                    dib.FillBitmapInfoHeader(header);
                    header.biSizeImage = media->lSampleSize;
                    // The simple header has no fields for interlacing or the picture's shape, so
                    // it serves only progressive pictures with square pixels; the tolerance
                    // absorbs rounding in the ratio.
                    const bool plain = m_videoFormat.GetInterlacingType() == 0
                        && std::fabs(dib.GetPixelAspectRatio() - 1.0) <= 1e-6;
                    if (plain) {
                        VIDEOINFOHEADER info {};
                        info.bmiHeader = header;
                        info.AvgTimePerFrame = frameTime;
                        media->formattype = FORMAT_VideoInfo;
                        media->cbFormat = sizeof info;
                        std::memcpy(media->pbFormat, &info, sizeof info);
                    } else {
                        VIDEOINFOHEADER2 info {};
                        info.bmiHeader = header;
                        info.AvgTimePerFrame = frameTime;
                        const long interlacing = m_videoFormat.GetInterlacingType();
                        // Type 1 sets the interlaced flag (1) and the one for the first field
                        // coming first (4), together 5; type 2 sets the interlaced flag alone.
                        info.dwInterlaceFlags = interlacing == 1 ? 5 : interlacing == 2 ? 1 : 0;
                        info.dwPictAspectRatioX = DWORD(dib.GetWidth());
                        info.dwPictAspectRatioY = DWORD(std::abs(dib.GetHeight()));
                        media->formattype = FORMAT_VideoInfo2;
                        media->cbFormat = sizeof info;
                        std::memcpy(media->pbFormat, &info, sizeof info);
                    }
                    // Other depths have no matching subtype above, so their input keeps the
                    // writer's default.
                    if (bits == 24 || bits == 32) {
                        props->SetMediaType(media);
                        // GetInputProps only hands out the properties; a change counts for the
                        // writer once they are set back on the input.
                        writer->SetInputProps(i, props);
                    }
                }
            } else if (type == WMMEDIATYPE_Audio && samples.audioInput == DWORD(-1)) {
                samples.audioInput = i;
                if (GetAudioWarehouse()) {
                    const CPCMFormat& pcm = m_audioFormat.GetPCMFormat();
                    std::vector<BYTE> buffer(sizeof(WM_MEDIA_TYPE) + sizeof(WAVEFORMATEX));
                    auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
                    media->majortype = MEDIATYPE_Audio;
                    media->subtype = MEDIASUBTYPE_PCM;
                    media->formattype = FORMAT_WaveFormatEx;
                    media->bFixedSizeSamples = TRUE;
                    media->cbFormat = sizeof(WAVEFORMATEX);
                    media->pbFormat = buffer.data() + sizeof(WM_MEDIA_TYPE);
                    WAVEFORMATEX wave {};
                    wave.wFormatTag = WAVE_FORMAT_PCM;
                    wave.nChannels = WORD(pcm.GetChannelCount());
                    wave.nSamplesPerSec = DWORD(pcm.GetSampleRate());
                    wave.wBitsPerSample = WORD(pcm.GetBitsPerSample());
                    // 16-bit stereo gives 4 bytes a sample frame, and at 48000 a second 192000
                    // bytes a second on the next line.
                    wave.nBlockAlign = WORD(wave.nChannels * wave.wBitsPerSample / 8);
                    wave.nAvgBytesPerSec = wave.nBlockAlign * wave.nSamplesPerSec;
                    std::memcpy(media->pbFormat, &wave, sizeof wave);
                    media->lSampleSize = wave.nBlockAlign;
                    props->SetMediaType(media);
                    writer->SetInputProps(i, props);
                }
            }
            ReleaseAndClear(props);
        }

        if (FAILED(writer->QueryInterface(IID_IWMWriterPreprocess, reinterpret_cast<void**>(&preprocess))))
            return fail(E_FAIL, E_FAIL);
        hr = writer->BeginWriting();
        if (FAILED(hr))
            return fail(hr, kWriteFailed);
        begun = true;

        // Preprocessing passes, each over the whole production.
        auto option = [&](const GUID& id) {
            // Starts as false and must be read successfully, so an option that cannot be read
            // counts as off.
            bool value = false;
            return SUCCEEDED(GetOptions()->Get(id, value)) && value;
        };
        // Zero means no preprocessing. A stream without an input or without its option stays
        // there, and with both at zero the loop below is skipped.
        DWORD audioPasses = 0, videoPasses = 0;
        if (samples.audioInput != DWORD(-1) && option(GO_TwoPassAudio))
            hr = preprocess->GetMaxPreprocessingPasses(samples.audioInput, 0, &audioPasses);
        if (SUCCEEDED(hr) && samples.videoInput != DWORD(-1) && option(GO_TwoPassVideo))
            hr = preprocess->GetMaxPreprocessingPasses(samples.videoInput, 0, &videoPasses);
        // Both streams share the passes: with 1 for sound and 2 for video, the first pass feeds
        // both and the second only the video.
        const DWORD passes = std::max(audioPasses, videoPasses);
        if (SUCCEEDED(hr) && audioPasses)
            hr = preprocess->SetNumPreprocessingPasses(samples.audioInput, 0, audioPasses);
        if (SUCCEEDED(hr) && videoPasses)
            hr = preprocess->SetNumPreprocessingPasses(samples.videoInput, 0, videoPasses);
        for (DWORD pass = 0; SUCCEEDED(hr) && pass < passes; ++pass) {
            // The result stays a success. The writing run below then stops at the same event, and
            // Export reports the abort.
            if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
                break;
            const bool video = pass < videoPasses, audio = pass < audioPasses;
            if ((video && FAILED(preprocess->BeginPreprocessingPass(samples.videoInput, 0)))
                || (audio && FAILED(preprocess->BeginPreprocessingPass(samples.audioInput, 0)))) {
                hr = E_FAIL;
                break;
            }
            bool aborted = false;
            hr = samples.Run(
                [&](DWORD input, QWORD time, INSSBuffer* sample) {
                    // Samples of a stream that has finished its passes are still made, to keep the
                    // production moving, but go nowhere.
                    const bool takesPart = (input == samples.videoInput && video)
                        || (input == samples.audioInput && audio);
                    return takesPart ? preprocess->PreprocessSample(input, time, 0, sample) : S_OK;
                },
                aborted);
            if (SUCCEEDED(hr) && audio)
                hr = preprocess->EndPreprocessingPass(samples.audioInput, 0);
            if (SUCCEEDED(hr) && video)
                hr = preprocess->EndPreprocessingPass(samples.videoInput, 0);
            if (FAILED(hr))
                break;
            // The production runs again from its start for the next pass.
            samples.video = nullptr;
            samples.audio = nullptr;
            if (!ReportPassAndWaitForRestart())
                hr = E_FAIL;
        }
        if (SUCCEEDED(hr)) {
            bool aborted = false;
            // The writing run, and the only one whose samples reach the file. Without
            // preprocessing passes it is also the first.
            hr = samples.Run(
                [&](DWORD input, QWORD time, INSSBuffer* sample) { return writer->WriteSample(input, time, 0, sample); },
                aborted);
        }
        if (FAILED(hr))
            return fail(hr, kWriteFailed);
        // Sends on what the writer still holds before the file is ended; a failure in either step
        // fails the export.
        hr = writer->Flush();
        if (SUCCEEDED(hr)) {
            begun = false;
            hr = writer->EndWriting();
        }
        if (FAILED(hr))
            return fail(hr, kWriteFailed);
        return true;
    };

    run();
    // The callback is withdrawn while the sink is still held, and before Export closes the event
    // that OnStatus sets.
    if (advised) {
        callbacks->Unadvise(this, nullptr);
        Release();
    }
    ReleaseAndClear(callbacks);
    ReleaseAndClear(sink);
    ReleaseAndClear(advanced);
    ReleaseAndClear(preprocess);
    // A writer that was not ended closes its file as it goes.
    (void)begun;
    // Released after the interfaces obtained from it, and before the profile and its manager.
    ReleaseAndClear(writer);
    ReleaseAndClear(profile);
    ReleaseAndClear(manager);
    return result;
}

} // namespace QuarnAV
