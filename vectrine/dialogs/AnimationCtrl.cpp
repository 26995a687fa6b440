/*
 * Plays a list of frames into one display bitmap and paints that bitmap into the pane. SetFrames
 * builds the display bitmap and the playback over it, Play starts a worker that steps the
 * playback, and each step that alters pixels invalidates the matching part of the window, which
 * DrawContents then paints. The display lock guards the bitmap and playback between the two
 * threads. Stop joins the worker and comes before any change of list, single-frame display or
 * teardown.
 */
#include "dialogs/AnimationCtrl.h"

#include "model/animation/FlattenBitmapListAlpha.h"
#include "model/stdobj/StdObjects.h"

#include <algorithm>

namespace {

// The display bitmap as a DIB header (and colour table for 8 bits).
struct DisplayDib {
    // The header must stay first with the colours right behind it, because PaintBitmap passes the
    // struct as a BITMAPINFO.
    BITMAPINFOHEADER header {};
    RGBQUAD colours[256] {};
};

DisplayDib DescribeDisplay(const IMGBITMAPHANDLE& display)
{
    DisplayDib dib;
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = display.Width;
    // A positive height tells GDI that the rows run from the bottom up, a negative one from the
    // top down.
    dib.header.biHeight = display.ViewPerspective == IMG_BOTTOM_LEFT ? display.Height : -display.Height;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = static_cast<WORD>(display.BitsPerPixel);
    dib.header.biCompression = BI_RGB;
    // Entries beyond the bitmap's own palette become a grey ramp, so index 200 without an entry
    // shows as 200, 200, 200.
    if (display.BitsPerPixel == 8) {
        dib.header.biClrUsed = 256;
        for (UINT i = 0; i < 256; ++i)
            dib.colours[i] = i < display.PaletteCount
                                 ? display.Palette[i]
                                 : RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    }
    return dib;
}

// The source rectangle is measured from the top, so its vertical start is turned round for GDI:
// the full bitmap gives 0.
void PaintBitmap(HDC hdc, const IMGBITMAPHANDLE& bitmap, const CRect& dest, const CRect& source)
{
    const DisplayDib dib = DescribeDisplay(bitmap);
    ::StretchDIBits(hdc, dest.left, dest.top, dest.Width(), dest.Height(), source.left,
                    bitmap.Height - source.bottom, source.Width(), source.Height(), bitmap.Data,
                    reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

IMPLEMENT_DYNCREATE(CAnimationCtrl, CCheckPane)

BEGIN_MESSAGE_MAP(CAnimationCtrl, CCheckPane)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAnimationCtrl::CAnimationCtrl(CWnd* pOwner) : m_pOwner(pOwner), m_background(::GetSysColor(COLOR_INFOBK))
{
    ImgInitBitmapHandle(&m_display);
    ::InterlockedExchange(&m_bRunning, 0);
    ::InterlockedExchange(&m_nLoops, 0);
    HDC screen = ::GetDC(nullptr);
    // NUMCOLORS is -1 on screens deeper than 8 bits, and the same value is used when no screen DC
    // is had. A value of 1 or more therefore marks a palette screen for DrawContents.
    m_nDisplayColours = screen ? ::GetDeviceCaps(screen, NUMCOLORS) : -1;
    if (screen)
        ::ReleaseDC(nullptr, screen);
}

CAnimationCtrl::~CAnimationCtrl()
{
    // The worker uses the playback and this object, so it must have ended before either goes away.
    Stop();
    FreePlayback();
}

// The worker must be stopped before this runs. The playback goes before the display bitmap it was
// created over, and both marks are reset so that a second call does nothing.
void CAnimationCtrl::FreePlayback()
{
    if (m_hPlayback) {
        ImgDestroyPlayback(m_hPlayback);
        m_hPlayback = nullptr;
    }
    if (m_bDisplayBitmap) {
        ImgFreeBitmap(&m_display);
        m_bDisplayBitmap = 0;
    }
}

// Returns 1 in every case, also for a null or empty list; Play reports 0 later if no playback
// could be made.
int CAnimationCtrl::SetFrames(HIMGBITMAPLIST hFrames)
{
    // Every caller stops first; a worker must never see the list change.
    Stop();
    CSingleLock lock(&m_displayLock, TRUE);
    FreePlayback();
    m_hFrames = hFrames;
    m_nFrameCount = 0;
    m_nCurrentFrame = 0;
    m_displayRect.SetRectEmpty();
    if (!hFrames)
        return 1;
    FlattenBitmapListAlpha(hFrames, RGB(255, 255, 255));
    UINT count = 0;
    ImgGetBitmapListCount(hFrames, &count);
    m_nFrameCount = static_cast<int>(count);
    IMGBITMAPHANDLE first;
    ImgInitBitmapHandle(&first);
    if (count == 0 || ImgGetBitmapListItem(hFrames, 0, &first) != IMG_SUCCESS)
        return 1;
    // The playback draws into this copy, so the pane has a bitmap of its own to free.
    if (ImgCopyBitmap(&m_display, &first) == IMG_SUCCESS) {
        m_bDisplayBitmap = 1;
        ImgCreatePlayback(&m_hPlayback, &m_display, hFrames, RGB(255, 255, 255));
    }
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    // Centres the frame, allowing for a border of one pixel each side: a client 202 wide and a
    // frame 100 wide give a left edge of 50. Without a window the client counts as empty and the
    // position can be negative.
    const int left = (client.Width() - 2 - first.Width) / 2;
    const int top = (client.Height() - 2 - first.Height) / 2;
    m_displayRect.SetRect(left, top, left + first.Width, top + first.Height);
    return 1;
}

int CAnimationCtrl::Play(int, int, int loops)
{
    Stop();
    if (!m_hPlayback)
        return 0;
    ::InterlockedExchange(&m_bRunning, 1);
    ::InterlockedExchange(&m_nLoops, loops);
    // Starts suspended so that auto-delete is switched off before the thread can run. Otherwise a
    // short playback could delete the thread object while Stop still needs its handle.
    m_pWorker = AfxBeginThread(&CAnimationCtrl::WorkerProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
    if (!m_pWorker) {
        ::InterlockedExchange(&m_bRunning, 0);
        return 0;
    }
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
    return 1;
}

// Must not be called with the display lock held: the worker may need that lock to finish its step,
// and the wait has no time limit. A worker that ended by itself is also cleaned up here.
int CAnimationCtrl::Stop()
{
    ::InterlockedExchange(&m_bRunning, 0);
    if (m_pWorker) {
        DWORD code = 0;
        // The worker waits for nothing of this thread's, so this wait lasts
        // at most one playback step.
        if (::GetExitCodeThread(m_pWorker->m_hThread, &code) && code == STILL_ACTIVE)
            ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    return 1;
}

int CAnimationCtrl::StopPlaying()
{
    Stop();
    return 1;
}

bool CAnimationCtrl::IsPlaying() const
{
    DWORD code = 0;
    // Asks the thread itself, because the running flag stays set when the worker leaves after its
    // last loop or a failed step. WorkerProc returns 0, so its exit code can't be mistaken for
    // STILL_ACTIVE.
    return m_pWorker && ::GetExitCodeThread(m_pWorker->m_hThread, &code) && code == STILL_ACTIVE;
}

// Puts one frame into the display bitmap without changing the current frame number. A result of 1
// means that a list is present, not that the index was found.
int CAnimationCtrl::ShowFrame(int index)
{
    if (!m_hFrames || m_nFrameCount <= 0)
        return 0;
    Stop();
    IMGBITMAPHANDLE frame;
    ImgInitBitmapHandle(&frame);
    {
        CSingleLock lock(&m_displayLock, TRUE);
        if (m_bDisplayBitmap && ImgGetBitmapListItem(m_hFrames, static_cast<UINT>(index), &frame) == IMG_SUCCESS) {
            IMGBITMAPHANDLE copy;
            // The frame is brought to the display's depth and colour order so that its rows can be
            // copied byte for byte.
            if (ImgConvertBitmapDepth(&copy, &frame, m_display.BitsPerPixel, m_display.Order) == IMG_SUCCESS) {
                // Only the area common to both is copied. With 100 common pixels at 24 bits each
                // row takes 300 bytes; display pixels outside that area keep their old content.
                const LONG width = std::min(copy.Width, m_display.Width);
                for (LONG y = 0; y < std::min(copy.Height, m_display.Height); ++y)
                    ImgPutBitmapRow(&m_display, ImgGetRow(&copy, y), y,
                                    static_cast<UINT>(width * (m_display.BitsPerPixel / 8)));
                ImgFreeBitmap(&copy);
            }
        }
    }
    if (m_hWnd)
        Invalidate();
    return 1;
}

int CAnimationCtrl::PrevFrame()
{
    if (!m_hFrames || m_nFrameCount <= 0)
        return 0;
    // The worker also writes the current frame number, so it must have ended before the step is
    // worked out.
    Stop();
    // Wraps round: with 4 frames, frame 0 steps back to 3.
    m_nCurrentFrame = m_nCurrentFrame <= 0 ? m_nFrameCount - 1 : m_nCurrentFrame - 1;
    ShowFrame(m_nCurrentFrame);
    return 1;
}

int CAnimationCtrl::NextFrame()
{
    if (!m_hFrames || m_nFrameCount <= 0)
        return 0;
    Stop();
    // Wraps the other way: with 4 frames, frame 3 steps on to 0.
    m_nCurrentFrame = m_nCurrentFrame >= m_nFrameCount - 1 ? 0 : m_nCurrentFrame + 1;
    ShowFrame(m_nCurrentFrame);
    return 1;
}

int CAnimationCtrl::GetCurrentFrame() { return m_nCurrentFrame; }

COLORREF CAnimationCtrl::SetBackground(COLORREF colour)
{
    const COLORREF previous = m_background;
    m_background = colour;
    return previous;
}

void CAnimationCtrl::Clear()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    rect.DeflateRect(1, 1);
    dc.FillSolidRect(&rect, m_background);
}

UINT AFX_CDECL CAnimationCtrl::WorkerProc(LPVOID pParam)
{
    static_cast<CAnimationCtrl*>(pParam)->RunWorker();
    return 0;
}

void CAnimationCtrl::RunWorker()
{
    while (m_bRunning) {
        UINT state = 0;
        {
            // The lock is held for one step at a time, which lets painting in between steps.
            CSingleLock lock(&m_displayLock, TRUE);
            if (ImgProcessPlayback(m_hPlayback, &state) != IMG_SUCCESS)
                break;
        }
        if (state == IMG_PLAY_DISPOSED || state == IMG_PLAY_RENDERED) {
            RECT update {};
            {
                CSingleLock lock(&m_displayLock, TRUE);
                ImgGetPlaybackUpdateRect(m_hPlayback, &update, TRUE);
            }
            // The repaint is the user-interface thread's; asking for it
            // waits for nothing.
            CRect dirty(update);
            if (!dirty.IsRectEmpty() && m_hWnd) {
                // The update rectangle is relative to the bitmap. With the frame shown at 50, 50 a
                // change at 10, 5 is invalidated at 60, 55.
                dirty.OffsetRect(m_displayRect.TopLeft());
                ::InvalidateRect(m_hWnd, &dirty, FALSE);
            }
        } else if (state == IMG_PLAY_PRERENDER) {
            UINT index = 0;
            ImgGetPlaybackIndex(m_hPlayback, &index);
            m_nCurrentFrame = static_cast<int>(index);
        } else if (state == IMG_PLAY_END) {
            // With 2 loops the first end leaves 1 and play goes on; the second reaches 0 and
            // stops. A count of 0 is never lowered, and a negative one moves away from 0.
            if (m_nLoops != 0 && ::InterlockedDecrement(&m_nLoops) == 0) {
                // Posted rather than sent, since the owner's thread may be waiting in Stop for
                // this worker.
                if (HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr)
                    ::PostMessage(owner, kPlayEnded, 0, 0);
                break;
            }
        }
        ::Sleep(0);
    }
}

// Composes background and frame off screen and copies the result in one go, so no half-drawn state
// is visible. If the memory DC or bitmap can't be made, nothing is painted.
void CAnimationCtrl::DrawContents(CDC* pDC, CRect rect)
{
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, rect.Width(), rect.Height()))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, rect.Width(), rect.Height(), m_background);
    {
        // Keeps the worker from altering the bitmap while it is converted and painted.
        CSingleLock lock(&m_displayLock, TRUE);
        if (m_bDisplayBitmap && m_nFrameCount > 0) {
            CRect dest = m_displayRect;
            // The memory bitmap starts at the rectangle's corner: with the rectangle at 1, 1 a
            // frame at 50 is drawn at 49, and the final copy adds the 1 again.
            dest.OffsetRect(-rect.left, -rect.top);
            const CRect source(0, 0, m_display.Width, m_display.Height);
            if (m_nDisplayColours >= 1) {
                // A palette screen: the frame reduced to the program's colours.
                RGBQUAD palette[256];
                for (int i = 0; i < 256; ++i) {
                    const PALETTEENTRY entry = StdObj::GetStandardPaletteEntry(i);
                    palette[i] = { entry.peBlue, entry.peGreen, entry.peRed, 0 };
                }
                IMGBITMAPHANDLE reduced;
                if (ImgColourReduce(&reduced, &m_display, palette, 256, IMG_DITHER_NONE) == IMG_SUCCESS) {
                    PaintBitmap(memory.GetSafeHdc(), reduced, dest, source);
                    ImgFreeBitmap(&reduced);
                }
            } else if (m_display.Order == IMG_ORDER_RGB && m_display.BitsPerPixel > 8) {
                // GDI expects blue first in uncompressed 24-bit pixels, so a red-first display is
                // converted into a temporary copy and the display itself stays as it is.
                IMGBITMAPHANDLE bgr;
                if (ImgConvertBitmapDepth(&bgr, &m_display, m_display.BitsPerPixel, IMG_ORDER_BGR) == IMG_SUCCESS) {
                    PaintBitmap(memory.GetSafeHdc(), bgr, dest, source);
                    ImgFreeBitmap(&bgr);
                }
            } else {
                PaintBitmap(memory.GetSafeHdc(), m_display, dest, source);
            }
        }
    }
    pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, and GDI can't delete a bitmap that is still
    // selected.
    memory.SelectObject(old);
}

void CAnimationCtrl::OnDestroy()
{
    // Ends the worker while the window still exists, as the worker invalidates it by handle.
    Stop();
    CWnd::OnDestroy();
}
