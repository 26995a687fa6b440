// The frame clock of the animation export page: a 10 ms timer on the calling
// (user-interface) thread that counts down each frame's display time and
// tells the page which frame to show (message kShowFrame, the frame index in
// wParam). When the loops completed reach the limit the page set, the page's
// stop command runs, which suspends the clock. The clock needs no thread of
// its own: the timer's procedure runs on the thread that started it.
#pragma once

#include <afxwin.h>

class CVectrineDoc;

class CAnimationThread : public CWinThread
{
    DECLARE_DYNCREATE(CAnimationThread)
public:
    static constexpr UINT kShowFrame = 0x8082;

    CAnimationThread() = default;
    ~CAnimationThread() override;

    BOOL InitInstance() override { return TRUE; }

    // The loops after which the clock stops (-1: never) and the page's
    // command that stops it; set before Start.
    static void SetLoopLimit(int loops, UINT stopCommand);
    void Start(CWnd* pPage, CVectrineDoc* pDoc);
    void Suspend();
    bool IsRunning() const { return m_bRunning != 0; }

    // One tick of the clock (the timer's work).
    static void Tick();
    static int GetFrameIndex();
    static int GetCompletedLoops();
    static int GetTicksLeft();

private:
    static void CALLBACK FrameClock(HWND, UINT, UINT_PTR, DWORD);

    UINT_PTR m_nTimer { 0 };
    BYTE m_bRunning { 0 };
};
