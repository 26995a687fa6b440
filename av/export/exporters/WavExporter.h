// The WAV exporter: the export's sound through "Audio Source", an optional
// audio compressor, "WAV Mux" (the engine's own WAV writer filter) and
// "File Writer".
#pragma once

#include "export/exporters/DShowExporter.h"

class CWavDestFilter;

namespace QuarnAV::DX {

class CWavExporter : public CDShowExporter
{
public:
    CWavExporter();
    ~CWavExporter() override;

    static CExporter* Make() { return new CWavExporter; }

    // The direct set-up of an audio capture.
    void SetupFromWarehouses(CExportOptions* options, CDXWarehouse* audio, const AM_MEDIA_TYPE* audioType,
                             long audioBuffer)
    {
        SetupDirect(options, nullptr, nullptr, 0, audio, audioType, audioBuffer);
    }

protected:
    long AddMultiplexer(CExportOptions* options, IBaseFilter** mux) override;
    // The header goes in when streaming stops: a file without one is no WAV file.
    long OnGraphStopped(long result) override;

private:
    void ReleaseDest();

    CWavDestFilter* m_dest { nullptr };
};

} // namespace QuarnAV::DX
