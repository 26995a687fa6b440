// The base of the commands of a block's audio graph. Every pin carries
// CAudioData; configurations travel upstream as CAudioConfig (a range of block
// sample positions). Audio results are never kept in the result cache, cost
// nothing to plan with, and audio commands are never stored.
#pragma once

#include "Cmd/core/AVCmd.h"

#include "engine/time/TRange.h"

namespace QuarnAV {
class CAudioFrame;
}

namespace QuarnAV::Cmd::Audio {

class CAudioData;

class CAudioCmd : public Cmd::CAVCmd
{
    DECLARE_DYNAMIC(CAudioCmd)

public:
    CAudioCmd(int inputCount, int outputCount);

    // Carries the outputs' ranges to the inputs through GetRequiredInputRanges.
    void UpdateInputConfigs(int index) override;
    bool UsesCache() const override { return false; }
    double GetOwnCost() const override { return 0.0; }

    // The ranges the inputs need for the outputs' ranges: output 0's by default.
    virtual void GetRequiredInputRanges(CTRange inputs[], const CTRange outputs[]);

    // The item on an input, or null when it is not audio data.
    CAudioData* GetInputData(int i) const;
    // Its frame, or null.
    CAudioFrame* GetInputFrame(int i) const;
    // Empty when the pin has no audio configuration.
    CTRange GetOutputRange(int i) const;
    CTRange GetInputRange(int i) const;

protected:
    // What a command does when asked to go into an archive: it cannot. Storing
    // reports the not-implemented message and throws, so a hash of a graph with
    // audio commands is refused rather than made of nothing; loading reports
    // only for the commands that say so.
    static void RefuseArchive(CArchive& ar, LPCTSTR sourceName, int line, bool reportLoad);
};

} // namespace QuarnAV::Cmd::Audio
