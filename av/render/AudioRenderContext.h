// The render context of one block of output samples: the output's format and the
// resampling filter handed to every file source. The replay wires commands
// straight into the context's composite; after EndRender the result pin is the
// block's mix.
#pragma once

#include "render/RenderContext.h"

#include "engine/formats/AudioStreamInfo.h"

namespace QuarnAV {

class CAudioRenderTree;

namespace Cmd::Audio {
class CNullSource;
}

class CAudioRenderContext : public CRenderContext
{
public:
    explicit CAudioRenderContext(IEngineServices* engine);
    ~CAudioRenderContext() override;

    // The root tree; null before BeginRender and after EndRender.
    CRenderTree* GetTree() override;
    // Silence of the block in the output format.
    Cmd::CCmd* CreateDefaultCommand() override;
    // range: the block in output samples, closed start and open end.
    virtual bool BeginRender(const CTRange& range);
    // The result pin becomes the root's mix (or the default command's output),
    // then the root tree goes.
    virtual void EndRender();

    CAudioRenderTree* GetAudioTree() const { return m_root; }
    // Silence of the block at the output's rate and channel count; with
    // floatSamples planar float samples, else the output's own layout.
    Cmd::Audio::CNullSource* CreateSilence(bool floatSamples) const;
    // The block's length in samples.
    LONG GetBlockLength() const;

    const CAudioStreamInfo& GetOutput() const { return m_output; }
    void SetOutput(const CAudioStreamInfo& output) { m_output = output; }
    // The filter kernel type given to file sources (0: none) and its parameter.
    int GetResampleKernel() const { return m_resampleKernel; }
    void SetResampleKernel(int kernel) { m_resampleKernel = kernel; }
    double GetResampleParameter() const { return m_resampleParameter; }
    void SetResampleParameter(double parameter) { m_resampleParameter = parameter; }

private:
    CAudioStreamInfo m_output { CPCMFormat(44100, 16, 2) };
    CAudioRenderTree* m_root { nullptr };
    int m_resampleKernel { 0 };
    double m_resampleParameter { 0.0 };
};

} // namespace QuarnAV
