// The pipeline of one video frame: replays the timeline into a video render
// context (once per field when interlaced output is made field by field), puts the
// device transform and the acceptable output formats above the node tree,
// simplifies it, emits the graph and simplifies that.
#pragma once

#include "pipeline/AVQuality.h"
#include "pipeline/Pipeline.h"

#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TimeXForm.h"

#include <Q2DLtGeneral.h>
#include <atltypes.h>

namespace QuarnAV {

class CVideoNode;
class CVideoFrame;

namespace Rec {
class CRecList;
}

// Output-format flags of Prepare.
enum : unsigned {
    VideoOutput_Own = 0x1,
    VideoOutput_Plain = 0x2,
    VideoOutput_Alpha = 0x4,
    VideoOutput_Single = 0x8,
    VideoOutput_Extra = 0x10,
    VideoOutput_TopDown = 0x20,
    VideoOutput_BottomUp = 0x40,
};

class CVideoPipeline : public CPipeline
{
public:
    CVideoPipeline(IEngineServices* engine, Cmd::CDataCache* cache) : CPipeline(engine, cache) {}
    ~CVideoPipeline() override;

    // k is the timeline frame index; frameToTicks maps frame indices to ticks.
    void Prepare(const CTPos& k, const Rec::CRecList* records, const CTimeXForm& frameToTicks,
                 const CVideoStreamInfo& output, const CVideoRenderOptions& options, const CVideoQuality& quality,
                 unsigned flags, const Q2DLtBase& deviceTransform, const CRect& deviceRect);
    void Build(bool optimise, bool dump) override;
    int Poll() override;
    // The frame on the composite's output, with a reference for the caller; null
    // when there is none.
    CVideoFrame* GetOutputFrame() const;
    void SetAllocator();

    CVideoNode* GetNodeTree() const { return m_tree; }
    // The tree as text, one node a line.
    CString DumpTree() const;

private:
    CRect m_deviceRect;
    Q2DLtGeneral m_deviceTransform;
    CVideoNode* m_tree { nullptr };
};

} // namespace QuarnAV
