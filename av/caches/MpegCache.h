// The index cache of the MPEG readers: one per process, made idle when the
// library loads. Whoever hosts the engine and wants index files initialises it
// with the indexer program and the cache folder; from then on a lookup for a
// file without an index may start the indexer (once per file and process),
// and the indexer's signal on the named event reloads the map and tells the
// observers. The event lives in the user's own namespace, so that the indexer
// (another process of the same user) can open it.
#pragma once

#include "caches/IndexMap.h"

#include <Common/WorkerThread.h>
#include <afxmt.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace QuarnAV {

class CMpegCacheObserver;

extern const wchar_t s_MpegCacheEventName[];

class CMpegCache : public QCWorkerThread
{
public:
    // How often the thread looks at the map's time besides waiting for the
    // user's event.
    static constexpr DWORD kMapCheckMs = 1000;

    static constexpr const wchar_t* MapFileName = L"MpegIndex.map";

    CMpegCache();
    ~CMpegCache() override;
    CMpegCache(const CMpegCache&) = delete;
    CMpegCache& operator=(const CMpegCache&) = delete;

    static CMpegCache& Instance() { return s_Instance; }

    // Nothing unless both strings are given: stores them, makes the folder,
    // loads the map and starts the thread.
    void Initialise(LPCWSTR indexer, LPCWSTR folder, ULONGLONG value);
    // The engine's own start, made by the MPEG readers when they first want
    // an index: the indexer program beside the engine library and the index
    // files in the user's cache folder (QuarnAV/MpegIndex, in a folder of the
    // user alone). Nothing when the cache runs already; false when there is
    // no indexer or no usable folder, and the cache stays as it was.
    bool InitialiseForUser();
    // The indexer program beside the engine library; empty when it is not there.
    static CString FindIndexer();
    bool IsInitialised() const;
    // The index file of the media file for video or audio: true with its path.
    // Without one and with launch set, the indexer is started for the file
    // (once per file in this process); the answer is then false, and the new
    // index comes with the next OnIndexChanged.
    bool GetIndex(LPCWSTR path, bool video, CString& index, bool launch);
    void Register(CMpegCacheObserver* observer);
    void Unregister(CMpegCacheObserver* observer);
    void ShutDown();

    // Auto-reset, set by the indexer when an index arrives.
    HANDLE GetNotifyEvent() const { return m_notifyEvent; }
    CString GetMapFilePath() const;
    // The indexer starts of this process so far.
    size_t GetLaunchCount() const;

    void Go() override;

    static CMpegCache s_Instance;

private:
    // Reads the map file anew (a missing, unreadable or damaged one counts as
    // empty) and validates it; under the lock.
    void Load();
    bool InCacheFolder(const CString& path) const;

    mutable CCriticalSection m_lock;
    CIndexMap m_map;
    std::vector<CMpegCacheObserver*> m_observers;
    bool m_initialised { false };
    CString m_indexer;
    CString m_folder;
    ULONGLONG m_value { 0 };
    std::set<std::wstring> m_launched;
    HANDLE m_notifyEvent { nullptr };
};

} // namespace QuarnAV
