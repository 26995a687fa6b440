/*
 * Stores the shot values of one stream as a header followed by fixed-size records, and picks the
 * shots out of them. A writer calls Open, WriteHeader, AppendShot for each value and finally
 * RewriteHeader, which puts the real count in place of the 0 written first. A reader's Open checks
 * the header and loads the count and key, and ReadShots then applies a threshold and a minimum
 * gap.
 */
#include "caches/shots/ShotFile.h"

#include "caches/CacheFileBytes.h"

#include <cstring>
#include <limits>

namespace QuarnAV {

using namespace CacheFileBytes;

namespace {

const char kShotIdentifier[16] = { 'Q', 'u', 'a', 'r', 'n', ' ', 'S', 'h', 'o', 't', ' ', 'I', 'n', 'd', 'e', 'x' };
constexpr BYTE kShotVersion = 2;
constexpr DWORD kShotKeyBlockVersion = 1;

// The fields are packed: the version is a single byte at 20, so the numbers after it lie at odd
// offsets.
enum : size_t {
    kShotAtSize = 0,
    kShotAtIdentifier = 4,
    kShotAtVersion = 20,
    kShotAtCount = 21,
    kShotAtRecordSize = 25,
    kShotAtKeyVersion = 29,
    kShotAtKey = 33,
};

// a + b, held at the ends of the range: positions read from a file may be anywhere.
LONGLONG AddHeld(LONGLONG a, LONGLONG b)
{
    LONGLONG sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<LONGLONG>::max() : std::numeric_limits<LONGLONG>::min();
    return sum;
}

} // namespace

// Hash 0x1A2B gives 00001a2b.sht. The folder is joined as it is, so it must end with its
// separator.
CString MakeShotFileName(const CString& folder, DWORD hash)
{
    CString name;
    name.Format(_T("%.8x.sht"), unsigned(hash));
    return folder + name;
}

// Writing empties an existing file and leaves the header to WriteHeader. Reading succeeds only
// with a valid header; otherwise the file is closed again.
bool CShotFile::Open(LPCTSTR path, bool forWriting)
{
    if (forWriting)
        return CFile::Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive) != FALSE;
    if (!CFile::Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    bool ok = false;
    try {
        ok = ReadHeader();
    } catch (CException* e) {
        e->Delete();
    }
    if (!ok)
        Close();
    return ok;
}

void CShotFile::EncodeHeader(BYTE* header) const
{
    std::memset(header, 0, kHeaderBytes);
    Put32(header + kShotAtSize, kHeaderBytes);
    std::memcpy(header + kShotAtIdentifier, kShotIdentifier, sizeof(kShotIdentifier));
    header[kShotAtVersion] = kShotVersion;
    Put32(header + kShotAtCount, m_count);
    Put32(header + kShotAtRecordSize, kRecordBytes);
    Put32(header + kShotAtKeyVersion, kShotKeyBlockVersion);
    std::memcpy(header + kShotAtKey, m_key.bytes, CMediaFileKey::kSize);
}

// Leaves the file position just behind the header, where AppendShot continues without seeking.
bool CShotFile::WriteHeader(const CMediaFileKey& key)
{
    m_count = 0;
    m_key = key;
    BYTE header[kHeaderBytes];
    EncodeHeader(header);
    try {
        SeekToBegin();
        Write(header, kHeaderBytes);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

bool CShotFile::AppendShot(LONGLONG position, double value)
{
    BYTE record[kRecordBytes];
    std::memcpy(record, &position, 8);
    std::memcpy(record + 8, &value, 8);
    try {
        Write(record, kRecordBytes);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // Counted only after the write succeeded, so a failed record is not in the header's count.
    ++m_count;
    return true;
}

// Leaves the file position at the first record, so an append after this would overwrite it.
bool CShotFile::RewriteHeader()
{
    BYTE header[kHeaderBytes];
    EncodeHeader(header);
    try {
        SeekToBegin();
        Write(header, kHeaderBytes);
        Flush();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

bool CShotFile::ReadHeader()
{
    m_count = 0;
    BYTE header[kHeaderBytes] = {};
    SeekToBegin();
    if (Read(header, 4) != 4)
        return false;
    // Only the size this version writes: an older file without the key block
    // is stale, and a stored size is never a read length.
    if (Get32(header + kShotAtSize) != kHeaderBytes)
        return false;
    if (Read(header + 4, kHeaderBytes - 4) != kHeaderBytes - 4)
        return false;
    if (std::memcmp(header + kShotAtIdentifier, kShotIdentifier, sizeof(kShotIdentifier)) != 0 || header[kShotAtVersion] != kShotVersion
        || Get32(header + kShotAtRecordSize) != kRecordBytes || Get32(header + kShotAtKeyVersion) != kShotKeyBlockVersion)
        return false;
    const DWORD count = Get32(header + kShotAtCount);
    // Never longer than its records; a shorter file is found out by ReadShots.
    const ULONGLONG length = GetLength();
    // Also refuses a file whose run never reached RewriteHeader: its count is still 0 while
    // records follow. The product is formed in 64 bits, so a large count cannot wrap.
    if (length > 0xFFFFFFFFull || length > ULONGLONG(kHeaderBytes) + ULONGLONG(count) * kRecordBytes)
        return false;
    m_count = count;
    std::memcpy(m_key.bytes, header + kShotAtKey, CMediaFileKey::kSize);
    return true;
}

// Keeps the strongest value of each group closer than the gap. With threshold 0.3 and gap 10, the
// records 100/0.5, 105/0.8, 112/0.4 and 130/0.6 give shots at 105 and 130: 105 replaces 100, 112
// is weaker and within 10 of 105, and 130 settles 105. After a false return the list may hold the
// shots found so far.
bool CShotFile::ReadShots(std::vector<CTPos>& shots, double threshold, CTDur minimumGap)
{
    std::vector<CTPos>().swap(shots);
    const LONGLONG gap = minimumGap.Ticks();
    LONGLONG previousPosition = 0;
    double previousValue = 1.0;
    LONGLONG lastShot = 0;
    bool open = false;
    LONGLONG candidate = 0;
    double candidateValue = 0;
    try {
        Seek(LONGLONG(kHeaderBytes), CFile::begin);
        for (DWORD i = 0; i < m_count; ++i) {
            BYTE record[kRecordBytes];
            if (Read(record, kRecordBytes) != kRecordBytes)
                return false;
            LONGLONG position = 0;
            double value = 0;
            std::memcpy(&position, record, 8);
            std::memcpy(&value, record + 8, 8);
            bool test = true;
            if (open) {
                if (position < AddHeld(candidate, gap)) {
                    if (value > candidateValue) {
                        candidate = position;
                        candidateValue = value;
                    }
                    test = false;
                } else {
                    shots.emplace_back(candidate);
                    lastShot = candidate;
                    open = false;
                }
            }
            // A value no higher than that of the record directly before it is the tail of the same
            // change and opens nothing. Since lastShot starts at 0, no shot lies closer to the
            // start than the gap.
            if (test && value > threshold && position >= AddHeld(lastShot, gap)
                && (value > previousValue || position > AddHeld(previousPosition, 1))) {
                open = true;
                candidate = position;
                candidateValue = value;
            }
            previousPosition = position;
            previousValue = value;
        }
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // The last candidate has no later record to settle it.
    if (open)
        shots.emplace_back(candidate);
    return true;
}

} // namespace QuarnAV
