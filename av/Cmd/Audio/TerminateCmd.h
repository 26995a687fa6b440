// The last command of every block: hands on the mix in the output's PCM format,
// covering the whole block from position 0.
#pragma once

#include "Cmd/Audio/EffectCmd.h"

namespace QuarnAV::Cmd::Audio {

class CTerminateCmd : public CEffectCmd
{
    DECLARE_DYNCREATE(CTerminateCmd)

public:
    CTerminateCmd() = default;

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CCmd& other) override;
    void GetDescription(CString& text) const override { text = _T("Terminate"); }
    // The input itself when it already is the block in the output format;
    // otherwise a new interleaved block with the input's samples converted
    // into their place (two channels into one at half each; other channel
    // pairings give silence).
    CmdResult Execute() override;

    CTRange m_blockRange;
    int m_sampleRate { 44100 };
    int m_bitsPerSample { 16 };
    int m_channels { 2 };

private:
    // The block in the output format with the input's samples in it; null when
    // it cannot be made.
    Kernel::CPtr<CAudioFrame> MakeBlock(const CAudioFrame& input, LONG length) const;
};

} // namespace QuarnAV::Cmd::Audio
