// A frame travelling along a video pin. Its users are the frame's contexts, so
// a command can tell from the frame alone whether anyone else still holds it.
#pragma once

#include "Cmd/core/Data.h"

#include "engine/frames/VideoFrame.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Video {

class CVideoData : public Cmd::CData
{
    DECLARE_DYNAMIC(CVideoData)

public:
    explicit CVideoData(CVideoFrame* frame = nullptr) : m_frame(frame) {}
    ~CVideoData() override;

    // A new item with a copy of the frame's pixels.
    CData* Clone() const override;
    void AddUser() override;
    void RemoveUser() override;
    bool IsShared() const override { return m_frame && m_frame->GetContextCount() > 1; }

    CVideoFrame* GetFrame() const { return m_frame; }
    // Moves this item's users over to the new frame.
    void SetFrame(CVideoFrame* frame);

private:
    Kernel::CPtr<CVideoFrame> m_frame;
};

} // namespace QuarnAV::Cmd::Video
