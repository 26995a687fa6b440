// The base of the exporters that write a file through a DirectShow graph of
// their own: one push source per stream ("Video Source", "Audio Source") fed
// from the warehouses, an optional compressor per stream, the kind's
// multiplexer and the "File Writer". The graph has no reference clock, so the
// file is written as fast as the engine makes frames.
//
// An export writes beside the target under a working name and renames the
// file over the target only when it completed; a failure or a cancel removes
// the working file, so that whatever had the target's name stays as it was.
// A capture set up directly writes the target itself.
#pragma once

#include "export/Exporter.h"
#include "export/dx/DXMediaType.h"

#include <mutex>
#include <vector>

struct IBaseFilter;
struct IGraphBuilder;
struct IMediaControl;
struct IMediaEvent;
struct IPin;
struct IAVPushSource;

namespace QuarnAV {

class CAVPushSourceCallback;
class CDXWarehouse;


namespace DX {

class CDShowExporter : public CExporter
{
public:
    CDShowExporter();
    ~CDShowExporter() override;

    bool IsDVOutput() override { return m_dv; }
    bool SetOptions(CExportOptions* options) override;
    bool Prepare() override;
    bool Teardown() override;
    bool SupportsVideoCompressionQuality() override;
    long GetBitRate() override;
    // The compressor's property pages; the settings made there are kept by
    // the exporter (they outlive the graph) and given to the video compressor
    // each time a graph is built.
    void ShowCodecProperties(HWND parent, bool video) override;
    bool CanShowCodecProperties(HWND parent, bool video) override;

    // One audio format as the choice compares it.
    struct AudioFormatValues
    {
        LONG bitRate;
        LONG samplesPerSecond;
        LONG bits;
        LONG channels;
    };
    // The index of the format nearest to what is asked (channels, then rate,
    // then bits when 8 or 16 are asked, then bit rate); -1 when none is left.
    static int ChooseAudioFormat(const std::vector<AudioFormatValues>& formats, LONG bitRate, LONG samplesPerSecond,
                                 LONG bits, LONG channels);

    // The graph's results.
    static constexpr long kBuildFailed = long(0x80040002);
    static constexpr long kRunFailed = long(0x80040003);
    static constexpr long kDeviceLost = long(0x80040004);
    static constexpr long kErrorAbort = long(0x80040005);
    static constexpr long kUserAbort = long(0x80040006);

protected:
    long Export() override;
    void OnAbort() override;

    virtual long BuildGraph(CExportOptions* options);
    virtual long AddMultiplexer(CExportOptions* options, IBaseFilter** mux) = 0;
    virtual long AddVideoCompressor(CExportOptions* options, IPin* upstream, IPin** out);
    virtual long AddAudioCompressor(CExportOptions* options, IPin* upstream, IPin** out);
    virtual long GetMultiplexerOutput(CExportOptions* options, IBaseFilter* mux, IPin** out);
    // After the graph stopped: the export's result given what the graph said.
    virtual long OnGraphStopped(long result) { return result; }

    // The direct set-up of a capture: DirectShow samples of these types.
    void SetupDirect(CExportOptions* options, CDXWarehouse* video, const AM_MEDIA_TYPE* videoType, long videoBuffer,
                     CDXWarehouse* audio, const AM_MEDIA_TYPE* audioType, long audioBuffer);
    bool IsDirect() const { return m_direct; }

    IGraphBuilder* Graph() const { return m_graph; }
    // Adds a filter made by the caller (held by the graph from then on).
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name);
    // A filter of the system by class, added under the name.
    HRESULT AddSystemFilter(const GUID& clsid, LPCWSTR name, IBaseFilter** filter);
    // The n-th pin of that direction, borrowed (no reference).
    static IPin* GetInputPin(IBaseFilter* filter, int n);
    static IPin* GetOutputPin(IBaseFilter* filter, int n);

    // The compressors the codec questions and the saved settings address
    // (each held; null for none).
    void HoldCompressors(IBaseFilter* video, IBaseFilter* audio);
    IBaseFilter* GetVideoCompressor() const { return m_videoCompressor; }
    IBaseFilter* GetAudioCompressor() const { return m_audioCompressor; }
    // The streams' source callbacks while the graph exists (not held).
    CAVPushSourceCallback* GetVideoCallback() const { return m_videoCallback; }
    CAVPushSourceCallback* GetAudioCallback() const { return m_audioCallback; }

    bool m_dv { false };

private:
    // The formats the audio compressor offers, into the option set's list.
    void EnumAudioCompressorFormats(IBaseFilter* compressor);
    // The format asked for by the option set and the stream description.
    void RequestedAudioFormat(CExportOptions* options, LONG& bitRate, LONG& rate, LONG& bits, LONG& channels);
    // Chooses among the compressor's formats; false when none was chosen.
    bool ChooseAudioFormat(LONG bitRate, LONG rate, LONG bits, LONG channels);
    HRESULT SetAudioCompressorFormat(CExportOptions* options, IPin* output);
    // Makes the stream's push source and its callback; the source's output.
    long AddSource(bool video, IPin** out);
    // Joins two filters with a converter between them; removed again on failure.
    HRESULT InsertFilterBetween(const GUID& clsid, IPin* upstream, IBaseFilter* downstream);
    void ReleaseGraph();
    // After a pass that only prepared the encoder: waits for the production
    // to restart and runs the graph again; S_OK to go on waiting for events.
    long RunNextPass();
    // The name the File Writer writes: the working name during an export.
    CString OutputName(CExportOptions* options) const;

    IGraphBuilder* m_graph { nullptr };
    IMediaControl* m_control { nullptr };
    IMediaEvent* m_events { nullptr };
    IBaseFilter* m_videoCompressor { nullptr };
    IBaseFilter* m_audioCompressor { nullptr };
    std::mutex m_callbackLock;
    CAVPushSourceCallback* m_videoCallback { nullptr };
    CAVPushSourceCallback* m_audioCallback { nullptr };
    IAVPushSource* m_videoSource { nullptr };
    IAVPushSource* m_audioSource { nullptr };
    bool m_direct { false };
    Kernel::CPtr<CDXWarehouse> m_videoDirect;
    Kernel::CPtr<CDXWarehouse> m_audioDirect;
    CDXMediaType m_videoType;
    CDXMediaType m_audioType;
    long m_videoBuffer { 0 };
    long m_audioBuffer { 0 };
    std::vector<CDXMediaType> m_audioFormats;
    CDXMediaType m_chosenAudioFormat;
    CString m_workingName;
    bool m_comStarted { false };
    // The settings the compressor saved after its pages were shown; empty
    // for none.
    std::vector<BYTE> m_savedSettings;
};

} // namespace DX
} // namespace QuarnAV
