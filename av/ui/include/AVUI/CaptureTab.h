// The page of the capture sheet that records from devices into files: it
// owns the capture manager, shows the option pages of the chosen file type,
// previews while active, records with Standby, Capture and Stop, shows free
// disk space, processor load, input levels and the elapsed time, follows
// devices coming and going, and keeps each finished file in the host's list.
// The manager's notices arrive as messages on this thread.
#pragma once

#include "AVUI/ButtonBar.h"
#include "AVUI/LevelMeter.h"
#include "AVUI/OptionPages.h"

#include "engine/devices/AudioMixer.h"
#include "engine/module/NotifyWnd.h"
#include "export/options/GraphOptions.h"

#include <Kernel/Ptr.h>
#include <QuarnUiGdi/Gauge.h>

#include <vector>

namespace QuarnAV {
class CCaptureManager;
class CCapturedMediaList;
class CTPos;
} // namespace QuarnAV

namespace QuarnAV::UI {

class CCaptureOptionPages;
class CCaptureTabDialogPersist;

// What the tab sends the program's main window once a finished file is kept
// (wParam: the tab).
constexpr UINT WM_AVUI_CAPTURED_MEDIA = WM_APP + 0x5EB;

class CCaptureAVTabDialog : public CGraphOptionUIPage,
                            public CNotifyWnd::CMsgHandler,
                            public CGraphOptionsEvents
{
public:
    enum CaptureState : LONG { StopState = 0, PauseState = 1, PauseRecordState = 2, RecordState = 3 };

    CCaptureAVTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media, UINT dialogId);
    ~CCaptureAVTabDialog() override;

    CCapturedMediaList* GetCapturedMedia() const { return m_media; }
    CCaptureManager* GetCaptureManager() const { return m_manager.Get(); }
    CaptureState GetCaptureState() const { return m_state; }
    bool IsStopping() const { return m_stopping; }
    CCaptureOptionPages* GetCurrentOptionPages() const { return GetCaptureOptionPages(m_current); }
    CCaptureControls& GetCaptureControls() { return m_controls; }
    QuarnUiGdi::CDiskSpaceGauge& GetDiskSpaceGauge() { return m_diskSpace; }
    CLevelsCtrl& GetLevelsCtrl() { return m_levels; }

    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    long OnOptionChanged(bool sendOptionsChanged, bool rebuildGraph) override;

    // The longest OnKillActive waits for a stopping recording to finish.
    static constexpr DWORD kStopWaitMs = 10000;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnSheetReset(bool activePage) override;
    void OnPropSheetVisible() override;

    virtual void OnGraphBuilt(long hr);
    virtual void OnPreDestroyGraph();
    virtual void InitFileTypes() = 0;
    virtual long CreateGraph();
    virtual long DestroyGraph();
    virtual void UpdateCaptureControls();
    virtual bool SetCaptureState(CaptureState state);
    virtual bool TransitionToStopState();
    virtual bool TransitionToPauseState();
    virtual bool TransitionToPauseRecordState();
    virtual bool TransitionToRecordState();
    virtual void OnStartCapture() {}
    virtual void OnStopCapture() {}

    void AddFileType(CCaptureOptionPages* pages);
    void StopCapturing();
    void EnumerateDevices();
    void PopulateFileTypesCombo();
    void SelectFileType(int index);
    CCaptureOptionPages* GetCaptureOptionPages(int index) const;
    void SaveCapturedMedia();
    static void UpdateTime(CWnd& edit, const CTPos& time);
    void StartCaptureTimer();
    void KillCaptureTimer();
    void StartEnumDevicesTimer();
    void KillEnumDevicesTimer();
    // Builds the preview anew after OnGraphBuilt; reports a failure unless quiet.
    void RestartPreview(long hr, bool quiet = false);
    void SetCapturing(bool capturing);

    afx_msg void OnRecord();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnSelectFileType();
    afx_msg void OnNotifyDiskSpaceAreaChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnDeviceChange(WPARAM event, LPARAM data);
    afx_msg LRESULT OnReinitCapture(WPARAM quiet, LPARAM);
    afx_msg LRESULT OnCaptureOptionChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnConfigCaptureDevice(WPARAM, LPARAM);
    afx_msg LRESULT OnDeviceProperties(WPARAM video, LPARAM format);
    DECLARE_MESSAGE_MAP()

    Kernel::CPtr<CCaptureManager> m_manager;
    CCaptureTabDialogPersist* m_persist { nullptr };
    CCapturedMediaList* m_media { nullptr };
    CaptureState m_state { StopState };
    bool m_stopping { false };
    QuarnUiGdi::CDiskSpaceGauge m_diskSpace;
    QuarnUiGdi::CCPUGauge m_cpu;
    CCaptureControls m_controls;
    CAudioMixer m_mixer;
    CLevelsCtrl m_levels { L"LCL" };
    UINT_PTR m_captureTimer { 0 };
    DWORD m_captureStart { 0 };
    std::vector<Kernel::CPtr<CCaptureOptionPages>> m_fileTypes;
    int m_current { -1 };
    CComboBox m_fileTypeCombo;
    CEdit m_elapsed;
    UINT_PTR m_enumTimer { 0 };
    CGraphOptions* m_observed { nullptr };
};

} // namespace QuarnAV::UI
