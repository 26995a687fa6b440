// Samples travelling along an audio pin: a counted reference to one frame.
// The item's users are the frame's contexts, so a command can tell from the
// frame alone whether anyone else still holds it.
#pragma once

#include "Cmd/core/Data.h"

#include "engine/frames/AudioFrame.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Audio {

class CAudioData : public Cmd::CData
{
    DECLARE_DYNAMIC(CAudioData)

public:
    explicit CAudioData(CAudioFrame* frame = nullptr) : m_frame(frame) {}
    // The same frame; no users.
    CAudioData(const CAudioData& other) : CData(other), m_frame(other.m_frame) {}
    ~CAudioData() override;

    // A new item with a copy of the frame's samples; null when memory cannot be had.
    CData* Clone() const override;
    void AddUser() override;
    void RemoveUser() override;
    bool IsShared() const override { return m_frame && m_frame->GetContextCount() > 1; }

    CAudioFrame* GetFrame() const { return m_frame; }
    // Moves this item's users over to the new frame.
    void SetFrame(CAudioFrame* frame);

private:
    Kernel::CPtr<CAudioFrame> m_frame;
};

} // namespace QuarnAV::Cmd::Audio
