/*
 * Answers orders for waveform tiles from a cache and has the missing ones made on the service's
 * thread. Order collects cached tiles and, at the first one missing, puts a single request for the
 * whole pixel range into m_active. Serve takes requests from there; DeferRequest parks one in
 * m_deferred while the writer builds its waveform file, and NotifyCreatedFile moves it back for a
 * second pass. Both lists are guarded by m_requestLock, the folder by its own lock, and the event
 * m_work wakes Serve after m_active has grown.
 */
#include "caches/WaveformServer.h"

#include "caches/MineAnswers.h"

#include "caches/waveforms/Waveform.h"
#include "caches/waveforms/WaveformFile.h"
#include "caches/waveforms/WaveformRequest.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/LockNow.h"
#include "engine/state/EngineServices.h"
#include "readers/mine/Mine.h"

#include <Common/FileName.h>

#include <vnfolders.h>
#include <vnpath.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV {

bool CWaveformKey::operator<(const CWaveformKey& other) const
{
    const int media = std::memcmp(this->media.bytes, other.media.bytes, CMediaFileKey::kSize);
    if (media != 0)
        return media < 0;
    if (tile != other.tile)
        return tile < other.tile;
    // The tolerance lets a scale that differs only by rounding find its tile: 256 and 256.00005
    // are neither less than the other, so they name the same one.
    if (std::fabs(samplesPerPixel - other.samplesPerPixel) <= 1e-4)
        return false;
    return samplesPerPixel < other.samplesPerPixel;
}

// A null tile is entered with a size of 0, so the size is not asked of a null pointer.
void CWaveformCache::Add(CWaveform* tile, const CWaveformKey& key)
{
    Insert(Kernel::CPtr<CWaveform>(tile), key, tile ? tile->GetDataSize() : 0);
}

// The work event resets itself and starts unset, so one wake may stand for several requests; Serve
// therefore empties the queue on each wake.
CWaveformServer::CWaveformServer(IEngineServices* engine)
    : CIdleServer(engine), m_work(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_writer(std::make_unique<CWaveformFileWriter>(this))
{
    GetThread().SetPriority(0);
}

// The order matters: the service's thread must have ended before the writer is stopped for good,
// and the event is closed last because both Serve and NotifyCreatedFile use it.
CWaveformServer::~CWaveformServer()
{
    Exit();
    GetThread().WaitUntilFinished(INFINITE);
    m_writer->Stop();
    ::CloseHandle(m_work);
}

void CWaveformServer::Initialise(const CString& folder, LONGLONG limit)
{
    std::lock_guard<std::mutex> lock(m_folderLock);
    m_folder = folder;
    // Either kind of separator at the end is accepted; one is added only when both are absent.
    if (!m_folder.IsEmpty() && m_folder.Right(1) != _T("/") && m_folder.Right(1) != _T("\\"))
        m_folder += _T("/");
    QCFileName::CreateFolder(m_folder);
    // A newly named folder has not been cleared of old temporaries yet, so GetFolder must do it
    // again.
    m_tidied = false;
    m_limit = limit;
}

// The lock is held throughout, so two threads cannot both choose or tidy the folder. On failure
// the result is empty and m_folder stays empty, so the next call tries again.
CString CWaveformServer::GetFolder()
{
    std::lock_guard<std::mutex> lock(m_folderLock);
    if (m_folder.IsEmpty()) {
        // Never the working folder: the engine's folder of the user's own in
        // the cache, beside the MPEG indexes.
        const std::string cache = VnGetUserFolder(VnUserFolder::CacheHome);
        if (cache.empty())
            return CString();
        const CString base = VnFromNativePath(cache).c_str();
        const CString own = base + L"/QuarnAV";
        const std::wstring folder = std::wstring((own + L"/Waveforms").GetString());
        // Each level needs the one above it, so the folders are made from the outside in and the
        // first failure ends the attempt.
        if (!QCFileName::CreateFolder(base) || !VnCreatePrivateFolder(own) || !QCFileName::CreateFolder(folder.c_str()))
            return CString();
        m_folder = CString((folder + L"/").c_str());
    }
    // Temporaries a writer left when its process ended go the first time the
    // folder is used.
    if (!m_tidied) {
        m_tidied = true;
        CWaveformFileWriter::RemoveStaleTemporaries(m_folder);
    }
    return m_folder;
}

CMine* CWaveformServer::GetMine()
{
    IEngineServices* engine = GetEngine();
    return engine ? engine->GetMine() : nullptr;
}

bool CWaveformServer::GetKey(const wchar_t* mediaPath, LONG stream, CMediaFileKey& key)
{
    return m_keys.Get(mediaPath, stream, key);
}

// Empty when the media file has no key or no folder can be had. The key's short hash is part of
// the name, so callers must not build the name from the path alone.
CString CWaveformServer::GetWaveformFilePath(const CString& mediaPath, LONG stream)
{
    CMediaFileKey key;
    if (!GetKey(mediaPath, stream, key))
        return CString();
    const CString folder = GetFolder();
    return folder.IsEmpty() ? CString() : MakeWaveformFileName(folder, mediaPath, key.GetShortHash());
}

bool CWaveformServer::CheckCache(const CMediaFileKey& media, double samplesPerPixel, LONGLONG tile)
{
    Kernel::CPtr<CWaveform> found;
    return m_cache.Get({ media, tile, samplesPerPixel }, found);
}

void CWaveformServer::AddToCache(const CMediaFileKey& media, double samplesPerPixel, LONGLONG tile,
                                 CWaveform* waveform)
{
    m_cache.Add(waveform, { media, tile, samplesPerPixel });
}

// Tiles found before a missing one stay in the list even when the answer is false, so a caller may
// hold a partial result.
bool CWaveformServer::Order(std::list<Kernel::CPtr<CWaveform>>& tiles, const wchar_t* mediaPath, LONG stream, int,
                            double samplesPerPixel, const LONGLONG& startPixel, const LONGLONG& pixelCount,
                            bool allowRequest, HWND window, LONG userValue, LONG* requestId)
{
    const int width = GetPixelsPerWaveform();
    const LONGLONG firstTile = startPixel / width;
    // Rounded up so that a partly covered last tile counts. With start 100 and count 200,
    // firstTile is 0 and endTile is (300 + 127) / 128 = 3, giving tiles 0, 1 and 2.
    const LONGLONG endTile = (startPixel + pixelCount + width - 1) / width;
    CMediaFileKey media;
    if (!GetKey(mediaPath, stream, media))
        return false;
    for (LONGLONG tile = firstTile; tile < endTile; ++tile) {
        Kernel::CPtr<CWaveform> found;
        if (m_cache.Get({ media, tile, samplesPerPixel }, found)) {
            tiles.push_back(found);
            continue;
        }
        if (!allowRequest)
            return false;
        Kernel::CPtr<CWaveformRequest> request(
            new CWaveformRequest(this, mediaPath, stream, media, samplesPerPixel, startPixel, pixelCount));
        const LONG id = m_nextId.fetch_add(1);
        // The notification and the caller's id are set before the request is queued, since the
        // service's thread may take it at once.
        request->AddNotification(window, userValue, id);
        if (requestId)
            *requestId = id;
        AddRequest(request.Get());
        // One request covers the rest of the range, so later tiles are not looked up here.
        break;
    }
    return true;
}

// Reaches only requests still in one of the two lists, not one that Serve has already taken out.
// The answer is true for an unknown id as well.
bool CWaveformServer::Cancel(LONG requestId)
{
    CLockNow lock(&m_requestLock);
    for (auto* list : { &m_active, &m_deferred })
        for (const auto& request : *list)
            request->RemoveNotifications(requestId);
    return true;
}

void CWaveformServer::AddRequest(CWaveformRequest* request)
{
    {
        CLockNow lock(&m_requestLock);
        m_active.emplace_back(request);
    }
    ::SetEvent(m_work);
}

bool CWaveformServer::GetNextActive(Kernel::CPtr<CWaveformRequest>& request)
{
    CLockNow lock(&m_requestLock);
    if (m_active.empty())
        return false;
    request = m_active.front();
    m_active.pop_front();
    return true;
}

// True when the request now waits for a waveform file, false when it can be processed at once. The
// scale plays no part in the choice.
bool CWaveformServer::DeferRequest(CWaveformRequest* request)
{
    {
        CLockNow lock(&m_requestLock);
        for (const auto& waiting : m_deferred)
            if (waiting->GetMediaPath() == request->GetMediaPath()) {
                // A file already awaited for this path will release this request too, so neither
                // the mine nor the writer is asked again.
                m_deferred.emplace_back(request);
                return true;
            }
    }
    // The mine is asked without the request lock, so orders and cancels never
    // wait for it.
    if (!NeedsWaveformFile(*request))
        return false;
    {
        CLockNow lock(&m_requestLock);
        // The request must be in the list before the file is queued; otherwise a quick
        // NotifyCreatedFile could miss it and it would wait on.
        m_deferred.emplace_back(request);
    }
    m_writer->QueueFile(request->GetMediaPath());
    return true;
}

// False also when there is no sound or no usable path: no file could be built then, and the
// request goes on without one. The cheap comparison of times comes before the file is opened.
// Equal times count as out of date, since the media may have changed just after the file was
// written.
bool CWaveformServer::NeedsWaveformFile(const CWaveformRequest& request)
{
    const CAudioStreamInfo* sound = nullptr;
    LONG stream = 0;
    const Kernel::CPtr<CMediaFileStreamsInfo> streams = GetPrimarySound(GetMine(), request.GetMediaPath(), kMineWait, sound, stream);
    if (!sound)
        return false;
    const CString path = GetWaveformFilePath(request.GetMediaPath(), stream);
    if (path.IsEmpty())
        return false;
    LONGLONG mediaSize = 0, fileSize = 0;
    ULONGLONG mediaTime = 0, fileTime = 0;
    if (!GetFileSizeAndTime(path, fileSize, fileTime) || !GetFileSizeAndTime(request.GetMediaPath(), mediaSize, mediaTime)
        || mediaTime >= fileTime)
        return true;
    // Read only when finished, and only for this media file as it is now.
    CWaveformFile file;
    CMediaFileKey key;
    if (!file.Open(path, false) || !GetKey(request.GetMediaPath(), stream, key) || file.GetKey() != key)
        return true;
    return false;
}

// On success the path's waiting requests become active and pass through DeferRequest again; on
// failure they are dropped from the list without a message from here.
void CWaveformServer::NotifyCreatedFile(const CString& mediaPath, bool ok)
{
    bool activated = false;
    {
        CLockNow lock(&m_requestLock);
        for (auto it = m_deferred.begin(); it != m_deferred.end();) {
            if ((*it)->GetMediaPath() != mediaPath) {
                ++it;
                continue;
            }
            if (ok) {
                // Added to the active list before it is erased from the other, so the request
                // keeps a holder throughout.
                m_active.push_back(*it);
                activated = true;
            }
            it = m_deferred.erase(it);
        }
    }
    if (activated)
        ::SetEvent(m_work);
}

void CWaveformServer::Exit()
{
    {
        CLockNow lock(&m_requestLock);
        // Deferred requests are left alone; without the service's thread they are not served.
        m_active.clear();
    }
    // The writer ends after its current step; the service's thread waits for it.
    m_writer->Abort();
    CIdleServer::Exit();
}

void CWaveformServer::Serve(HANDLE abort)
{
    m_writer->Start();
    const HANDLE events[] = { abort, m_work };
    // When both events are set the wait reports the lower index, so abort wins over work and the
    // loop ends.
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        Kernel::CPtr<CWaveformRequest> request;
        // Abort is checked between requests, so a long queue does not delay the end.
        while (::WaitForSingleObject(abort, 0) != WAIT_OBJECT_0 && GetNextActive(request)) {
            if (m_writer->IsAbandoned(request->GetMediaPath()))
                continue;
            // A window is told only when the request was not deferred and its processing
            // succeeded.
            if (!DeferRequest(request.Get()) && request->Process())
                request->Notify();
        }
    }
    m_writer->Abort();
    m_writer->WaitUntilFinished(kWriterWait);
}

bool CWaveformServer::ReadTileFromFile(const CWaveformRequest& request, LONGLONG tile,
                                       Kernel::CPtr<CWaveform>& waveform)
{
    CWaveformFile file;
    if (!file.Open(GetWaveformFilePath(request.GetMediaPath(), request.GetStream()), false))
        return false;
    const int width = GetPixelsPerWaveform();
    return file.CreatePeakWaveform(0, request.GetSamplesPerPixel(), tile * width, width, waveform);
}

// At up to one sample a pixel the tile holds the samples themselves; above that it holds the
// lowest and highest value of each pixel column, for each channel.
bool CWaveformServer::ReadTileFromAudio(const CWaveformRequest& request, LONGLONG tile,
                                        Kernel::CPtr<CWaveform>& waveform)
{
    CMine* mine = GetMine();
    const CAudioStreamInfo* sound = nullptr;
    LONG stream = 0;
    const Kernel::CPtr<CMediaFileStreamsInfo> streams = GetPrimarySound(mine, request.GetMediaPath(), kMineWait, sound, stream);
    if (!sound)
        return false;
    const int width = GetPixelsPerWaveform();
    const double r = request.GetSamplesPerPixel();
    // Written this way round so that a scale that is not a number is refused along with zero and
    // negatives.
    if (!(r > 0))
        return false;
    const LONGLONG f = tile * width;
    const LONGLONG from = LONGLONG(std::floor(double(f) * r));
    // Rounding outwards keeps samples that a pixel shares at the tile's edges: tile 1 at 1.3
    // samples a pixel starts at pixel 128 and asks for samples 166 up to but not including 333.
    // The end is cut at the length of the sound.
    const LONGLONG to = std::min<LONGLONG>(LONGLONG(std::ceil(double(f + width) * r)), sound->GetSampleCount());
    const int channels = int(sound->GetPCMFormat().GetChannelCount());
    if (from < 0 || channels <= 0)
        return false;
    // A tile past the end of the sound is silence: no frames to ask for.
    std::vector<CContextPtr<CAudioFrame>> frames;
    if (to > from && !FetchSoundFrames(mine, request.GetMediaPath(), stream, *sound, from, to, kMineWait, frames))
        return false;
    if (r <= 1.0) {
        Kernel::CPtr<CSampleWaveform> samples(new CSampleWaveform(r, channels));
        samples->SetFrames(frames);
        waveform = samples.Get();
        return true;
    }
    Kernel::CPtr<CPeakWaveform> peaks(new CPeakWaveform(f, channels));
    const auto pixelRange = [&](int w) { return GetPixelSamples(f + w, r); };
    for (int c = 0; c < channels; ++c) {
        // Columns that no sample reaches keep these zeros and show as silence.
        std::vector<short> mins(size_t(width), 0), maxs(size_t(width), 0);
        int w = 0;
        // An empty range, low above high, marks a column without samples, and store leaves such a
        // column alone.
        int low = 0x7FFF, high = -0x8000;
        std::pair<LONGLONG, LONGLONG> pixel = pixelRange(0);
        const auto store = [&] {
            if (w < width && high >= low) {
                mins[size_t(w)] = short(low);
                maxs[size_t(w)] = short(high);
            }
        };
        // Frames and columns advance side by side. A finished column keeps the frame for the next
        // one; a used-up frame keeps low and high. A column of samples 900 to 1200 thus takes 900
        // to 1023 from a frame ending at 1024 and the rest from the next frame.
        for (size_t k = 0; k < frames.size() && w < width;) {
            const CAudioFrame* frame = frames[k];
            const CAudioBuffer* buffer = frame ? frame->GetBuffer() : nullptr;
            if (!buffer || buffer->GetChannelLayout() != AudioLayout_Interleaved || buffer->GetChannelCount() <= c) {
                ++k;
                continue;
            }
            const LONGLONG first = frame->GetLogicalRange().GetLeft().Ticks();
            // Samples past the frame's valid range are left out even when the buffer holds them.
            const LONGLONG end = first + std::min<LONGLONG>(buffer->GetSampleCount(), frame->GetValidRange().GetRight());
            const LONGLONG lo = std::max(first, pixel.first), hi = std::min(end, pixel.second);
            const int bits = buffer->GetBitsPerSample();
            if (lo < hi && (bits == 8 || bits == 16))
                for (LONGLONG s = lo; s < hi; ++s) {
                    const BYTE* at = buffer->GetInterleavedData(DWORD(s - first));
                    // Samples of 8 bits are unsigned around 128 and are scaled to the 16-bit
                    // range: 0 becomes -32768 and 255 becomes 32512.
                    const int v = bits == 16 ? reinterpret_cast<const short*>(at)[c] : (int(at[c]) - 128) * 256;
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            if (lo < hi && pixel.second == hi) {
                store();
                ++w;
                low = 0x7FFF;
                high = -0x8000;
                pixel = pixelRange(w);
                continue;
            }
            ++k;
        }
        // Keeps the last column when the sound ends inside it; once all columns are done, w equals
        // width and this does nothing.
        store();
        peaks->SetChannel(c, mins, maxs);
    }
    waveform = peaks.Get();
    return true;
}

} // namespace QuarnAV
