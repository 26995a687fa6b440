// The format descriptions a source offers for one stream, narrowed down by
// filters: each removes every description that cannot deliver the value asked
// for (and, by its last argument, those that do not state the member); null
// entries and descriptions of the other kind always go. Copies share the
// descriptions; CopyContents makes new ones.
#pragma once

#include "readers/formats/MediaFormat.h"

#include <Kernel/Ptr.h>

#include <list>

namespace QuarnAV {

class CMediaFormatList : public std::list<Kernel::CPtr<CMediaFormat>>
{
public:
    CMediaFormatList() = default;
    CMediaFormatList(const CMediaFormatList&) = default;
    CMediaFormatList& operator=(const CMediaFormatList&) = default;
    ~CMediaFormatList() = default;

    MediaType GetMediaType() const { return m_mediaType; }
    void SetMediaType(MediaType type) { m_mediaType = type; }

    void FilterByBitrate(LONG bitrate, bool dropUnstated);
    void FilterByFourCC(DWORD fourCC, LONG bitdepth, bool dropUnstated);
    void FilterByVideoStandard(LONG standard, bool dropUnstated);
    void FilterByFrameSize(SIZE size, bool dropUnstated);
    void FilterByFrameRate(LONGLONG rate, bool dropUnstated);
    void FilterByAspectRatio(LONG ratio, bool dropUnstated);
    void FilterByAudioChannel(LONG channels, bool dropUnstated);
    void FilterByAudioBitdepth(LONG bitdepth, bool dropUnstated);
    void FilterByAudioFrequency(LONG frequency, bool dropUnstated);

    // The other list's media type and a clone of each of its entries.
    void CopyContents(const CMediaFormatList& other);
    void Swap(CMediaFormatList& other);

private:
    MediaType m_mediaType { MediaType_Unknown };
};

} // namespace QuarnAV
