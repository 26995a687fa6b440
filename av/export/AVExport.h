// The engine's output while it exports: instead of showing and sounding the
// production warehouses, it hands them to the exporter that writes the file
// (its one child playable, so the play state reaches it), lets the exporter
// feed the export preview, and turns the exporter's progress and completion
// into engine notifications.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/state/Playable.h"
#include "engine/time/TPos.h"
#include "export/ExportObserver.h"

#include <Kernel/Ptr.h>
#include <afxmt.h>

namespace QuarnAV {

class CAudioDevice;
class CAudioWarehouse;
class CClock;
class CExportConfig;
class CExporter;
class CExportOptions;
class CPCMFormat;
class CVideoWarehouse;

class CAVExport : public CPlayable, public CExportObserver
{
public:
    explicit CAVExport(IEngineServices* engine);
    ~CAVExport() override;

    // The output operations every engine output has. An export has no
    // device and no clock, and its formats are the exporter's.
    CAudioWarehouse* GetAudioWarehouse() const { return m_audioWarehouse.Get(); }
    CVideoWarehouse* GetVideoWarehouse() const { return m_videoWarehouse.Get(); }
    // A null warehouse changes nothing.
    void SetAudioWarehouse(CAudioWarehouse* warehouse);
    void SetVideoWarehouse(CVideoWarehouse* warehouse);
    CAudioDevice* GetAudioDevice() const { return nullptr; }
    void SetAudioDevice(CAudioDevice*) {}
    CClock* GetClock() const { return nullptr; }
    void SetClock(CClock*) {}
    // Both need an exporter: the engine asks after Configure.
    void GetVideoFormat(CVideoStreamInfo& format) const;
    const CPCMFormat& GetAudioFormat() const;
    void SetVideoFormat(const CVideoStreamInfo&) {}
    bool SetAudioFormat(const CPCMFormat&) { return false; }

    void SetPreviewWarehouse(CVideoWarehouse* warehouse);
    // Takes the configuration's exporter, or makes one for the option set.
    bool Configure(CExportConfig* config, CExportOptions* options);
    CExporter* GetExporter() const { return m_exporter.Get(); }
    bool HasVideo() const;
    bool HasAudio() const;
    bool IsDVOutput() const;
    CTPos GetProgress();

    void OnExportDone(long result) override;
    void OnExportProgress(const CTPos& position) override;

    void StartFlush() override;
    void EndFlush() override;
    int GetChildObjectCount() override { return m_exporter ? 1 : 0; }
    CPlayable* GetChildObject(int index) override;

private:
    Kernel::CPtr<CExporter> m_exporter;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_previewWarehouse;
    CCriticalSection m_progressLock;
    CTPos m_progress;
};

} // namespace QuarnAV
