// The transport buttons under the video windows: one bar that plays, stops,
// steps and scans a filter graph through operations a derived bar supplies
// (holding a frame button while playing scans at four times real speed), and
// one that drives an external device's transport through its option set by a
// table of button presses and releases, following the device's own reports.
#pragma once

#include "AVUI/ButtonBar.h"
#include "engine/time/TPos.h"
#include "export/capture/ExtDeviceObserver.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/GraphOptions.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::UI {

class CFilterGraphVideoControls : public CButtonBar
{
    DECLARE_DYNAMIC(CFilterGraphVideoControls)
public:
    struct Seek
    {
        enum Type { None = 0, Backward = 1, Forward = 2 };
    };
    // Flags of OnVideoPosChanged: what the position allows.
    enum PositionFlags { CanPlay = 1, CanRewind = 2, CanStepForward = 4, CanStepBack = 8 };
    static constexpr UINT_PTR kScanTimer = 1;

    BOOL Create(UINT id, CWnd* parent, const RECT* rect, bool fit);
    static const tagBar& Description();

    void Initialise();
    // Stores the flag and nothing more; the buttons on screen do not change through this call
    // itself.
    void EnableFrameButtons(bool enable) { m_frameButtons = enable; }
    void SetSeeking(Seek::Type type);
    bool IsScanning() const { return m_scanTimer != 0; }
    // Answers from the bar's stored flag without asking the graph; GetState is the call that does
    // ask.
    bool IsPlaying() const { return m_playing; }

    virtual void OnGraphBuilt(long hr);
    virtual void OnPreDestroyGraph();
    virtual void OnStateChanged(QuarnGraphState state);
    // The flags are single bits and combine: 9 is CanPlay with CanStepBack, so test them with a
    // mask, not by equality.
    virtual void OnVideoPosChanged(const CTPos& position, int flags);

protected:
    virtual void Rewind();
    virtual void FrameBack();
    virtual void Play();
    virtual void Stop();
    virtual void FrameForward();
    virtual void FForward();
    virtual bool CanEnableButtons();
    // The graph's operations, supplied by a derived bar.
    virtual long GetState(QuarnGraphState& state, long timeout, bool* intermediate) const;
    virtual long SetState(QuarnGraphState state);
    virtual long GetExcerptPosition(CTPos& position) const;
    virtual long GetExcerptDuration(CTPos& duration) const;
    virtual long ExcerptSeek(CTPos position);
    virtual long ExcerptGotoStart();
    virtual long ExcerptGotoEnd();
    virtual long ExcerptFrameForward();
    virtual long ExcerptFrameBack();
    // The system's milliseconds; tests step it.
    virtual DWORD Now() const { return ::GetTickCount(); }

    void SetButtonMode(int state);
    void StartScan(Seek::Type type);
    void StopScan();

    // The click handlers only forward to the protected virtuals, so a derived bar changes what a
    // button does by overriding Rewind, Play and the others, without a message map entry of its
    // own.
    afx_msg void OnRewind() { Rewind(); }
    afx_msg void OnFForward() { FForward(); }
    afx_msg void OnPlay() { Play(); }
    afx_msg void OnStop() { Stop(); }
    afx_msg void OnFrameBack() { FrameBack(); }
    afx_msg void OnFrameForward() { FrameForward(); }
    afx_msg void OnFrameBackPressed();
    afx_msg void OnFrameForwardPressed();
    afx_msg void OnFrameReleased();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CTPos Duration() const;

    bool m_frameButtons { true };
    bool m_playing { false };
    CTPos m_playStart;
    bool m_graphBuilt { false };
    // 0 means no scan is running. IsScanning looks at nothing else, so this must return to 0
    // whenever the timer is killed.
    UINT_PTR m_scanTimer { 0 };
    Seek::Type m_scanMode { Seek::None };
    CTPos m_scanStart;
    // A tick count of the same type as Now(), which wraps to 0 after about 49.7 days. An unsigned
    // difference stays right across the wrap: from 0xFFFFFF00 to 0x00000100 is 512 ms.
    DWORD m_scanStartTime { 0 };
};

// Deriving from CExtDeviceController lets the bar receive the device's transport reports through
// NotifyStateChanged, next to the button presses that come from its own window.
class CExtDeviceVideoControls : public CButtonBar, public CExtDeviceController
{
    DECLARE_DYNAMIC(CExtDeviceVideoControls)
public:
    enum State {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        Rewinding = 3,
        FastForwarding = 4,
        PlayScanBackward = 5,
        PlayScanForward = 6,
        PauseScanBackward = 7,
        PauseScanForward = 8,
        // Set apart from the nine transport states. ProcessButton gets a bare pointer without a
        // count, so a table has to mark its own end.
        EndOfTable = 9
    };
    // One transition: in state current, the button command leads to state next. The same button
    // can thus lead to different states, depending on what the device is doing.
    struct tagStateTable
    {
        State current;
        UINT command;
        State next;
    };
    // Presses and releases have separate tables because both arrive with the same button id and
    // would otherwise be indistinguishable.
    static const tagStateTable s_ButtonDownStateTable[];
    static const tagStateTable s_ButtonUpStateTable[];

    CExtDeviceVideoControls() = default;
    ~CExtDeviceVideoControls() override;

    BOOL Create(UINT id, CWnd* parent, const RECT* rect, bool fit);
    static const tagBar& Description();

    void SetExtDeviceObserver(CExtDeviceObserver* observer, CGraphOptions* options);
    void EnableControls(bool enable);
    // Reports the switch alone; it starts out true even though no device is present yet, so ask
    // IsDevicePresent as well.
    bool AreControlsEnabled() const { return m_controlsEnabled; }
    bool IsDevicePresent() const { return m_devicePresent; }
    void UpdateControls();
    void OnStartCapture();
    void OnStopCapture();

    void NotifyStateChanged(QuarnExtDeviceTransport transport) override;
    virtual State GetState() const { return m_state; }
    virtual void ButtonDown(UINT id);
    virtual void ButtonUp(UINT id);

protected:
    virtual void DeviceError(long hr);
    // CButtonBar::OnCreate calls this once per table entry, uses the result without a null test
    // and later frees it with delete, so an override must return a new object.
    QUIHotButton* CreateButton(bool styleFlag) const override;

    afx_msg void OnPlayClick();
    afx_msg void OnStopClick();
    // Press and release are handled separately, with one id for both, so that holding the button
    // can differ from clicking it.
    afx_msg void OnRewindPressed() { ButtonDown(ID_REWIND); }
    afx_msg void OnRewindReleased() { ButtonUp(ID_REWIND); }
    afx_msg void OnFForwardPressed() { ButtonDown(ID_FFORWARD); }
    afx_msg void OnFForwardReleased() { ButtonUp(ID_FFORWARD); }
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT ID_REWIND = 32792;
    static constexpr UINT ID_FFORWARD = 32793;
    void ProcessButton(UINT id, const tagStateTable* table);

    CExtDeviceObserver* m_observer { nullptr };
    Kernel::CPtr<CGraphOptions> m_options;
    bool m_devicePresent { false };
    bool m_controllable { false };
    bool m_controlsEnabled { true };
    State m_state { Stopped };
};

} // namespace QuarnAV::UI
