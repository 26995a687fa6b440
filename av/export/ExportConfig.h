// The user interface's handle on one export: the file type's option set and,
// once asked for, the exporter. Start and Stop bracket codec questions; only
// the outermost pair prepares and tears the exporter down. The export driver
// reuses the exporter, with any codec settings made meanwhile.
#pragma once

#include "export/options/ExportOptions.h"

#include <Kernel/Ptr.h>

struct IWMProfile;
struct IWMProfileManager;

namespace QuarnAV {

class CAudioWarehouse;
class CExporter;
class CVideoWarehouse;

class CExportConfig : public Kernel::CRefCount
{
public:
    CExportConfig();
    // A copy shares the exporter, the warehouses and the option set.
    CExportConfig(const CExportConfig& other);
    CExportConfig& operator=(const CExportConfig& other);
    ~CExportConfig() override;

    // Discards the option set and the exporter; a type without an option set
    // leaves none.
    void CreateExportOptions(CExportOptions::FileType type);
    CExportOptions* GetExportOptions() const { return m_options.Get(); }
    CExporter* GetExporter() const { return m_exporter.Get(); }
    bool Start();
    void Stop();
    LONG GetStartCount() const { return m_startCount; }

    // The codec questions, answered by the started exporter; without one they
    // do nothing, answer false, or -1 for the bit rate.
    void ShowCodecProperties(HWND parent, bool video);
    bool CanShowCodecProperties(HWND parent, bool video);
    void ClearCodecProperties(bool video);
    bool SupportsVideoCompressionQuality();
    long GetBitRate();
    // The started Windows Media exporter's live profile, its manager and the
    // profile's description; null (empty) otherwise.
    IWMProfile* GetWmProfile() const;
    IWMProfileManager* GetWmProfileManager() const;
    CString GetWmProfileDescription() const;
    // The streaming hint settings of a QuickTime export; nothing for others.
    void ShowQuickTimeHintDlg();

private:
    Kernel::CPtr<CExporter> m_exporter;
    // Never filled: they give an exporter prepared here inputs to connect to.
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CExportOptions> m_options;
    LONG m_startCount { 0 };
};

} // namespace QuarnAV
