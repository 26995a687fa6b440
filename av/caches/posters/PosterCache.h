// The poster frames made so far, in memory: an exact poster is found at once,
// and one not yet made is answered with the nearest poster of the same source
// meanwhile. Each entry costs its frame's bytes; past the byte or entry limit
// the least recently used entries go until a quarter of the allowance is free.
#pragma once

#include "engine/frames/ContextPtr.h"
#include "engine/frames/VideoFrame.h"
#include "engine/time/TPos.h"

#include <afxmt.h>
#include <atltypes.h>

#include <map>

namespace QuarnAV {

struct CPosterKey
{
    DWORD hash { 0 };  // the source
    CTPos position;
    CSize size;

    bool operator<(const CPosterKey& other) const;
};

struct CPosterItem
{
    CContextPtr<CVideoFrame> frame;  // null for a poster that failed
    int quality { 0 };               // 1 when made by the full-quality pass
};

class CPosterCache
{
public:
    static constexpr DWORD kEntryLimit = 99999;

    explicit CPosterCache(DWORD byteLimit);
    virtual ~CPosterCache() = default;
    CPosterCache(const CPosterCache&) = delete;
    CPosterCache& operator=(const CPosterCache&) = delete;

    enum Found { Found_Exact = 0, Found_Nearest = 1, Found_None = 2 };
    // The poster of the source nearest the position; on a find the position
    // and size become the entry's and the frame (possibly null) comes with a
    // reference.
    int Find(CVideoFrame** frame, DWORD hash, CTPos& position, CSize& size, int& quality);
    // Keyed by the frame's valid size, or the size given for a failed poster.
    void Add(CVideoFrame* frame, DWORD hash, const CTPos& position, const CSize& size, int quality);

    DWORD GetCount();
    DWORD GetBytes();

protected:
    virtual LONGLONG GetClock() const;

private:
    struct CEntry
    {
        CPosterItem item;
        DWORD cost { 0 };
        LONGLONG used { 0 };
    };
    void Tidy();

    const DWORD m_byteLimit;
    DWORD m_bytes { 0 };
    CCriticalSection m_lock;
    std::map<CPosterKey, CEntry> m_entries;
};

} // namespace QuarnAV
