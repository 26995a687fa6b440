/*
 * Holds one option set, makes an exporter for it on demand and forwards the codec questions to
 * that exporter. CreateExportOptions chooses the set and resets the rest; the first successful
 * Start then makes, configures and prepares the exporter, while nested ones only count. Each
 * forwarded question checks for an exporter first, so it may be asked at any time.
 */
#include "export/ExportConfig.h"
#include "export/exporters/QuickTimeExporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "export/CreateExporter.h"
#include "export/Exporter.h"

#include <wmsdkidl.h>

#include <vector>

namespace QuarnAV {

CExportConfig::CExportConfig()
    : m_audioWarehouse(new CAudioWarehouse), m_videoWarehouse(new CVideoWarehouse)
{
}

// The reference count base is constructed anew instead of copied: the copy has owners of its own.
// Assignment leaves the base alone for the same reason.
CExportConfig::CExportConfig(const CExportConfig& other)
    : Kernel::CRefCount(), m_exporter(other.m_exporter), m_audioWarehouse(other.m_audioWarehouse),
      m_videoWarehouse(other.m_videoWarehouse), m_options(other.m_options), m_startCount(other.m_startCount)
{
}

CExportConfig& CExportConfig::operator=(const CExportConfig& other)
{
    m_exporter = other.m_exporter;
    m_audioWarehouse = other.m_audioWarehouse;
    m_videoWarehouse = other.m_videoWarehouse;
    m_options = other.m_options;
    m_startCount = other.m_startCount;
    return *this;
}

CExportConfig::~CExportConfig() = default;

void CExportConfig::CreateExportOptions(CExportOptions::FileType type)
{
    // The exporter goes together with the options: Start makes one only when there is none, so an
    // exporter kept here would be reused for the wrong file type.
    m_options = nullptr;
    m_exporter = nullptr;
    m_startCount = 0;
    switch (type) {
    case CExportOptions::FileType_Avi: m_options = new CAviExportOptions; break;
    case CExportOptions::FileType_Mpeg: m_options = new CMpgExportOptions; break;
    case CExportOptions::FileType_Wav: m_options = new CWavExportOptions; break;
    case CExportOptions::FileType_WindowsMedia: m_options = new CWmvExportOptions; break;
    case CExportOptions::FileType_QuickTime: m_options = new CQuickTimeExportOptions; break;
    default: break;
    }
}

bool CExportConfig::Start()
{
    if (m_startCount == 0) {
        if (!m_options)
            return false;
        if (!m_exporter) {
            CExporter* made = nullptr;
            if (!CreateExporter(m_options.Get(), nullptr, made))
                return false;
            m_exporter = made;
        }
        // Options must come first, because HasVideo and HasAudio read them to decide which
        // warehouses are connected, and the inputs must be in place before Prepare.
        if (!m_exporter->SetOptions(m_options.Get()))
            return false;
        if (m_exporter->HasVideo())
            m_exporter->SetVideoWarehouse(m_videoWarehouse.Get());
        if (m_exporter->HasAudio())
            m_exporter->SetAudioWarehouse(m_audioWarehouse.Get());
        if (!m_exporter->Prepare())
            return false;
    }
    // Reached only when all steps succeeded, so a failed Start needs no Stop. An exporter made
    // before the failure is kept and the next Start tries again with it.
    ++m_startCount;
    return true;
}

void CExportConfig::Stop()
{
    // The exporter's graph is torn down with the last Stop; the exporter
    // itself stays for the export driver, with any codec settings made.
    if (--m_startCount == 0 && m_exporter)
        m_exporter->Teardown();
}

void CExportConfig::ShowCodecProperties(HWND parent, bool video)
{
    if (m_exporter)
        m_exporter->ShowCodecProperties(parent, video);
}

bool CExportConfig::CanShowCodecProperties(HWND parent, bool video)
{
    return m_exporter && m_exporter->CanShowCodecProperties(parent, video);
}

void CExportConfig::ClearCodecProperties(bool video)
{
    if (m_exporter)
        m_exporter->ClearCodecProperties(video);
}

void CExportConfig::ShowQuickTimeHintDlg()
{
    // The cast also gives null when there is no exporter, so one test covers both cases.
    if (auto* quickTime = dynamic_cast<CQuickTimeExporter*>(m_exporter.Get()))
        quickTime->ShowQuickTimeHintDlg();
}

bool CExportConfig::SupportsVideoCompressionQuality()
{
    return m_exporter && m_exporter->SupportsVideoCompressionQuality();
}

long CExportConfig::GetBitRate()
{
    return m_exporter ? m_exporter->GetBitRate() : -1;
}

IWMProfile* CExportConfig::GetWmProfile() const
{
    return m_exporter ? m_exporter->GetWmProfile() : nullptr;
}

IWMProfileManager* CExportConfig::GetWmProfileManager() const
{
    return m_exporter ? m_exporter->GetWmProfileManager() : nullptr;
}

CString CExportConfig::GetWmProfileDescription() const
{
    IWMProfile* profile = GetWmProfile();
    // Asked twice: without a buffer for the length, which includes the terminator (5 for a
    // four-letter text), then with a buffer of that size.
    DWORD length = 0;
    if (!profile || FAILED(profile->GetDescription(nullptr, &length)) || length == 0)
        return CString();
    std::vector<WCHAR> text(length);
    return SUCCEEDED(profile->GetDescription(text.data(), &length)) ? CString(text.data()) : CString();
}

} // namespace QuarnAV
