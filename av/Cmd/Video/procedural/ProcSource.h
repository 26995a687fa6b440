// Runs a procedural source's operation (colours, shapes, titles) for the part of
// its project the output asks for.
#pragma once

#include "Cmd/Video/VideoSourceCmd.h"

#include "effects/SourceOp.h"
#include "effects/SourceParams.h"

namespace QuarnAV::Cmd::Video {

class CVideoProcSource : public CVideoSourceCmd
{
    DECLARE_SERIAL(CVideoProcSource)

public:
    CVideoProcSource();
    ~CVideoProcSource() override;

    // Shares the operation, clones the parameter set, keeps the base format.
    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Proc Source"); }
    bool UsesCache() const override { return m_params && m_params->IsResultCached(); }
    // Where the set draws, in project pixels (the scaled project frame unless
    // the kind covers less).
    void GetSourceRect(CRect& out) const override;
    CmdResult Execute(CVideoFrame*& out) override;

    void SetParams(CSourceParams* params);
    CSourceParams* GetParams() const { return m_params; }
    void SetBaseFormat(const CDIBFormat& format) { m_baseFormat = format; }
    const CDIBFormat& GetBaseFormat() const { return m_baseFormat; }

private:
    CDIBFormat m_baseFormat;
    Kernel::CPtr<CSourceOp> m_operation;
    CSourceParams* m_params { nullptr };
};

} // namespace QuarnAV::Cmd::Video
