// Writing a finished DV file back to a DV camera: the sheet the host runs
// with the file's path, a tab that shows the camera's picture and writes the
// file to it after a delay, and a tab that plays the file out to the camera's
// screen. Each tab owns the engine's DV archive; its notices arrive as
// messages on the archive's window, and the tabs post their follow-up work to
// themselves, all on the user-interface thread.
#pragma once

#include "AVUI/CaptureDialog.h"
#include "AVUI/OptionPages.h"
#include "AVUI/TransportBars.h"
#include "AVUI/VideoWnd.h"
#include "export/dv/DVArchive.h"

#include <Kernel/Ptr.h>

#include <memory>

namespace QuarnAV::UI {

// The sheet: hides what a capture sheet hides, and keeps the file's path and
// the write delay (seconds, 2 at first) for its tabs.
class CExportToDVPropSheet : public CCaptureDlg
{
public:
    CExportToDVPropSheet(const wchar_t* caption, UINT helpId, CWnd* parent, UINT firstPage = 0);

    CString GetPathName() const { return m_path; }
    bool SetPathName(const wchar_t* path);
    int GetPreRoll() const { return m_preRoll; }
    void SetPreRoll(int seconds) { m_preRoll = seconds; }

private:
    CString m_path;
    int m_preRoll { 2 };
};

class CDVTabDlg : public CGraphOptionsPropPage, public CNotifyWnd::CMsgHandler
{
public:
    explicit CDVTabDlg(UINT dialogId);
    ~CDVTabDlg() override;

    CDVArchive* GetArchive() const { return m_archive; }
    CVideoWndWithInfo& GetVideoWnd() { return m_video; }
    CString GetInfoText() const { return m_info ? m_info->GetText() : CString(); }
    // The parent as the DV sheet; null when it is another window.
    CExportToDVPropSheet* GetPropSheet();
    const CExportToDVPropSheet* GetPropSheet() const;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnPropSheetVisible() override;
    void OnSheetReset(bool activePage) override;
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void OnGraphBuilt(long hr);
    virtual void OnPreDestroyGraph();
    // Rebuilds the graph when asked to, else tells the user the camera went.
    virtual void OnDeviceLost(int reconnect);
    virtual void OnRenderComplete(long) {}
    virtual void EnableControls(bool) {}
    virtual long CreateGraph() = 0;
    virtual void DestroyGraph() = 0;
    virtual long Pause();
    virtual long Ready();
    virtual long Run();
    virtual long Stop();

    long CreateGraph(bool fileToDevice);
    long SwitchToDVPreviewGraph();
    long SwitchToFileToDVGraph();
    void SetGraphSourcePathName();
    void UpdateDuration();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void SetInfoText(UINT stringId);
    long SwitchGraph(bool fileToDevice);
    // Builds the graph and readies it, as each showing of the tab does.
    void BuildAndReady();
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    Kernel::CPtr<CDVArchive> m_archive;
    Kernel::CPtr<CGraphOptions> m_options;
    Kernel::CPtr<CTextVideoWndInfoHandler> m_info;
    CStatic m_duration;
    CVideoWndWithInfo m_video;
    bool m_repaintVideo { true };
};

// Play and Stop of the file played out to the camera.
class CDVPreviewControls : public CFilterGraphVideoControls
{
public:
    explicit CDVPreviewControls(CDVArchive* archive) : m_archive(archive) {}
    BOOL Create(UINT id, CWnd* parent, const RECT* rect, bool fit);
    static const tagBar& Description();
    void OnVideoPosChanged(const CTPos& position, int flags) override;

protected:
    bool CanEnableButtons() override { return true; }
    void Play() override;
    void Stop() override;

private:
    CDVArchive* m_archive;
};

class CPreviewOnDeviceTabDlg : public CDVTabDlg
{
public:
    CPreviewOnDeviceTabDlg();
    CDVPreviewControls& GetPreviewControls() { return m_controls; }

    BOOL OnSetActive() override;
    void OnGraphBuilt(long hr) override;
    void OnPreDestroyGraph() override;
    void OnRenderComplete(long hr) override;
    long CreateGraph() override { return SwitchToFileToDVGraph(); }
    void DestroyGraph() override { m_archive->Uninitialise(true); }
    long Pause() override;
    long Ready() override;
    long Run() override;
    long Stop() override;

protected:
    BOOL OnInitDialog() override;
    // The file played through: cued at its start again.
    afx_msg LRESULT OnAppRestartPreview(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    long Tell(long hr);

    CDVPreviewControls m_controls;
};

class CWriteToDeviceTabDlg : public CDVTabDlg
{
public:
    static constexpr UINT_PTR kWriteTimer = 1011;

    CWriteToDeviceTabDlg();
    CExtDeviceVideoControls& GetDeviceControls() { return m_controls; }
    bool IsWriteTimerSet() const { return m_writeTimer != 0; }

    // The write delay's text as seconds; 0 for a negative or unreadable one.
    int GetPreRoll();
    void SetPreRoll(int seconds);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnGraphBuilt(long hr) override;
    void OnPreDestroyGraph() override;
    void OnRenderComplete(long hr) override;
    void EnableControls(bool enable) override;
    long CreateGraph() override { return SwitchToDVPreviewGraph(); }
    void DestroyGraph() override { m_archive->Uninitialise(true); }
    // The file-to-device graph, the camera recording, and after the delay
    // the file played out to it; false (with a message) when no graph.
    bool WriteToDevice();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnWriteToDevice();
    afx_msg void OnTimer(UINT_PTR id);
    // The file went out: back to the camera's picture.
    afx_msg LRESULT OnAppPreviewDevice(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void StartWriting();

    CExtDeviceVideoControls m_controls;
    CEdit m_delay;
    CButton m_write;
    CEdit m_timecodes[3];
    CButton m_search;
    UINT_PTR m_writeTimer { 0 };
};

} // namespace QuarnAV::UI
