// The waveform service: answers a timeline's request for the waveform of a
// media file's sound with tiles of 128 pixel columns from a cache. Missing
// tiles are made on the service's thread, from the media file's waveform
// file at coarse scales (256 samples a column or more) or from decoded sound,
// and the asking window is told by message 0x81CC when they are ready. The
// waveform file is built once per media file by the writer's thread.
#pragma once

#include "caches/IdleServer.h"
#include "caches/MediaFileKey.h"
#include "caches/waveforms/Waveform.h"
#include "caches/waveforms/WaveformFileWriter.h"

#include <Kernel/ExpiryCache.h>
#include <Kernel/Ptr.h>

#include <afx.h>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace QuarnAV {

class CWaveformRequest;

// A tile's key: the media file's key, the tile's index and its scale, two
// scales within 0.0001 of each other counting as one.
struct CWaveformKey
{
    CMediaFileKey media;
    LONGLONG tile { 0 };
    double samplesPerPixel { 0 };
    bool operator<(const CWaveformKey& other) const;
};

class CWaveformCache : public Kernel::CExpiryCache<Kernel::CPtr<CWaveform>, CWaveformKey>
{
public:
    CWaveformCache(LONG maxBytes, LONG maxCount) : CExpiryCache(maxBytes, maxCount) {}
    bool Get(const CWaveformKey& key, Kernel::CPtr<CWaveform>& tile) { return Find(key, tile); }
    void Add(CWaveform* tile, const CWaveformKey& key);
};

class CWaveformServer : public CIdleServer, public IWaveformFileOwner
{
public:
    static constexpr UINT kReadyMessage = 0x81CC;
    static constexpr LONG kCacheBytes = 10 * 1024 * 1024;
    static constexpr LONG kCacheCount = 99999;
    // Each wait on the mine, and each wait for a client's window to take a message.
    static constexpr DWORD kMineWait = 5000;
    static constexpr UINT kSendWait = 5000;
    // How long the service's thread waits for the writer's when ending.
    static constexpr DWORD kWriterWait = 10000;

    explicit CWaveformServer(IEngineServices* engine);
    ~CWaveformServer() override;

    // The folder of the waveform files, made when missing. Until it is named
    // they go to a folder of the user's own under the user's cache folder.
    void Initialise(const CString& folder, LONGLONG limit);
    static int GetPixelsPerWaveform() { return 128; }

    // The cached tiles from the start pixel's tile on, up to the first missing
    // one; then, when allowed, a request for the rest whose id goes to
    // requestId. False when the media file cannot be read, or a tile is missing
    // and no request is allowed.
    bool Order(std::list<Kernel::CPtr<CWaveform>>& tiles, const wchar_t* mediaPath, LONG stream, int,
               double samplesPerPixel, const LONGLONG& startPixel, const LONGLONG& pixelCount, bool allowRequest,
               HWND window, LONG userValue, LONG* requestId);
    bool CheckCache(const CMediaFileKey& media, double samplesPerPixel, LONGLONG tile);
    void AddToCache(const CMediaFileKey& media, double samplesPerPixel, LONGLONG tile, CWaveform* waveform);
    // Removes every notification with the id; a request left without any is
    // dropped unserved.
    bool Cancel(LONG requestId);
    // The media file's key for the stream, kept while the file's size and
    // time stay the same.
    bool GetKey(const wchar_t* mediaPath, LONG stream, CMediaFileKey& key);

    CString GetWaveformFilePath(const CString& mediaPath, LONG stream) override;
    void NotifyCreatedFile(const CString& mediaPath, bool ok) override;
    CMine* GetMine() override;
    CWaveformFileWriterProgress* GetFileWriterProgress() { return m_writer.get(); }
    CWaveformCache& GetCache() { return m_cache; }

    // Drops the active requests and asks both threads to end; returns at once.
    void Exit() override;

    // The tile made for a request, on the service's thread.
    bool ReadTileFromFile(const CWaveformRequest& request, LONGLONG tile, Kernel::CPtr<CWaveform>& waveform);
    bool ReadTileFromAudio(const CWaveformRequest& request, LONGLONG tile, Kernel::CPtr<CWaveform>& waveform);

protected:
    void Serve(HANDLE abort) override;
    void AddRequest(CWaveformRequest* request);
    bool GetNextActive(Kernel::CPtr<CWaveformRequest>& request);
    bool DeferRequest(CWaveformRequest* request);
    bool NeedsWaveformFile(const CWaveformRequest& request);

private:
    CString GetFolder();

    std::atomic<LONG> m_nextId { 0 };
    std::list<Kernel::CPtr<CWaveformRequest>> m_active, m_deferred;
    HANDLE m_work;
    CCriticalSection m_requestLock;
    CMediaFileKeys m_keys;
    std::mutex m_folderLock;
    CString m_folder;
    bool m_tidied { false };
    LONGLONG m_limit { 0 };
    CWaveformCache m_cache { kCacheBytes, kCacheCount };
    std::unique_ptr<CWaveformFileWriter> m_writer;
};

} // namespace QuarnAV
