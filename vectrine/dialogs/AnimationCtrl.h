// A preview pane that plays a list of frame bitmaps on a worker thread at
// idle priority. The worker only steps the playback into the control's own
// display bitmap and asks for a repaint; the window itself is drawn on the
// user-interface thread, so the worker never waits for that thread and Stop
// always ends within one playback step.
#pragma once

#include "dialogs/CheckPane.h"

#include <afxmt.h>
#include <vnimaging.h>

class CAnimationCtrl : public CCheckPane
{
    DECLARE_DYNCREATE(CAnimationCtrl)
public:
    // Posted to the owner when a counted playback has ended.
    static constexpr UINT kPlayEnded = 0x8001;

    explicit CAnimationCtrl(CWnd* pOwner = nullptr);
    ~CAnimationCtrl() override;

    // The list stays the caller's; it must live until another list is set or
    // the control is destroyed. Stop first when playing.
    virtual int SetFrames(HIMGBITMAPLIST hFrames);
    // Loops 0 (or below) plays until stopped; n stops after the n-th end.
    virtual int Play(int, int, int loops);
    virtual int ShowFrame(int index);
    virtual int PrevFrame();
    virtual int NextFrame();
    virtual int GetCurrentFrame();
    virtual int Stop();
    virtual int StopPlaying();

    void DrawContents(CDC* pDC, CRect rect) override;

    COLORREF SetBackground(COLORREF colour);
    // The client less a pixel each side, painted with the background now.
    void Clear();

    int GetFrameCount() const { return m_nFrameCount; }
    CRect GetDisplayRect() const { return m_displayRect; }
    // Whether a worker is still stepping the playback.
    bool IsPlaying() const;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static UINT AFX_CDECL WorkerProc(LPVOID pParam);
    void RunWorker();
    void FreePlayback();

    CWinThread* m_pWorker { nullptr };
    CWnd* m_pOwner { nullptr };
    HIMGBITMAPLIST m_hFrames { nullptr };
    HIMGPLAYBACK m_hPlayback { nullptr };
    IMGBITMAPHANDLE m_display {};
    CRect m_displayRect;
    int m_nFrameCount { 0 };
    int m_nCurrentFrame { 0 };
    volatile LONG m_nLoops { 0 };
    volatile LONG m_bRunning { 0 };
    int m_bDisplayBitmap { 0 };
    COLORREF m_background;
    int m_nDisplayColours { 0 };
    // Held while the worker changes the display bitmap and while it is painted.
    CCriticalSection m_displayLock;
};
