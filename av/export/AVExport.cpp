/*
 * Connects the engine to the exporter that writes the file. Configure picks the exporter,
 * registers this object as its observer and hands it the warehouses kept here; from then on
 * progress and completion come back through the OnExport calls. The exporter may be shared with
 * its configuration and outlive this object, so the observer link is cut whenever the exporter is
 * given up. Progress is read and written under m_progressLock.
 */
#include "export/AVExport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/state/EngineServices.h"
#include "engine/module/LockNow.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/Exporter.h"

namespace QuarnAV {

CAVExport::CAVExport(IEngineServices* engine) : CPlayable(engine) {}

CAVExport::~CAVExport()
{
    // The exporter belongs to its export configuration and serves the next
    // export too: it must not report to this one any more.
    UnobserveChildren();
    if (m_exporter)
        m_exporter->SetObserver(nullptr);
}

void CAVExport::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    if (!warehouse)
        return;
    // Kept even without an exporter, so warehouses may be set before or after Configure, which
    // passes them on.
    m_audioWarehouse = warehouse;
    if (m_exporter && m_exporter->HasAudio())
        m_exporter->SetAudioWarehouse(warehouse);
}

void CAVExport::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    if (!warehouse)
        return;
    m_videoWarehouse = warehouse;
    if (m_exporter && m_exporter->HasVideo())
        m_exporter->SetVideoWarehouse(warehouse);
}

void CAVExport::SetPreviewWarehouse(CVideoWarehouse* warehouse)
{
    if (!warehouse)
        return;
    m_previewWarehouse = warehouse;
    if (m_exporter && m_exporter->HasVideo())
        m_exporter->SetPreviewWarehouse(warehouse);
}

void CAVExport::GetVideoFormat(CVideoStreamInfo& format) const
{
    if (m_exporter)
        format = m_exporter->GetVideoStreamInfo();
}

const CPCMFormat& CAVExport::GetAudioFormat() const
{
    // Static, so that the returned reference stays valid when there is no exporter.
    static const CPCMFormat none;
    return m_exporter ? m_exporter->GetAudioStreamInfo().GetPCMFormat() : none;
}

bool CAVExport::Configure(CExportConfig* config, CExportOptions* options)
{
    // The previous exporter may live on in its configuration and would go on reporting here.
    if (m_exporter)
        m_exporter->SetObserver(nullptr);
    m_exporter = config ? config->GetExporter() : nullptr;
    if (m_exporter) {
        m_exporter->SetObserver(this);
    } else {
        CExporter* made = nullptr;
        if (!CreateExporter(options, this, made))
            return false;
        m_exporter = made;
    }
    if (!m_exporter->SetOptions(options)) {
        // The exporter stays attached after this failure, but the warehouses have not been handed
        // over, so Configure must succeed before an export starts.
        CLockNow lock(&m_progressLock);
        m_progress = CTPos();
        return false;
    }
    const bool video = m_exporter->HasVideo();
    // Null is passed on purpose for a stream the options leave out: a reused exporter could still
    // hold the warehouse of an earlier export.
    m_exporter->SetVideoWarehouse(video ? m_videoWarehouse.Get() : nullptr);
    m_exporter->SetPreviewWarehouse(video ? m_previewWarehouse.Get() : nullptr);
    m_exporter->SetAudioWarehouse(m_exporter->HasAudio() ? m_audioWarehouse.Get() : nullptr);
    return true;
}

bool CAVExport::HasVideo() const
{
    return m_exporter && m_exporter->HasVideo();
}

bool CAVExport::HasAudio() const
{
    return m_exporter && m_exporter->HasAudio();
}

bool CAVExport::IsDVOutput() const
{
    return m_exporter && m_exporter->IsDVOutput();
}

CTPos CAVExport::GetProgress()
{
    CLockNow lock(&m_progressLock);
    return m_progress;
}

void CAVExport::OnExportProgress(const CTPos& position)
{
    CLockNow lock(&m_progressLock);
    // Progress only rises during an export: a report of 3 after 5 leaves 5. Hence the reset in
    // OnExportDone, without which the next export would seem stuck at the old end.
    if (position > m_progress)
        m_progress = position;
}

void CAVExport::OnExportDone(long result)
{
    // The engine is notified before the lock is taken, so its handlers run without it and can
    // still read the last progress.
    if (IEngineServices* engine = GetEngine()) {
        engine->NotifyEndOfStream();
        engine->NotifyDoneExport(result);
    }
    CLockNow lock(&m_progressLock);
    m_progress = CTPos();
}

void CAVExport::StartFlush()
{
    CPlayable::StartFlush();
    if (m_exporter)
        m_exporter->StartFlush();
}

void CAVExport::EndFlush()
{
    CPlayable::EndFlush();
    if (m_exporter)
        m_exporter->EndFlush();
}

CPlayable* CAVExport::GetChildObject(int index)
{
    return index == 0 ? m_exporter.Get() : nullptr;
}

} // namespace QuarnAV
