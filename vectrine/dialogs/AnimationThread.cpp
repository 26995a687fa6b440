/*
 * Steps through the frames of a document's first spread on a timer and reports each new frame to a
 * page window. The position, loop count and limit live in one static state shared by all objects
 * of the class, while each object keeps only its timer id and running flag. SetLoopLimit comes
 * first, then Start; Tick does the work until Suspend removes the timer.
 */
#include "dialogs/AnimationThread.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"

namespace {

// One clock runs at a time: the export page's.
struct FrameClockState {
    HWND page { nullptr };
    CVectrineDoc* doc { nullptr };
    int frame { 0 };
    int loops { 0 };
    int ticksLeft { 0 };
    int loopLimit { -1 };
    UINT stopCommand { 0 };
};

FrameClockState& Clock()
{
    static FrameClockState state;
    return state;
}

CSpread* Animation()
{
    return Clock().doc != nullptr ? Clock().doc->GetSpread(0) : nullptr;
}

// A frame's display time in ticks of 10 ms (its delay is kept in hundredths).
int TicksOf(const CSpread& spread, int index)
{
    // An index outside the layers gives 0, which makes the clock move on at the next tick.
    return index >= 0 && index < spread.GetLayerCount() ? spread.GetLayer(index)->GetFrameDuration() : 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CAnimationThread, CWinThread)

CAnimationThread::~CAnimationThread()
{
    if (m_nTimer != 0)
        ::KillTimer(nullptr, m_nTimer);
}

void CAnimationThread::SetLoopLimit(int loops, UINT stopCommand)
{
    Clock().loopLimit = loops;
    Clock().stopCommand = stopCommand;
}

// Resets the position and loops but leaves the limit and stop command as SetLoopLimit set them. No
// message is sent for frame 0 here.
void CAnimationThread::Start(CWnd* pPage, CVectrineDoc* pDoc)
{
    FrameClockState& clock = Clock();
    clock.page = pPage != nullptr ? pPage->GetSafeHwnd() : nullptr;
    clock.doc = pDoc;
    clock.frame = 0;
    clock.loops = 0;
    const CSpread* pSpread = Animation();
    clock.ticksLeft = pSpread != nullptr && pSpread->GetFrameCount() > 0 ? TicksOf(*pSpread, 0) : 0;
    // Without a window the system picks the timer id, and that id is needed to remove it. The
    // callback runs only while this thread dispatches messages.
    m_nTimer = ::SetTimer(nullptr, 0, 10, &CAnimationThread::FrameClock);
    m_bRunning = 1;
}

void CAnimationThread::Suspend()
{
    if (!m_bRunning)
        return;
    ::KillTimer(nullptr, m_nTimer);
    m_nTimer = 0;
    m_bRunning = 0;
}

void CALLBACK CAnimationThread::FrameClock(HWND, UINT, UINT_PTR, DWORD) { Tick(); }

void CAnimationThread::Tick()
{
    FrameClockState& clock = Clock();
    const CSpread* pSpread = Animation();
    if (pSpread == nullptr)
        return;
    // A count of 2 goes to 1, 0 and -1, so the next frame comes at the third tick.
    if (--clock.ticksLeft < 0) {
        // Passing the last frame returns to 0 and completes a loop, so with a limit of 1 frame 0
        // is sent once more before the stop command.
        if (++clock.frame >= pSpread->GetFrameCount()) {
            clock.frame = 0;
            ++clock.loops;
        }
        clock.ticksLeft = TicksOf(*pSpread, clock.frame);
        if (clock.page != nullptr)
            ::SendMessage(clock.page, kShowFrame, static_cast<WPARAM>(clock.frame), 0);
    }
    // The count starts at 0 and rises, so -1 never matches, while 0 matches at the first tick. The
    // command is sent again at each tick until the clock is suspended or the count moves on.
    if (clock.loops == clock.loopLimit && clock.page != nullptr && clock.stopCommand != 0)
        ::SendMessage(clock.page, WM_COMMAND, MAKEWPARAM(clock.stopCommand, BN_CLICKED), 0);
}

int CAnimationThread::GetFrameIndex() { return Clock().frame; }

int CAnimationThread::GetCompletedLoops() { return Clock().loops; }

int CAnimationThread::GetTicksLeft() { return Clock().ticksLeft; }
