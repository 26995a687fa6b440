// CPenTablet: the application's pen-tablet state. The desktop's tablet
// events (or a test) queue pen samples; the drawing tools read the pending
// samples at a press and while they record a stroke, and flush the queue at
// the release. Without a tablet the state stays closed and every query
// answers false or zero.
#pragma once

#include <afxwin.h>

#include <deque>

// The window messages that tell the main window about the tablet: a packet
// waits (wParam its serial, lParam the context), and the pen came near or
// left (low word of lParam not 0: near).
constexpr UINT WM_VN_TABLET_PACKET = 0x7FF0;
constexpr UINT WM_VN_TABLET_PROXIMITY = 0x7FF5;
constexpr LPARAM kPenTabletContext = 1;

// One pen sample: where the pen was (tablet or window units, as fed) and
// how hard it pressed.
struct PenSample {
    int cursor { 0 };  // 0 pen, 1 eraser, 2 other

    int buttons { 0 };
    CPoint position { 0, 0 };
    int pressure { 0 };
    bool down { false };
    bool proximity { true };
};

class CPenTablet
{
public:
    static CPenTablet& Instance();

    // Opening the tablet context: the normal-pressure axis's range, the input
    // extents, and whether the device reports pressure.
    void Open(int pressureMin, int pressureMax, int extentX, int extentY, bool pressure);
    void Close();
    void Queue(const PenSample& sample);
    // Takes the desktop's tablet events from now on; the tablet opens with
    // the first of them.
    void ConnectDesktop();
    // The window that hears about packets and proximity (the main window);
    // null stops the messages.
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }
    // Queues a sample and tells the notify window: a packet message, and a
    // proximity message when the pen came near or left.
    void Deliver(const PenSample& sample);
    // The main window's handling of the two messages.
    void OnPacketMessage(WPARAM serial, LPARAM context);
    void OnProximityMessage(LPARAM lParam) { m_bProximity = LOWORD(lParam) != 0; }
    UINT GetLastSerial() const { return m_nSerial; }

    // Takes every pending sample; the last becomes the current one. True
    // when any was pending.
    bool ReadPackets();
    void Flush() { m_pending.clear(); }
    void ClearPenDown() { m_bPenDown = false; }

    bool IsOpen() const { return m_bOpen; }
    // Open with the pen near or on the tablet.
    bool IsActive() const { return m_bOpen && (m_bProximity || m_bPenDown); }
    bool IsInProximity() const { return m_bProximity; }
    bool IsPenDown() const { return m_bPenDown; }
    bool HasPressure() const { return m_bOpen && m_bPressure; }
    int GetActiveCursor() const { return m_current.cursor; }
    // The current sample came from the pen's tip or its eraser.
    bool IsPenCursor() const { return m_current.cursor == 0 || m_current.cursor == 1; }
    const PenSample& GetCurrentSample() const { return m_current; }
    int GetPressureMin() const { return m_nPressureMin; }
    int GetPressureMax() const { return m_nPressureMax; }
    int GetExtentX() const { return m_nExtentX; }
    int GetExtentY() const { return m_nExtentY; }

private:
    bool m_bOpen { false };
    bool m_bProximity { false };
    bool m_bPenDown { false };
    bool m_bPressure { false };
    PenSample m_current;
    int m_nPressureMin { 0 };
    int m_nPressureMax { 0 };
    int m_nExtentX { 0 };
    int m_nExtentY { 0 };
    std::deque<PenSample> m_pending;
    HWND m_hNotify { nullptr };
    UINT m_nSerial { 0 };
    bool m_bQueuedProximity { false };
};
