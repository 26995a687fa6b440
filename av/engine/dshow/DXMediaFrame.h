// A media frame over a DirectShow media sample, as capture graphs deliver
// them: the frame holds the sample with a COM reference. A sample cannot be
// copied, so such a frame has no clone.
#pragma once

#include "engine/frames/MediaFrame.h"

#include <strmif.h>

namespace QuarnAV {

class CDXMediaFrame : public CMediaFrame
{
public:
    CDXMediaFrame() = default;
    // A new frame without a sample.
    CDXMediaFrame(const CDXMediaFrame& other);
    ~CDXMediaFrame() override;

    void SetIMediaSample(IMediaSample* pSample);
    // With a reference the caller releases; null when there is none.
    void GetIMediaSample(IMediaSample** ppSample) const;

    CMediaFrame* Clone() const override { return nullptr; }
    // The sample's data length; 0 without a sample.
    LONG GetDataSize() const override;

private:
    IMediaSample* m_pSample { nullptr };
};

} // namespace QuarnAV
