// The MPEG indexer, a program beside the engine that the index cache starts
// for a file without an index: MpegIndexer <media file> <cache folder>
// <map file name>. It has the MPEG parser library write the file's index into
// the cache folder, enters it in the map (a new map file, then renamed over
// the old, under a lock that a second indexer waits for) and signals the
// cache's event. Exit status 0 when the index was entered.
#include "caches/IndexMap.h"
#include "caches/MpegCache.h"

#include <afxfile.h>
#include <mvp5mi.h>
#include <vnpath.h>
#include <vnprocess.h>
#include <windows.h>

#include <cstdio>
#include <string>

using namespace QuarnAV;

namespace {

const wchar_t LockName[] = L"QuarnAV_MpegIndexerLock";

// A stable name for the media file's index: FNV-1a of its path.
CString IndexName(const std::wstring& media)
{
    unsigned long long h = 14695981039346656037ULL;
    for (wchar_t c : media) {
        h ^= (unsigned long long)(unsigned(c));
        h *= 1099511628211ULL;
    }
    CString name;
    name.Format(L"%016llx.vnx", h);
    return name;
}

bool WriteIndex(const std::wstring& media, const CString& index)
{
    HMODULE library = LoadLibraryW(MVP5MI_LIBRARY);
    if (!library)
        return false;
    auto get = [&](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))); };
    auto create = reinterpret_cast<MpegParserCreate>(get(MVP5MI_CREATE));
    auto open = reinterpret_cast<MpegParserOpen>(get(MVP5MI_OPEN));
    auto free = reinterpret_cast<MpegParserFree>(get(MVP5MI_FREE));
    auto write = reinterpret_cast<MpegParserWriteIndex>(get(MVP5MI_WRITE_INDEX));
    if (!create || !open || !free || !write)
        return false;
    MpegParserContext* parser = create(nullptr, nullptr);
    if (!parser)
        return false;
    bool ok = open(parser, VnToNativePath(media.c_str()).c_str()) == 0;
    // Written aside and renamed: a reader never meets half an index.
    const CString part = index + L".part";
    ok = ok && write(parser, VnToNativePath(part).c_str()) == 0
         && MoveFileExW(part, index, MOVEFILE_REPLACE_EXISTING);
    free(parser);
    if (!ok)
        DeleteFileW(part);
    return ok;
}

bool UpdateMap(const CString& mapPath, const std::wstring& media, const CString& index)
{
    CIndexMap map;
    CFile file;
    if (file.Open(mapPath, CFile::modeRead | CFile::shareDenyWrite)) {
        try {
            CArchive ar(&file, CArchive::load, 4096);
            map.Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            // A damaged map is replaced.
            e->Delete();
            map.RemoveAll();
        }
        file.Close();
    }
    map.Validate();
    map.SetIndexes(media.c_str(), index, index);
    const CString part = mapPath + L".new";
    try {
        CFile out(part, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&out, CArchive::store, 4096);
        map.Serialize(ar);
        ar.Close();
        out.Close();
    } catch (CException* e) {
        e->Delete();
        DeleteFileW(part);
        return false;
    }
    return MoveFileExW(part, mapPath, MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int main()
{
    const std::vector<std::wstring> args = VnGetProcessArguments();
    if (args.size() != 4 || args[1].empty() || args[2].empty() || args[3] != CMpegCache::MapFileName) {
        std::fprintf(stderr, "usage: MpegIndexer <media file> <cache folder> MpegIndex.map\n");
        return 2;
    }
    const std::wstring& media = args[1];
    CString folder = args[2].c_str();
    if (folder.Right(1) != L"\\" && folder.Right(1) != L"/")
        folder += L'\\';
    const CString index = folder + IndexName(media);
    if (!WriteIndex(media, index))
        return 1;
    HANDLE lock = CreateMutexW(nullptr, FALSE, LockName);
    if (!lock || WaitForSingleObject(lock, 60000) == WAIT_TIMEOUT) {
        if (lock)
            CloseHandle(lock);
        return 1;
    }
    const bool entered = UpdateMap(folder + args[3].c_str(), media, index);
    ReleaseMutex(lock);
    CloseHandle(lock);
    if (entered)
        if (HANDLE event = CreateEventW(nullptr, FALSE, FALSE, s_MpegCacheEventName)) {
            SetEvent(event);
            CloseHandle(event);
        }
    return entered ? 0 : 1;
}
