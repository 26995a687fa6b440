// Brings the samples of a media file into a block: asks the mine for the file
// ranges its source map names, collects the delivered frames and assembles one
// frame of the block positions the map covers, resampled when the clip's rate
// differs from the output's. Until every request has been delivered it answers
// "not ready".
#pragma once

#include "Cmd/Audio/AudioSourceMap.h"
#include "Cmd/Audio/SourceCmd.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/ContextPtr.h"
#include "engine/frames/AudioBuffer.h"

#include <Kernel/Ptr.h>

#include <memory>
#include <vector>

namespace QuarnAV::Cmd::Audio {

class CFileSource : public CSourceCmd
{
    DECLARE_DYNCREATE(CFileSource)

public:
    CFileSource() = default;
    // Frees the pending list without revoking: the pipeline revokes first.
    ~CFileSource() override;

    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("File Source"); }
    void IssueRequests(const CRequestContext& context, LONG& outstanding) override;
    void RevokeRequests() override;
    CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) override;

    // The map is the source's own; Build it once after creating it.
    CAudioSourceMap& GetSourceMap();
    const CAudioSourceMap* GetSourceMapIfAny() const { return m_map.get(); }

    CTRange m_blockRange;
    CString m_path;
    LONG m_stream { -1 };
    CAudioStreamInfo m_requestFormat;
    ULONG m_readerKey { 0 };

    size_t GetPendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        LONG id;
        CTRange destination;
        CTRange request;
        CTimeXForm transform;
    };

    // Creates the zeroed output buffer at the first delivery; false when it
    // cannot be had.
    bool EnsureOutput();
    void PlaceFrames(const Pending& entry, const std::vector<CContextPtr<CAudioFrame>>& frames);
    void ResampleFrames(const Pending& entry, const std::vector<CContextPtr<CAudioFrame>>& frames);

    std::unique_ptr<CAudioSourceMap> m_map;
    std::vector<Pending> m_pending;
    Kernel::CPtr<CAudioBuffer> m_output;
};

} // namespace QuarnAV::Cmd::Audio
