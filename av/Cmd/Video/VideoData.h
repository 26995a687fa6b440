// A frame travelling along a video pin: a counted reference to one frame.
#pragma once

#include "Cmd/core/FrameData.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

class CVideoData : public Cmd::CFrameData<CVideoFrame, CVideoData>
{
    DECLARE_DYNAMIC(CVideoData)

public:
    using CFrameData::CFrameData;
};

} // namespace QuarnAV::Cmd::Video
