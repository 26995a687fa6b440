/*
 * Keeps one owned array of descriptions per stream number, next to the file's path, time and
 * stream count. The slot vector may be shorter than the count, and a slot may be empty; lookups
 * return null for both. Setting a path or count can discard slots, so path and count are best set
 * before the streams are stored. The primary lookups and the completeness test then read the slots
 * in stream order.
 */
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"

namespace QuarnAV {

// The bases are constructed afresh, so a copy does not take over the reference count of its
// source.
CMediaFileStreamsInfo::CMediaFileStreamsInfo(const CMediaFileStreamsInfo& other)
    : Kernel::CRefCount(), CContextCount()
{
    *this = other;
}

CMediaFileStreamsInfo& CMediaFileStreamsInfo::operator=(const CMediaFileStreamsInfo& other)
{
    // Without this check, Clear would destroy the streams about to be cloned.
    if (this == &other)
        return *this;
    Clear();
    m_filePath = other.m_filePath;
    m_modifiedTime = other.m_modifiedTime;
    m_streamCount = other.m_streamCount;
    m_streams.reserve(other.m_streams.size());
    for (const auto& stream : other.m_streams)
        m_streams.emplace_back(stream ? stream->Clone() : nullptr);
    return *this;
}

CMediaFileStreamsInfo::~CMediaFileStreamsInfo() = default;

void CMediaFileStreamsInfo::SetFilePath(LPCTSTR path)
{
    // Copied before Clear, which empties m_filePath, in case the caller's pointer leads into that
    // string.
    CString newPath(path ? path : _T(""));
    if (newPath != m_filePath)
        Clear();
    m_filePath = newPath;
}

void CMediaFileStreamsInfo::SetFileStreamCount(LONG count)
{
    if (count < 0) {
        m_streamCount = -1;
        return;
    }
    m_streamCount = count;
    // Slots up to the count are made as streams arrive: an empty slot and a missing
    // one read alike, and a count from a damaged file allocates nothing.
    if (m_streams.size() > size_t(count))
        m_streams.resize(size_t(count));
}

CMediaStreamInfoArray* CMediaFileStreamsInfo::GetStream(int index) const
{
    if (index < 0 || size_t(index) >= m_streams.size())
        return nullptr;
    return m_streams[size_t(index)].get();
}

CVideoStreamInfoArray* CMediaFileStreamsInfo::GetVideoStream(int index) const
{
    return dynamic_cast<CVideoStreamInfoArray*>(GetStream(index));
}

CAudioStreamInfoArray* CMediaFileStreamsInfo::GetAudioStream(int index) const
{
    return dynamic_cast<CAudioStreamInfoArray*>(GetStream(index));
}

bool CMediaFileStreamsInfo::SetStream(int index, const CMediaStreamInfoArray* stream)
{
    // With a known count of 2, index 2 is refused. With the count unknown, storing index 2 first
    // makes three slots, of which 0 and 1 stay empty.
    if (index < 0 || (m_streamCount >= 0 && index >= m_streamCount))
        return false;
    if (m_streams.size() <= size_t(index))
        m_streams.resize(size_t(index) + 1);
    m_streams[size_t(index)].reset(stream ? stream->Clone() : nullptr);
    return true;
}

int CMediaFileStreamsInfo::GetHeldStreamCount() const
{
    int held = 0;
    for (const auto& stream : m_streams)
        held += stream ? 1 : 0;
    return held;
}

int CMediaFileStreamsInfo::GetMaxHeldStream() const
{
    // The decrement sits in the condition because size_t cannot go below zero; an empty vector
    // skips the loop.
    for (size_t i = m_streams.size(); i-- > 0;)
        if (m_streams[i])
            return int(i);
    return -1;
}

template <class Array, class Info>
Info* CMediaFileStreamsInfo::FindPrimary(LONG* streamIndex) const
{
    if (streamIndex)
        *streamIndex = -1;
    for (size_t i = 0; i < m_streams.size(); ++i) {
        CMediaStreamInfoArray* stream = m_streams[i].get();
        // With slot 0 empty and video in slot 1 the answer is null and the index stays -1, until
        // slot 0 is filled.
        if (!stream)
            return nullptr;
        // A stream of the other kind, or one without formats, is described and can be passed over.
        if (!dynamic_cast<Array*>(stream) || stream->GetFormatCount() < 1)
            continue;
        if (Info* info = dynamic_cast<Info*>(stream->GetFormat(0))) {
            if (streamIndex)
                *streamIndex = LONG(i);
            return info;
        }
    }
    return nullptr;
}

CVideoStreamInfo* CMediaFileStreamsInfo::GetPrimaryVideo(LONG* streamIndex) const
{
    return FindPrimary<CVideoStreamInfoArray, CVideoStreamInfo>(streamIndex);
}

CAudioStreamInfo* CMediaFileStreamsInfo::GetPrimaryAudio(LONG* streamIndex) const
{
    return FindPrimary<CAudioStreamInfoArray, CAudioStreamInfo>(streamIndex);
}

bool CMediaFileStreamsInfo::IsComplete() const
{
    // One video and one audio stream suffice, even if the count is unknown or later slots are
    // empty.
    if (GetPrimaryVideo() && GetPrimaryAudio())
        return true;
    if (m_streamCount < 0)
        return false;
    if (m_streamCount == 0)
        return true;
    // Must precede the loop, which indexes up to the count: SetFileStreamCount never adds slots.
    if (m_streams.size() < size_t(m_streamCount))
        return false;
    for (LONG i = 0; i < m_streamCount; ++i)
        if (!m_streams[size_t(i)])
            return false;
    return true;
}

void CMediaFileStreamsInfo::Clear()
{
    m_streams.clear();
    m_streamCount = -1;
    m_filePath.Empty();
}

} // namespace QuarnAV
