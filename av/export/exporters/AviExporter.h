// The AVI exporter: "Video Source" and "Audio Source" with their optional
// compressors into "AVI Mux" and the "File Writer". DV frames go in as a
// video stream of their own (type 2), or, for a type-1 file, through
// "DV Mux" into one interleaved stream.
#pragma once

#include "export/exporters/DShowExporter.h"

namespace QuarnAV::DX {

class CAviExporter : public CDShowExporter
{
public:
    CAviExporter();
    ~CAviExporter() override;

    static CExporter* Make() { return new CAviExporter; }

    // The direct set-up of an AV capture.
    void SetupFromWarehouses(CExportOptions* options, CDXWarehouse* video, const AM_MEDIA_TYPE* videoType,
                             long videoBuffer, CDXWarehouse* audio, const AM_MEDIA_TYPE* audioType, long audioBuffer)
    {
        SetupDirect(options, video, videoType, videoBuffer, audio, audioType, audioBuffer);
    }

    // Interleaving, master stream and index of the multiplexer for an export
    // or (direct) a capture.
    long ConfigureAviMux(IBaseFilter* mux, CExportOptions* options, bool direct, bool type1);

protected:
    long AddMultiplexer(CExportOptions* options, IBaseFilter** mux) override;
    long GetMultiplexerOutput(CExportOptions* options, IBaseFilter* mux, IPin** out) override;

private:
    long CreateAviMux(CExportOptions* options, IBaseFilter** mux);
    bool IsType1(CExportOptions* options) const;
};

} // namespace QuarnAV::DX
