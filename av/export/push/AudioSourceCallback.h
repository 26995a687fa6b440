// Feeds the push source from an audio warehouse: every sample is a full
// block of PCM assembled from as many audio frames as it takes (the last one
// of a sample is used up by the next), stamped with the time of its first
// byte. Only the last sample of the stream is partly filled.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/time/TRange.h"
#include "export/push/AVPushSourceCallback.h"

namespace QuarnAV {

class CAudioFrame;
class CAudioWarehouse;

class CAudioSourceCallback : public CAVPushSourceCallback
{
public:
    CAudioSourceCallback(CAudioWarehouse* warehouse, CExporter* exporter);
    ~CAudioSourceCallback() override;

    // Registers with the source and gives it the PCM type of the description
    // and the engine's audio block size; the result of SetMediaType.
    HRESULT SetupAudio(IAVPushSource* source, const CAudioStreamInfo& format);
    bool FillSample(IMediaSample* sample) override;
    void Rewind() override;

private:
    // The next frame, or null at the end of the stream (or when stopped).
    Kernel::CPtr<CAudioFrame> Next(CTRange& range);

    Kernel::CPtr<CAudioWarehouse> m_warehouse;
    Kernel::CPtr<CAudioFrame> m_frame;
    CTRange m_range;
    LONG m_rate { 44100 };
    LONG m_bits { 16 };
    LONG m_channels { 2 };
    bool m_ended { false };
    // Bytes of the current frame already in samples.
    DWORD m_used { 0 };
};

} // namespace QuarnAV
