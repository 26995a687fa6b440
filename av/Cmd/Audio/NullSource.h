// Silence of a given length and format: the base every block's mix is added
// onto.
#pragma once

#include "Cmd/Audio/SourceCmd.h"

namespace QuarnAV::Cmd::Audio {

class CNullSource : public CSourceCmd
{
    DECLARE_DYNCREATE(CNullSource)

public:
    CNullSource() = default;

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CCmd& other) override;
    void GetDescription(CString& text) const override { text = _T("Null"); }
    // Float samples are planar, integer ones interleaved.
    CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) override;

    int m_length { 0 };
    int m_sampleRate { 44100 };
    int m_bitsPerSample { 16 };
    int m_channels { 2 };
    bool m_float { false };
};

} // namespace QuarnAV::Cmd::Audio
