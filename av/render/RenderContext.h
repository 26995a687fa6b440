// What stays fixed while a recorded timeline is evaluated for one time: the range
// being made, the maps between output and timeline time, the engine, and the
// processing composite the audio side wires its commands into. It owns the root
// render tree that the record list is replayed onto.
#pragma once

#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include "Cmd/core/CmdForward.h"

namespace QuarnAV {

class IEngineServices;
class CRenderTree;

class CRenderContext
{
public:
    explicit CRenderContext(IEngineServices* engine);
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;

    virtual CRenderTree* GetTree() = 0;
    // A new command that renders nothing for this context.
    virtual Cmd::CCmd* CreateDefaultCommand() = 0;

    bool SetRange(const CTRange& range);
    const CTRange& GetRange() const { return m_range; }
    IEngineServices* GetEngine() const { return m_engine; }
    const CTimeXForm& GetTimelineToOutput() const { return m_timelineToOutput; }
    const CTimeXForm& GetOutputToTimeline() const { return m_outputToTimeline; }
    void SetTimelineToOutput(const CTimeXForm& transform) { m_timelineToOutput = transform; }
    void SetOutputToTimeline(const CTimeXForm& transform) { m_outputToTimeline = transform; }

    // Graph wiring for trees that build commands directly; each answers the new
    // command's output pin 0.
    Cmd::CPin* AddSource(Cmd::CCmd* command);
    Cmd::CPin* AddFilter(Cmd::CPin* upstream, Cmd::CCmd* command);
    Cmd::CPin* AddTwoInput(Cmd::CPin* pin0, Cmd::CPin* pin1, Cmd::CCmd* command);
    // Input 2 is joined only when pin2 is given.
    Cmd::CPin* AddThreeInput(Cmd::CPin* pin0, Cmd::CPin* pin1, Cmd::CPin* pin2, Cmd::CCmd* command);
    // The root tree's last output becomes the result; without one, a default command.
    void Finish();

    Cmd::CComposite* GetComposite() const { return m_composite; }
    Cmd::CPin* GetResultPin() const { return m_resultPin; }
    void SetResultPin(Cmd::CPin* pin) { m_resultPin = pin; }

private:
    CTRange m_range;
    CTimeXForm m_timelineToOutput;
    CTimeXForm m_outputToTimeline;
    IEngineServices* m_engine;
    Cmd::CComposite* m_composite;
    Cmd::CPin* m_resultPin { nullptr };
};

} // namespace QuarnAV
