// Scales a picture horizontally only, through the deformer.
#pragma once

#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

// Holds the parameters of a scale whose work is done once, in CHScale. The rectangle methods and
// Execute ask ScaleY for the height, and Execute also asks Resample and ZeroOffset, so a subclass
// changes the result by overriding these and need not repeat the deformer code. Here they leave
// the height unscaled and pass on the stored option.
class CHScale : public CVideoEffectCmd
{
    DECLARE_SERIAL(CHScale)

public:
    CHScale() = default;
    CHScale(double sx, LONG resample) : m_sx(sx), m_resample(resample) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text.Format(_T("HScale, %.3lf"), m_sx); }
    bool IsIdentity() const override;
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

protected:
    // The scales and resampling of this command; CPreScale scales both ways.
    virtual double ScaleY() const { return 1.0; }
    virtual LONG Resample() const { return m_resample; }
    virtual bool ZeroOffset() const { return false; }

    double m_sx { 1.0 };
    LONG m_resample { 0 };
};

// Scales both ways with the nearest pixel.
class CPreScale : public CHScale
{
    DECLARE_SERIAL(CPreScale)

public:
    CPreScale() = default;
    CPreScale(double sx, double sy, LONG keptField) : CHScale(sx, 0), m_sy(sy), m_keptField(keptField) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;

protected:
    double ScaleY() const override { return m_sy; }
    LONG Resample() const override { return 0; }
    bool ZeroOffset() const override { return true; }

private:
    double m_sy { 1.0 };
    // Has no part in the scaling; it is copied, described and serialized, so two commands that
    // differ only here serialize differently.
    LONG m_keptField { 2 };
};

} // namespace QuarnAV::Cmd::Video
