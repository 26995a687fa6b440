// The time part of every render tree: a stack of timeline transforms that maps the
// time of the clip being described into timeline ticks, and a stack of clip ranges
// that says whether anything is visible at the time being made. Trees nest, one per
// open composite; a nested tree starts from its parent's tops.
//
// Each stack starts with one entry that is never popped, so a replayed list whose
// pushes and pops do not balance still finds a top.
#pragma once

#include "records/RenderUser.h"

#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include "Cmd/core/CmdForward.h"

#include <Common/Tree.h>

#include <deque>

namespace QuarnAV {

class CRenderContext;

class CRenderTree : public QCTree<CRenderTree>, public virtual CRenderUser
{
public:
    CRenderTree(CRenderContext* context, const CTRange& frameRange);
    ~CRenderTree() override;

    // Fills the stacks; called by the creator right after construction (and after
    // the tree was appended under its parent, when it has one).
    virtual void Initialise();

    void PushTimelineTransform(const CTimeXForm& transform) override;
    void PopTimelineTransform() override;
    void PushClipRange(const CTRange& range) override;
    void PopClipRange() override;
    // Narrows every entry of the clip stack, the bottom one too, to a range of
    // local time: no pop can widen the tree beyond it.
    void NarrowClipRanges(const CTRange& range);

    // Graph wiring for trees that build commands directly.
    void ApplyCommand(Cmd::CCmd* command);
    void ApplyTwoInput(Cmd::CPin* second, Cmd::CCmd* command);
    void ApplyThreeInput(Cmd::CPin* second, Cmd::CPin* third, Cmd::CCmd* command);

    CRenderContext* GetContext() const { return m_context; }
    const CTimeXForm& GetTopTimelineTransform() const { return m_transforms.back(); }
    const CTRange& GetTopClipRange() const { return m_clipRanges.back(); }
    size_t GetTransformDepth() const { return m_transforms.size(); }
    size_t GetClipRangeDepth() const { return m_clipRanges.size(); }
    const CTimeXForm& GetLocalToOutput() const { return m_localToOutput; }
    const CTimeXForm& GetOutputToLocal() const { return m_outputToLocal; }
    bool IsInverseValid() const { return m_inverseValid; }
    const CTRange& GetFrameRange() const { return m_frameRange; }
    Cmd::CPin* GetPendingPin() const { return m_pendingPin; }
    void SetPendingPin(Cmd::CPin* pin) { m_pendingPin = pin; }

private:
    void Recompute();

    CRenderContext* m_context;
    std::deque<CTimeXForm> m_transforms;
    std::deque<CTRange> m_clipRanges;
    CTimeXForm m_localToOutput;
    CTimeXForm m_outputToLocal;
    bool m_inverseValid { true };
    CTRange m_frameRange;
    Cmd::CPin* m_pendingPin { nullptr };
};

} // namespace QuarnAV
