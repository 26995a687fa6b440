/*
 * Keeps an owned list of stream descriptions in which an entry may be null. Copies go through
 * CMediaStreamInfo::Clone, which keeps the kind and maps null to null, so callers still own what
 * they pass in. Lookups hand out pointers to the array's own entries, valid until the entry is
 * replaced or removed.
 */
#include "engine/formats/MediaStreamInfoArray.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"

namespace QuarnAV {

CMediaStreamInfoArray::CMediaStreamInfoArray(const CMediaStreamInfoArray& other)
{
    *this = other;
}

CMediaStreamInfoArray& CMediaStreamInfoArray::operator=(const CMediaStreamInfoArray& other)
{
    // Without this test, clearing the list would destroy the source before it is copied.
    if (this == &other)
        return *this;
    m_formats.clear();
    m_formats.reserve(other.m_formats.size());
    for (const auto& info : other.m_formats)
        m_formats.emplace_back(CMediaStreamInfo::Clone(info.get()));
    return *this;
}

CMediaStreamInfoArray::~CMediaStreamInfoArray() = default;

void CMediaStreamInfoArray::SetFormatCount(int count)
{
    m_formats.resize(size_t(count < 0 ? 0 : count));
}

CMediaStreamInfo* CMediaStreamInfoArray::GetFormat(int index) const
{
    if (index < 0 || size_t(index) >= m_formats.size())
        return nullptr;
    return m_formats[size_t(index)].get();
}

CVideoStreamInfo* CMediaStreamInfoArray::GetVideoFormat(int index) const
{
    return dynamic_cast<CVideoStreamInfo*>(GetFormat(index));
}

CAudioStreamInfo* CMediaStreamInfoArray::GetAudioFormat(int index) const
{
    return dynamic_cast<CAudioStreamInfo*>(GetFormat(index));
}

void CMediaStreamInfoArray::SetFormat(int index, const CMediaStreamInfo* info)
{
    if (index < 0 || size_t(index) >= m_formats.size())
        return;
    // The copy is made before the old entry is deleted, so info may point to that very entry.
    m_formats[size_t(index)].reset(CMediaStreamInfo::Clone(info));
}

void CMediaStreamInfoArray::AddFormat(const CMediaStreamInfo* info)
{
    m_formats.emplace_back(CMediaStreamInfo::Clone(info));
}

} // namespace QuarnAV
