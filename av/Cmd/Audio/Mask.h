// Turns a composite's volume and pan envelopes into the per-sample gains of its
// additions. Whatever does not vary over the block is folded into one constant
// matrix that the addition applies itself, so per-sample data is made only for
// envelopes that really vary, and a mask that is constant makes none at all.
#pragma once

#include "Cmd/Audio/SourceCmd.h"

#include "records/Envelope.h"

#include <Kernel/Matrix.h>

#include <memory>
#include <vector>

namespace QuarnAV::Cmd::Audio {

class CMask : public CSourceCmd
{
    DECLARE_DYNCREATE(CMask)

public:
    // What the mask's frame holds per sample.
    enum Kind { NoData = 0, Factor = 1, Matrix = 4 };

    CMask() = default;
    ~CMask() override;

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CCmd& other) override;
    void GetDescription(CString& text) const override { text = _T("Mask"); }
    // Done without a frame when the mask is constant; otherwise one factor
    // channel (kind 1) or four channels of a 2 x 2 matrix per sample (kind 4).
    CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) override;

    void SetLength(int length);
    int GetLength() const { return m_length; }
    // Each stores a copy of the envelope (positions are sample offsets from
    // the block start).
    void AddPanEntry(int mode, const CEnvelope<double>& envelope);
    void AddVolumeEntry(const CEnvelope<double>& envelope);

    // What the addition multiplies by, element by element, besides the
    // per-sample data: the whole gain when nothing varies or only volume
    // varies; a uniform factor on every element when the frame carries the
    // per-sample matrix.
    Kernel::CMatrix<double> GetConstantMatrix();
    bool IsConstant();
    int GetKind();

private:
    struct PanEntry {
        int mode;
        std::unique_ptr<CEnvelope<double>> envelope;
    };

    void Analyse();
    CTRange TestRange() const;

    int m_length { 0 };
    std::vector<PanEntry> m_pans;
    std::vector<std::unique_ptr<CEnvelope<double>>> m_volumes;
    Kernel::CMatrix<double> m_constant { Kernel::CMatrix<double>::Identity(2) };
    int m_kind { NoData };
    bool m_constantMask { true };
    bool m_volumeVaries { false };
    bool m_analysed { false };
};

} // namespace QuarnAV::Cmd::Audio
