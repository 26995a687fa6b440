// Describes the streams of a file the reading graphs open, without decoding
// it: every audio and video output of the file's graph is connected to a
// reader renderer of its own, and each connected output is recorded with
// its connection type, the types it offers, its length and its frame or
// sample count. The graph is never run; it is paused only for interleaved
// DV, so that the DV decoder offers its types at each resolution.
#pragma once

#include "readers/dshow/MineGraphBuilder.h"

#include <list>
#include <string>
#include <vector>

namespace QuarnAV {

class CMineMediaDet : public CMineGraphBuilder
{
public:
    struct StreamRecord {
        StreamRecord() = default;
        StreamRecord(const StreamRecord& other);
        StreamRecord& operator=(const StreamRecord& other);
        ~StreamRecord();

        LONGLONG length { 0 };  // 100 ns
        LONG frameCount { -1 };
        LONG sampleCount { -1 };
        CMediaType connectionType;
        std::list<CMediaType> offeredTypes;
        IPin* pin { nullptr };
        IPin* dvInputPin { nullptr };
        IIPDVDec* dvDecoder { nullptr };
    };

    CMineMediaDet() = default;
    ~CMineMediaDet() override;

    HRESULT Open(LPCWSTR path);
    HRESULT GetOutputStreamCount(LONG* count);
    HRESULT SetCurrentStream(LONG index);
    HRESULT GetStreamType(GUID* type);
    HRESULT GetFrameRate(double* rate);
    HRESULT GetStreamLength(double* seconds);
    HRESULT GetFrameCount(LONG* count);
    HRESULT GetSampleCount(LONG* count);
    HRESULT GetMediaTypeCount(ULONG* count);
    // Copies the caller frees with DeleteMediaType.
    HRESULT GetMediaTypes(ULONG first, ULONG count, AM_MEDIA_TYPE** types);

    HRESULT BuildUnconnectedOutputPin(IPin* output) override;
    HRESULT OnReachedRenderer(IPin* output) override;

    const std::vector<StreamRecord>& GetRecords() const { return m_streams; }

private:
    HRESULT ReadStreamInfo(size_t index);
    void AdjustDVPictureAspect(StreamRecord& record);
    // E_POINTER, E_INVALIDARG or S_OK for a query of the current stream.
    HRESULT CheckQuery(const void* out) const;

    std::wstring m_fileName;
    LONG m_currentStream { -1 };
    std::vector<StreamRecord> m_streams;
};

} // namespace QuarnAV
