// The MPEG exporter: pictures and sound into one combined MPEG encoder, or,
// when the sound stays LPCM, pictures into the MPEG video encoder and both
// into the MPEG multiplexer (the two sources kept in step). The encoders are
// given the defaults of the MPEG type's preset with the option set's bit
// rates, picture size, frame rate, aspect and interlacing.
#pragma once

#include "export/exporters/DShowExporter.h"

namespace QuarnAV::DX {

class CMpegExporter : public CDShowExporter
{
public:
    CMpegExporter();
    ~CMpegExporter() override;

    static CExporter* Make() { return new CMpegExporter; }

    bool SetOptions(CExportOptions* options) override;
    long GetBitRate() override;

    // The encoders' codes: preset of an MPEG type, frame rate code (0: none),
    // pel aspect code (MPEG-1 and VCD) and display aspect code (the others).
    static long PresetOf(long mpegType);
    static long FrameRateCode(double rate);
    static long PelAspectCode(double pixelAspect, long standard);
    static long DisplayAspectCode(long width, long height, double pixelAspect);
    // The index (1 to 14, 0 for none) of a bit rate in the Layer I or II table.
    static long AudioBitrateIndex(long layer, double bitRate);

protected:
    long AddMultiplexer(CExportOptions* options, IBaseFilter** mux) override;
    long AddVideoCompressor(CExportOptions* options, IPin* upstream, IPin** out) override;
    long AddAudioCompressor(CExportOptions* options, IPin* upstream, IPin** out) override;
    long GetMultiplexerOutput(CExportOptions* options, IBaseFilter* mux, IPin** out) override;

private:
    long ConfigureVideo(CExportOptions* options);
    long ConfigureAudio(CExportOptions* options);
    long ConfigureMultiplexer(IBaseFilter* mux);

    long m_mpegType { 0 };
    long m_standard { 0 };
    bool m_combined { true };
};

} // namespace QuarnAV::DX
