// One frame of a media file's video stream, placed by a transform. The node
// chooses which of the file's stream formats is read, and which field of the
// file frame gives the picture (source code) against what the output wants
// (target code).
#pragma once

#include "render/nodes/VideoNode.h"

#include "engine/formats/VideoStreamInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/time/TPos.h"

#include <Q2DDblRect.h>
#include <Q2DLtPlanar.h>

namespace QuarnAV {

class CFileSourceNode : public CVideoNode
{
public:
    CFileSourceNode(const CString& name, LONG stream, LONG frame, const CVideoStreamInfoArray& available,
                    const CVideoStreamInfo& requested, LONG sourceField, LONG deinterlace, LONG lineDouble,
                    const Q2DLtPlanar& transform, LONG resample, const Q2DDblRect& window);
    // Addresses the frame by time; the frame index is -1.
    CFileSourceNode(const CString& name, LONG stream, const CTPos& time, const CVideoStreamInfoArray& available,
                    const CVideoStreamInfo& requested, LONG sourceField, LONG deinterlace, LONG lineDouble,
                    const Q2DLtPlanar& transform, LONG resample, const Q2DDblRect& window);

    void Emit(CNodeGraphBuilder& builder) override;
    bool HasContent() const override { return m_transform.HasInverse() != FALSE; }
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override;
    void ChooseSourceFormats(bool preferBetter) override;
    void FoldFieldInterpolation() override;
    bool AbsorbKill(LONG field) override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    bool TakeTransform(Q2DLtPlanar& out, LONG& resample) override;
    bool SelectPreferredFormat() override;

    const CString& GetName() const { return m_name; }
    LONG GetFrame() const { return m_frame; }
    LONG GetSourceField() const { return m_sourceField; }
    LONG GetSourceCode() const { return m_sourceCode; }
    LONG GetTargetCode() const { return m_targetCode; }
    const Q2DLtPlanar& GetTransform() const { return m_transform; }
    LONG GetResample() const { return m_resample; }
    const CVideoStreamInfo& GetChosen() const { return m_chosen; }

private:
    Q2DDblRect m_window;
    CString m_name;
    LONG m_stream;
    LONG m_frame;
    CTPos m_time;
    CVideoStreamInfoArray m_available;
    CVideoStreamInfo m_requested;
    CVideoStreamInfo m_chosen;
    LONG m_sourceField;
    LONG m_deinterlace;
    LONG m_lineDouble;
    LONG m_sourceCode;
    LONG m_targetCode { 2 };
    Q2DLtPlanar m_transform;
    LONG m_resample;
};

} // namespace QuarnAV
