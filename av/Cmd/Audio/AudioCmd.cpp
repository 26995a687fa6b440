/*
 * Supplies what audio commands share: passing requested sample ranges from output pins to input
 * pins, typed access to pin data and configurations, and the refusal to be archived.
 * UpdateInputConfigs gathers the output ranges, lets the virtual GetRequiredInputRanges translate
 * them, and puts the answers on the inputs as new configurations.
 */
#include "Cmd/Audio/AudioCmd.h"

#include "Cmd/Audio/AudioConfig.h"
#include "Cmd/Audio/AudioData.h"
#include "Cmd/core/Pin.h"

#include "engine/module/NotImplemented.h"

#include <vector>

namespace QuarnAV::Cmd::Audio {

IMPLEMENT_DYNAMIC(CAudioCmd, CAVCmd)

namespace {

const CAudioConfig* AudioConfigOf(const CPin* pin)
{
    // The cast yields null for a configuration of another kind, so callers handle that just like a
    // missing one.
    return pin ? dynamic_cast<const CAudioConfig*>(pin->GetConfig()) : nullptr;
}

} // namespace

CAudioCmd::CAudioCmd(int inputCount, int outputCount) : CAVCmd(inputCount, outputCount)
{
    SetDataClass(RUNTIME_CLASS(CAudioData));
}

void CAudioCmd::UpdateInputConfigs(int)
{
    const int n = GetInputCount(), m = GetOutputCount();
    if (n == 0)
        return;
    // At least one entry is kept even without outputs, because the default GetRequiredInputRanges
    // reads outputs[0]. Outputs that have no audio configuration leave their entry as a default
    // range.
    std::vector<CTRange> outputs(size_t(std::max(m, 1)));
    std::vector<CTRange> inputs(static_cast<size_t>(n), CTRange());
    for (int i = 0; i < m; ++i)
        if (const CAudioConfig* config = AudioConfigOf(GetOutput(i)))
            outputs[size_t(i)] = config->GetRange();
    GetRequiredInputRanges(inputs.data(), outputs.data());
    for (int i = 0; i < n; ++i) {
        const CAudioConfig config(inputs[size_t(i)]);
        GetInput(i)->ReplaceConfig(&config);
    }
}

void CAudioCmd::GetRequiredInputRanges(CTRange inputs[], const CTRange outputs[])
{
    for (int i = 0; i < GetInputCount(); ++i)
        inputs[i] = outputs[0];
}

CAudioData* CAudioCmd::GetInputData(int i) const
{
    const CPin* pin = GetInput(i);
    return pin ? dynamic_cast<CAudioData*>(pin->GetData()) : nullptr;
}

CAudioFrame* CAudioCmd::GetInputFrame(int i) const
{
    const CAudioData* data = GetInputData(i);
    return data ? data->GetFrame() : nullptr;
}

CTRange CAudioCmd::GetOutputRange(int i) const
{
    const CAudioConfig* config = AudioConfigOf(GetOutput(i));
    return config ? config->GetRange() : CTRange();
}

CTRange CAudioCmd::GetInputRange(int i) const
{
    const CAudioConfig* config = AudioConfigOf(GetInput(i));
    return config ? config->GetRange() : CTRange();
}

void CAudioCmd::RefuseArchive(CArchive& ar, LPCTSTR sourceName, int line, bool reportLoad)
{
    // Storing ends in the exception, so the code below runs for loading, which returns normally
    // and takes nothing from the archive.
    if (ar.IsStoring()) {
        ReportNotImplemented(sourceName, line);
        AfxThrowNotSupportedException();
    }
    if (reportLoad)
        ReportNotImplemented(sourceName, line);
}

} // namespace QuarnAV::Cmd::Audio
