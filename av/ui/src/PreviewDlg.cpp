/*
 * Plays a render engine's output in a child preview window, with a centred row of picture buttons
 * for the transport commands. Init has to run before the dialog window is created, because
 * OnInitDialog attaches the engine to the preview only if it is already set. A click goes through
 * OnCommand to DoCommand, which drives the engine and hands the new position to SetCurrentTime.
 * The end of the stream is reported on an engine thread and becomes a posted message, for which
 * the callback reads nothing but m_notifyWindow. CleanUp cuts the tie to the engine and may run
 * more than once.
 */
#include "AVUI/PreviewDlg.h"

#include "AVUI/Module.h"
#include "engine/RenderEngine.h"
#include "engine/geometry/PictureGeometry.h"
#include "engine/preview/PreviewOptions.h"

#include <AVPreview/VideoPreviewWindow.h>
#include <Q2DLtGeneral.h>
#include <afxdc.h>

#include <vector>

namespace QuarnAV::UI {

namespace {

// The engine's end of stream, posted from its thread to the dialog.
constexpr UINT WM_AVUI_PREVIEW_STREAMS_ENDED = WM_APP + 0x5ED;
constexpr UINT kButtonBarId = 200;
constexpr UINT kPreviewWindowId = 101;
constexpr int kButtonSpacing = 20;

// The buttons from left to right, with the index of their picture.
struct Slot
{
    UINT command;
    int png;
};
// The position in this table is also the index into m_buttons. SetPlayButton and GetButton use
// index 2 directly, so Play has to stay third. Picture 1 is absent because SetPlayButton swaps it
// in while that button stands for Pause.
constexpr Slot kSlots[] = { { CPreviewDlg::Start, 4 }, { CPreviewDlg::PreviousFrame, 2 }, { CPreviewDlg::Play, 0 },
                            { CPreviewDlg::NextFrame, 3 }, { CPreviewDlg::End, 5 } };

} // namespace

// ---------------------------------------------------------------------------
// CPngButton

BEGIN_MESSAGE_MAP(CPngButton, QUIHotButton)
    ON_WM_PAINT()
END_MESSAGE_MAP()

bool CPngButton::SetID(UINT command, UINT pngId, HINSTANCE module)
{
    // The id and the size can only be applied to a live window, hence the two handle tests around
    // the loading.
    if (GetSafeHwnd())
        SetDlgCtrlID(static_cast<int>(command));
    m_image = new QCBitmap;
    const bool loaded = m_image->LoadPNGResource(module, pngId);
    if (GetSafeHwnd()) {
        const CSize size = GetImageSize();
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
    return loaded;
}

BOOL CPngButton::Create(UINT command, UINT pngId, CWnd* parent, HINSTANCE module)
{
    // The window starts at 1 by 1 pixel; SetID gives it the size of its picture.
    if (!QUIHotButton::Create(0, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), parent, command))
        return FALSE;
    return SetID(command, pngId, module) ? TRUE : FALSE;
}

CSize CPngButton::GetImageSize() const
{
    return m_image ? CSize(m_image->GetWidth(), m_image->GetHeight()) : CSize(0, 0);
}

BYTE CPngButton::GetOpacity() const
{
    // IsWindowEnabled needs a window, so the handle is tested first. An idle button is drawn at
    // 196 of 255, about three quarters, and a hot one at full strength.
    if (!GetSafeHwnd() || !IsWindowEnabled())
        return 128;
    return IsHot() ? 255 : 196;
}

void CPngButton::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    // The face colour, then the picture blended over it.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // Four bytes per pixel: a client area of 40 by 30 takes 4800 bytes in rows of 160. Such rows
    // meet the 4-byte alignment of a DIB without padding.
    std::vector<BYTE> rows(static_cast<size_t>(client.Width()) * client.Height() * 4);
    for (size_t i = 0; i < rows.size(); i += 4) {
        rows[i] = GetBValue(face);
        rows[i + 1] = GetGValue(face);
        rows[i + 2] = GetRValue(face);
        rows[i + 3] = 255;
    }
    const bool enabled = IsWindowEnabled() != FALSE;
    // Without a picture the plain face colour is still drawn.
    if (m_image)
        m_image->Blend(rows.data(), client.Width(), client.Height(), client.Width() * 4, IsPressed() ? 1 : 0,
                       IsPressed() ? 1 : 0, GetOpacity(), !enabled);
    BITMAPINFO info {};
    // The negative height makes the bitmap top-down, so the first row in the buffer is the top
    // one.
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), client.Width(), -client.Height(), 1, 32 };
    ::SetDIBitsToDevice(paint.GetSafeHdc(), 0, 0, client.Width(), client.Height(), 0, 0, 0, client.Height(),
                        rows.data(), &info, DIB_RGB_COLORS);
}

// ---------------------------------------------------------------------------
// CPreviewDlg

BEGIN_MESSAGE_MAP(CPreviewDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_AVUI_PREVIEW_STREAMS_ENDED, &CPreviewDlg::OnStreamsEnded)
END_MESSAGE_MAP()

CPreviewDlg::CPreviewDlg(UINT dialogId, const UINT* pngIds, CWnd* parent, HINSTANCE module)
    : CDialog(dialogId, parent), m_pngIds(pngIds), m_module(module)
{
}

CPreviewDlg::~CPreviewDlg()
{
    // Runs first, so that the engine's callback finds no window to post to while the preview is
    // taken down.
    CleanUp();
    if (m_preview && m_preview->GetSafeHwnd()) {
        m_preview->OnParentDestroy();
        m_preview->DestroyWindow();
    }
}

void CPreviewDlg::Init(CRenderEngine& engine)
{
    m_engine = &engine;
    // The dialog's address is the cookie; CleanUp has to pass the same function and cookie to
    // remove the observer.
    m_engine->AddObserver(&CPreviewDlg::S_OnRenderNotify, reinterpret_cast<DWORD_PTR>(this));
}

void CPreviewDlg::CleanUp()
{
    // Cleared before the observer is removed, so that a notice arriving in between posts nothing.
    m_notifyWindow = nullptr;
    if (m_engine)
        m_engine->RemoveObserver(&CPreviewDlg::S_OnRenderNotify, reinterpret_cast<DWORD_PTR>(this));
    m_engine = nullptr;
}

CPngButton& CPreviewDlg::GetButton(Command command)
{
    // Play and Pause share one button, which the table lists as Play.
    const UINT wanted = command == Pause ? static_cast<UINT>(Play) : static_cast<UINT>(command);
    for (size_t i = 0; i < std::size(kSlots); ++i)
        if (kSlots[i].command == wanted)
            return m_buttons[i];
    return m_buttons[2];
}

CWnd* CPreviewDlg::GetPreviewWindow() const
{
    return m_preview.get();
}

BOOL CPreviewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window;
    GetWindowRect(window);
    // Each offset runs from the window's lower right corner back to the button's upper left.
    // UpdateLayout subtracts it from the current corner: a button at 700 in a window ending at 800
    // has offset 100, and moves to 900 when the window ends at 1000.
    for (auto [id, offset] : { std::pair<UINT, CSize*> { IDOK, &m_okOffset }, { IDCANCEL, &m_cancelOffset } })
        if (CWnd* button = GetDlgItem(id)) {
            CRect rect;
            button->GetWindowRect(rect);
            *offset = CSize(window.right - rect.left, window.bottom - rect.top);
        }
    int width = 0, height = 0;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        m_buttons[i].Create(kSlots[i].command, m_pngIds[kSlots[i].png], this, m_module);
        const CSize size = m_buttons[i].GetImageSize();
        // Gaps lie only between buttons: five pictures 32 wide give 5 * 32 + 4 * 20 = 240.
        width += size.cx + (i ? kButtonSpacing : 0);
        height = std::max<int>(height, size.cy);
    }
    m_bar = CRect(0, 0, width, height);
    m_preview = std::make_unique<CVideoPreviewWindow>();
    m_preview->OnParentCreate(this, kPreviewWindowId);
    if (m_engine) {
        CPreviewOptions options;
        options.displayMode = DisplayMode_Window;
        m_preview->Init(m_engine, options);
    }
    // Set only after the child windows exist; until then the callback drops the engine's notices.
    m_notifyWindow = m_hWnd;
    UpdateLayout();
    return TRUE;
}

void CPreviewDlg::UpdateLayout()
{
    CRect window;
    GetWindowRect(window);
    CRect client;
    GetClientRect(client);
    int okTop = client.bottom;
    for (auto [id, offset] : { std::pair<UINT, CSize> { IDOK, m_okOffset }, { IDCANCEL, m_cancelOffset } })
        if (CWnd* button = GetDlgItem(id)) {
            CRect rect;
            button->GetWindowRect(rect);
            CPoint place(window.right - offset.cx, window.bottom - offset.cy);
            // SetWindowPos places a child in its parent's client coordinates, while the offsets
            // were taken on the screen.
            ScreenToClient(&place);
            button->SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (id == IDOK)
                okTop = place.y;
        }
    // The returned value becomes the lower edge of the button row. Without an OK button the
    // reckoning starts from the client area's bottom.
    const int bottom = UpdateAdditionalLayout(okTop - 10);
    // The buttons centred in a row whose lower edge is the bottom.
    m_bar.MoveToXY((client.Width() - m_bar.Width()) / 2, bottom - m_bar.Height());
    int x = m_bar.left;
    for (CPngButton& button : m_buttons) {
        const CSize size = button.GetImageSize();
        if (button.GetSafeHwnd())
            button.SetWindowPos(nullptr, x, m_bar.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        x += size.cx + kButtonSpacing;
    }
    if (!m_engine || !m_preview || !m_preview->GetSafeHwnd())
        return;
    const CSize frame = m_engine->GetFrameSize();
    if (frame.cx <= 0 || frame.cy <= 0)
        return;
    const int displayWidth = frame.cx;
    const CRect area(client.left, client.top, client.right, m_bar.top);
    CRect video;
    // A frame smaller than the area in both directions keeps its own size and is centred: 320 by
    // 240 in 640 by 400 starts at 160, 80. Otherwise GetMovieRect gets the frame's aspect ratio
    // and the area.
    if (displayWidth >= area.Width() || frame.cy >= area.Height()) {
        if (!GetMovieRect(double(displayWidth) / frame.cy, area, &video))
            return;
    } else {
        video = CRect(CPoint(area.left + (area.Width() - displayWidth) / 2, area.top + (area.Height() - frame.cy) / 2),
                      CSize(displayWidth, frame.cy));
    }
    m_preview->MoveRect(video, true);
    // Scales frame pixels to the shown rectangle; a frame 1920 wide shown 960 wide gets the factor
    // 0.5.
    m_preview->SetViewTransform(Q2DLtGeneral(double(video.Width()) / frame.cx, 0, 0, 0,
                                             double(video.Height()) / frame.cy, 0),
                                true);
}

void CPreviewDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A minimised window reports zero sizes, and the bar has no width until OnInitDialog has
    // measured the buttons.
    if (cx && cy && m_engine && m_bar.Width())
        UpdateLayout();
}

void CPreviewDlg::OnPaint()
{
    CPaintDC paint(this);
    paint.FillSolidRect(&paint.m_ps.rcPaint, ::GetSysColor(COLOR_BTNFACE));
}

BOOL CPreviewDlg::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole update area, so erasing first would only add flicker.
    return TRUE;
}

void CPreviewDlg::SetPlayButton(UINT command)
{
    // The button's control id changes with its picture, so the next click arrives as the other
    // command.
    m_playCommand = command;
    m_buttons[2].SetID(command, m_pngIds[command == Play ? 0 : 1], m_module);
}

BOOL CPreviewDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id >= Play && id <= End && HIWORD(wParam) == BN_CLICKED) {
        DoCommand(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPreviewDlg::DoCommand(UINT command)
{
    if (!m_engine)
        return;
    const CTRange range = GetRange();
    const CTPos now = GetCurrentPos();
    switch (command) {
    case Play:
        // Playing from the right end, or from outside the range, starts again at the left. In a
        // range from 0 to 10 a position of 10 rewinds, while 9 plays on.
        if (!(now < range.GetRight()) || now < range.GetLeft()) {
            m_engine->Seek(range.GetLeft(), false);
            SetCurrentTime(range.GetLeft());
        }
        m_engine->Play();
        SetPlayButton(Pause);
        break;
    case Pause:
        m_engine->Pause();
        SetPlayButton(Play);
        break;
    case PreviousFrame:
        if (range.GetLeft() < now) {
            m_engine->SeekFrames(-1);
            // The target is counted from the position read before the seek, so the step is not
            // applied twice.
            SetCurrentTime(m_engine->GetSeekFramePos(now, -1));
        }
        break;
    case NextFrame:
        if (now < range.GetRight()) {
            m_engine->SeekFrames(1);
            SetCurrentTime(m_engine->GetSeekFramePos(now, 1));
        }
        break;
    case Start:
        m_engine->Seek(range.GetLeft(), false);
        SetCurrentTime(range.GetLeft());
        break;
    case End:
        m_engine->Seek(range.GetRight(), false);
        SetCurrentTime(range.GetRight());
        break;
    default:
        break;
    }
}

// On an engine thread: nothing but a post, so that no engine call or sent
// message can wait on a user-interface thread that waits on the engine.
void CPreviewDlg::S_OnRenderNotify(CPlayable*, NotifyMsg msg, LONGLONG, DWORD_PTR cookie)
{
    if (msg != Notify_StreamsEnded)
        return;
    auto* dialog = reinterpret_cast<CPreviewDlg*>(cookie);
    // The handle is read once into a local: a null handle would make PostMessage post to the
    // calling thread's own queue.
    if (HWND window = dialog->m_notifyWindow.load())
        ::PostMessageW(window, WM_AVUI_PREVIEW_STREAMS_ENDED, 0, 0);
}

LRESULT CPreviewDlg::OnStreamsEnded(WPARAM, LPARAM)
{
    // The message may have been queued before CleanUp dropped the engine.
    if (!m_engine)
        return 0;
    // Also turns the button back to Play. The seek to the right end follows, and a Play from there
    // rewinds to the left.
    DoCommand(Pause);
    const CTPos end = GetRange().GetRight();
    m_engine->Seek(end, false);
    SetCurrentTime(end);
    return 0;
}

} // namespace QuarnAV::UI
