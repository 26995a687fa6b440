#include "caches/MpegCache.h"

#include "caches/MpegCacheObserver.h"

#include "engine/module/EngineModule.h"
#include "engine/module/LockNow.h"

#include <Common/FileName.h>

#include <afxfile.h>
#include <vnfolders.h>
#include <vnpath.h>
#include <vnprocess.h>

#include <algorithm>
#include <iterator>

namespace QuarnAV {

const wchar_t s_MpegCacheEventName[] = L"QuarnAV_NotifyMpegCacheGotIndex";

CMpegCache CMpegCache::s_Instance;

namespace {

bool EndsWithSeparator(const CString& folder)
{
    const int n = folder.GetLength();
    return n > 0 && (folder[n - 1] == L'\\' || folder[n - 1] == L'/');
}

} // namespace

CMpegCache::CMpegCache()
{
    // Named objects live in the user's own namespace: another process of the
    // same user that made it first shares it, nobody else can.
    m_notifyEvent = ::CreateEventW(nullptr, FALSE, FALSE, s_MpegCacheEventName);
}

CMpegCache::~CMpegCache()
{
    ShutDown();
    if (m_notifyEvent)
        ::CloseHandle(m_notifyEvent);
}

void CMpegCache::ShutDown()
{
    Abort();
    WaitUntilFinished(INFINITE);
}

bool CMpegCache::IsInitialised() const
{
    CLockNow lock(&m_lock);
    return m_initialised;
}

CString CMpegCache::GetMapFilePath() const
{
    // The map file always lies inside the folder, whether or not it was given
    // with its separator.
    CString path = m_folder;
    if (!EndsWithSeparator(path))
        path += L'\\';
    return path + MapFileName;
}

bool CMpegCache::InCacheFolder(const CString& path) const
{
    // Either separator, as the file layer takes both.
    CString folder = m_folder, file = path;
    folder.Replace(L'/', L'\\');
    file.Replace(L'/', L'\\');
    if (!EndsWithSeparator(folder))
        folder += L'\\';
    if (file.GetLength() <= folder.GetLength() || file.Left(folder.GetLength()) != folder)
        return false;
    // Nothing that climbs out of the folder again.
    return file.Mid(folder.GetLength()).Find(L"..") < 0;
}

void CMpegCache::Initialise(LPCWSTR indexer, LPCWSTR folder, ULONGLONG value)
{
    if (!indexer || !*indexer || !folder || !*folder)
        return;
    CLockNow lock(&m_lock);
    m_indexer = indexer;
    m_folder = folder;
    m_value = value;
    QCFileName::CreateFolder(m_folder);
    Load();
    m_initialised = true;
    if (!IsExecuting())
        Start();
}

CString CMpegCache::FindIndexer()
{
    wchar_t module[4096];
    const DWORD length = ::GetModuleFileNameW(GetEngineModule(), module, DWORD(std::size(module)));
    if (length == 0 || length >= std::size(module))
        return CString();
    CString indexer(module);
    const int slash = std::max(indexer.ReverseFind(L'/'), indexer.ReverseFind(L'\\'));
    if (slash < 0)
        return CString();
    indexer = indexer.Left(slash + 1) + L"MpegIndexer";
    const DWORD attributes = ::GetFileAttributesW(indexer);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return CString();
    return indexer;
}

bool CMpegCache::InitialiseForUser()
{
    if (IsInitialised() && IsExecuting())
        return true;
    const CString indexer = FindIndexer();
    const std::string cache = VnGetUserFolder(VnUserFolder::CacheHome);
    if (indexer.IsEmpty() || cache.empty())
        return false;
    // Which media files the user opened is nobody else's business.
    const CString base = VnFromNativePath(cache).c_str();
    const CString own = base + L"\\QuarnAV";
    if (!QCFileName::CreateFolder(base) || !VnCreatePrivateFolder(own))
        return false;
    Initialise(indexer, own + L"\\MpegIndex", 0);
    return IsInitialised();
}

void CMpegCache::Load()
{
    CFile file;
    if (file.Open(GetMapFilePath(), CFile::modeRead | CFile::shareDenyWrite)) {
        try {
            CArchive ar(&file, CArchive::load, 4096);
            m_map.Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            // A damaged map is no map: the indexer writes a new one.
            e->Delete();
            m_map.RemoveAll();
        }
        file.Close();
    }
    m_map.Validate();
}

bool CMpegCache::GetIndex(LPCWSTR path, bool video, CString& index, bool launch)
{
    std::vector<std::wstring> arguments;
    CString program;
    {
        CLockNow lock(&m_lock);
        if (!m_initialised || !path)
            return false;
        const CString found = m_map.GetIndex(path, video);
        // An index is only taken from the cache folder, whatever the map says.
        if (!found.IsEmpty() && InCacheFolder(found)) {
            index = found;
            return true;
        }
        if (!launch || m_launched.count(path))
            return false;
        m_launched.insert(path);
        program = m_indexer;
        arguments = { std::wstring(m_indexer.GetString()), path, std::wstring(m_folder.GetString()), MapFileName };
    }
    // Started with an argument vector, and outside the lock: the indexer's own
    // start cannot hold up the readers' lookups.
    PROCESS_INFORMATION process {};
    if (!VnCreateProcess(program, arguments, &process)) {
        CLockNow lock(&m_lock);
        m_launched.erase(path);
        return false;
    }
    if (process.hProcess)
        ::CloseHandle(process.hProcess);
    if (process.hThread)
        ::CloseHandle(process.hThread);
    return false;
}

size_t CMpegCache::GetLaunchCount() const
{
    CLockNow lock(&m_lock);
    return m_launched.size();
}

void CMpegCache::Register(CMpegCacheObserver* observer)
{
    CLockNow lock(&m_lock);
    m_observers.push_back(observer);
}

void CMpegCache::Unregister(CMpegCacheObserver* observer)
{
    CLockNow lock(&m_lock);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

void CMpegCache::Go()
{
    // The event is the user's: when several processes wait on it, one signal
    // wakes only one of them. So the map's time is looked at too, now and
    // then, and a map written since the last reading is read as if signalled.
    const auto mapTime = [this] {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        if (!::GetFileAttributesExW(GetMapFilePath(), GetFileExInfoStandard, &data))
            return ULONGLONG(0);
        return ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    };
    ULONGLONG readAt = mapTime();
    for (;;) {
        const HANDLE handles[2] = { GetAbortEvent(), m_notifyEvent };
        const DWORD which = ::WaitForMultipleObjects(2, handles, FALSE, kMapCheckMs);
        if (which == WAIT_OBJECT_0 || which == WAIT_FAILED)
            return;
        const ULONGLONG now = mapTime();
        if (which == WAIT_TIMEOUT && now == readAt)
            continue;
        readAt = now;
        CLockNow lock(&m_lock);
        Load();
        // Observers called over a copy: one may unregister itself.
        const auto observers = m_observers;
        for (CMpegCacheObserver* observer : observers)
            observer->OnIndexChanged();
    }
}

} // namespace QuarnAV
