// Fills one processing composite from a node tree. Each nesting level has a
// pending output, the picture made so far at that level; a consumer's input is
// opened with BeginInput, filled by the next node's Emit and closed with EndInput.
// The two fields of one file frame share one read through a small cache of split
// outputs.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TPos.h"

#include "Cmd/core/CmdForward.h"

#include <Q2DDblRect.h>
#include <afxstr.h>

#include <deque>
#include <list>

namespace QuarnAV {

class CNodeGraphBuilder
{
public:
    explicit CNodeGraphBuilder(Cmd::CComposite* composite);
    ~CNodeGraphBuilder();
    CNodeGraphBuilder(const CNodeGraphBuilder&) = delete;
    CNodeGraphBuilder& operator=(const CNodeGraphBuilder&) = delete;

    Cmd::CPin* EmitSource(Cmd::CCmd* command);
    // Fed by the level's pending output, when there is one.
    Cmd::CPin* EmitFilter(Cmd::CCmd* command);
    void BeginInput(int index);
    void EndInput();
    // sourceField 0 or 1 reads one field of the frame through a split.
    void EmitFileSource(const CString& name, LONG stream, LONG frame, const CVideoStreamInfo& info, int sourceField,
                        const Q2DDblRect& window);
    void EmitFileSourceAt(const CString& name, LONG stream, const CTPos& time, const CVideoStreamInfo& info,
                          const Q2DDblRect& window);
    // Adds a command fed by the pin and answers its output 0.
    Cmd::CPin* AddFed(Cmd::CPin* upstream, Cmd::CCmd* command);
    // The outer level's picture becomes the composite's output; the builder is done.
    void Finish();

    Cmd::CPin* GetPending() const { return m_levels.back(); }
    Cmd::CComposite* GetComposite() const { return m_composite; }

private:
    struct SplitEntry
    {
        LONG stream;
        LONG frame;
        CString name;
        int field;
        CVideoStreamInfo info;
        Cmd::CPin* pin;
    };

    Cmd::CComposite* m_composite;
    std::list<SplitEntry> m_cache;
    std::deque<Cmd::CPin*> m_levels;
    std::deque<Cmd::CPin*> m_consumers;
    bool m_finished { false };
};

} // namespace QuarnAV
