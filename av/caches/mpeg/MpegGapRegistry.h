// Where the time codes of an MPEG file jump ahead, by media path: the video
// reader of a file records each jump it meets, and the audio readers of the
// same file seek rather than read on when a block comes near the end of one.
// One per process; every call holds its lock.
#pragma once

#include "engine/time/TRange.h"

#include <afxmt.h>

#include <list>
#include <map>
#include <string>

namespace QuarnAV {

class CMpegGapRegistry
{
public:
    static CMpegGapRegistry& Instance();

    // Merges the gap into the path's ranges: with the first range it meets or
    // touches, else in order before the first range after it, else at the end.
    void AddGap(LPCWSTR path, const CTRange& gap);
    // True when a gap ends exactly at the position; inside is set when the
    // position lies in a gap (then the answer is false).
    bool IsGapEnd(LPCWSTR path, const CTPos& position, bool& inside);
    // True when the range holds a gap's end or one, two or three seconds after it.
    bool IsNearGapEnd(LPCWSTR path, const CTRange& range);

    void RemoveAll();

private:
    struct Gap {
        LONGLONG start;
        LONGLONG end;
    };
    CCriticalSection m_lock;
    std::map<std::wstring, std::list<Gap>> m_gaps;
};

} // namespace QuarnAV
