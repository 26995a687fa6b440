// The capture tab that records an audio CD: a Wave capture of the sound
// card's CD input, with a small CD player beside it (drive and track lists,
// player buttons and a time slider over the engine's CD control). The user
// starts the disc with the player and records with the tab's capture buttons.
#pragma once

#include "AVUI/ButtonBar.h"
#include "AVUI/CaptureTab.h"
#include "AVUI/SliderEdit.h"

#include "export/cd/CDControl.h"

namespace QuarnAV::UI {

// Tells the shell not to start its AutoPlay handler for a disc put in while
// a window answers its "QueryCancelAutoPlay" message through this.
class CDisableAutoRun
{
public:
    CDisableAutoRun() = default;
    CDisableAutoRun(const CDisableAutoRun& other) : m_disabled(other.m_disabled) {}
    CDisableAutoRun& operator=(const CDisableAutoRun& other)
    {
        m_disabled = other.m_disabled;
        return *this;
    }
    virtual ~CDisableAutoRun() = default;

    bool IsDisabled() const { return m_disabled; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    // True (answer 1 while disabled) for the registered message only.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    static UINT m_nMessage;

private:
    bool m_disabled { true };
};

// The computer's CD drives; choosing one opens it on the control.
class CCDDeviceCombo : public CComboBox
{
public:
    virtual long SetCDControl(CCDControl* control);
    // Fills the list, selects and opens the first drive.
    virtual long PopulateCombo();

protected:
    afx_msg BOOL OnSelEndOk();
    DECLARE_MESSAGE_MAP()

private:
    void OpenSelected();

    CCDControl* m_control { nullptr };
};

// The disc's audio tracks as "01 - Track (03:25)"; choosing one moves there.
class CCDTrackCombo : public CComboBox, public CCDControl::CCDControlEvents
{
public:
    ~CCDTrackCombo() override;
    virtual long SetCDControl(CCDControl* control);
    virtual long PopulateCombo();

    void OnMediaChanged(CCDControl::ChangeEvent event) override;
    void OnTrackChanged(unsigned long track) override;

protected:
    afx_msg BOOL OnSelEndOk();
    DECLARE_MESSAGE_MAP()

private:
    CCDControl* m_control { nullptr };
};

// Previous, scan back, play or pause, stop, scan forward and next. Held, a
// scan button plays the disc in short bursts at four times its speed.
class CCDButtons : public CButtonBar, public CCDControl::CCDControlEvents
{
public:
    enum ScanMode { NoScan = 0, ScanBackwards = 1, ScanForwards = 2 };

    ~CCDButtons() override;
    virtual BOOL Create(UINT id, CWnd* parent, CCDControl* control);
    static const tagBar& Description();

    void OnMediaChanged(CCDControl::ChangeEvent event) override;
    void OnStateChanged(CCDControl::State newState, CCDControl::State oldState) override;

    ScanMode GetScanMode() const { return m_scanMode; }
    // One step of a scan at the tick count given (the timer passes now).
    void ScanStep(ULONGLONG now);
    void StartScanning(ScanMode mode, ULONGLONG now);
    void StopScanning();

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    static constexpr UINT_PTR kScanTimer = 1;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CCDControl* m_control { nullptr };
    ScanMode m_scanMode { NoScan };
    UINT_PTR m_scanTimer { 0 };
    CTPos m_scanStartPosition;
    CTPos m_firstTrackStart;
    CTPos m_duration;
    ULONGLONG m_scanStartTick { 0 };
};

// The place in the current track, 0 to 1; dragging it moves the disc there.
class CCDTimeSlider : public CTimeSlider, public CCDControl::CCDControlEvents
{
public:
    ~CCDTimeSlider() override;
    virtual long SetCDControl(CCDControl* control);

    void OnMediaChanged(CCDControl::ChangeEvent event) override;
    void OnTimeRemaining(const CTPos& inTrack, const CTPos& trackLeft, const CTPos& onDisc,
                         const CTPos& discLeft) override;

    void DoDragBegin(UINT flags, CPoint point) override;
    void DoDrag(UINT flags, CPoint point) override;
    void DoDragEnd(UINT flags, CPoint point) override;

private:
    CCDControl* m_control { nullptr };
    bool m_wasPlaying { false };
};

class CCaptureCDTabDialog : public CCaptureAVTabDialog
{
public:
    CCaptureCDTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media);
    ~CCaptureCDTabDialog() override;

    CCDControl* GetCDControl() const { return m_cd; }
    CCDButtons* GetCDButtons() const { return m_buttons; }
    CCDTrackCombo& GetTrackCombo() { return m_tracks; }
    CCDDeviceCombo& GetDeviceCombo() { return m_drives; }
    CCDTimeSlider& GetTimeSlider() { return m_slider; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    long CreateGraph() override;
    void InitFileTypes() override;

private:
    CCDControl* m_cd { nullptr };
    CCDButtons* m_buttons { nullptr };
    CCDTrackCombo m_tracks;
    CCDTimeSlider m_slider;
    CCDDeviceCombo m_drives;
    CDisableAutoRun m_autoRun;
};

} // namespace QuarnAV::UI
