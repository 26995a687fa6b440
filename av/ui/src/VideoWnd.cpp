/*
 * Windows that host a video surface, paint the border around it, or show text when there is no
 * picture. CVideoWnd holds a counted reference to its surface, makes itself the surface's owner
 * and notify window, and passes its window messages on. Changes of size, zoom or aspect lead to
 * DoSize, which places the surface using GetMovieRect and repaints the rest. CDummyVideoSurface
 * implements the surface calls with a child window that draws text, and CEngineVideoSurface
 * forwards them to an engine surface. CVideoWndWithInfo switches between the video and an
 * information handler.
 */
#include "AVUI/VideoWnd.h"

#include "engine/requests/VideoSurface.h"

#include "AVUI/ButtonBar.h"

#include <Kernel/HSL.h>
#include <afxdc.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace QuarnAV::UI {

LOGFONTW DefaultVideoTextFont()
{
    LOGFONTW font {};
    // A negative height asks for characters 20 units high, not for a line cell of that height.
    font.lfHeight = -20;
    font.lfWeight = FW_NORMAL;
    font.lfQuality = 2;
    wcscpy(font.lfFaceName, L"Ariel");
    return font;
}

void DrawCentredText(CDC& dc, const CRect& rect, const CString& text, CFont& font, COLORREF colour, COLORREF back)
{
    dc.FillSolidRect(rect, back);
    CFont* old = dc.SelectObject(&font);
    CRect measured(0, 0, 0, 0);
    // The font must be selected before measuring, or the size would belong to the previous font.
    dc.DrawText(text, measured, DT_CALCRECT);
    dc.SetTextColor(colour);
    dc.SetBkColor(back);
    // Shifts the text by half of the spare space: 100 x 20 text in a 320 x 240 area moves by 110
    // both ways. The shift leaves out the area's own origin, so callers pass rectangles that start
    // at (0, 0), as client rectangles do.
    measured.OffsetRect((rect.right + measured.left - rect.left - measured.right) / 2,
                        (rect.bottom + measured.top - rect.top - measured.bottom) / 2);
    dc.DrawText(text, measured, DT_CENTER);
    dc.SelectObject(old);
}

// --- The dummy surface --------------------------------------------------------

IMPLEMENT_DYNAMIC(CDummySurfaceWnd, CWnd)

BEGIN_MESSAGE_MAP(CDummySurfaceWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CDummySurfaceWnd::Draw(CDC& dc, const CRect& rect)
{
    DrawCentredText(dc, rect, m_surface->GetText(), *m_surface->GetFont(), m_surface->GetTextColour(),
                    m_surface->GetBackgroundColour());
}

void CDummySurfaceWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    Draw(dc, client);
}

IMPLEMENT_DYNAMIC(CDummyVideoSurface, CObject)

CDummyVideoSurface::CDummyVideoSurface() : m_logFont(DefaultVideoTextFont())
{
    RebuildFont();
}

CDummyVideoSurface::~CDummyVideoSurface()
{
    DestroySurfaceWindow();
}

void CDummyVideoSurface::RebuildFont()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
}

void CDummyVideoSurface::SetTextFont(const LOGFONTW& font)
{
    m_logFont = font;
    RebuildFont();
}

void CDummyVideoSurface::SetTextFontSize(int height)
{
    m_logFont.lfHeight = height;
    RebuildFont();
}

// The returned window is owned by this surface and deleted in DestroySurfaceWindow. It points back
// at the surface for its text and colours.
CWnd* CDummyVideoSurface::CreateSurfaceCWnd()
{
    return new CDummySurfaceWnd(this);
}

void CDummyVideoSurface::CreateSurfaceWindow()
{
    DestroySurfaceWindow();
    m_window = CreateSurfaceCWnd();
    m_window->CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr, nullptr), nullptr, WS_CHILD | WS_VISIBLE, m_rect,
                       CWnd::FromHandle(m_owner), static_cast<UINT>(-1));
    m_visible = true;
}

void CDummyVideoSurface::DestroySurfaceWindow()
{
    if (m_window == nullptr)
        return;
    // The handle may already be gone if the parent window was destroyed first, but the C++ object
    // still has to be deleted here.
    if (m_window->GetSafeHwnd() != nullptr)
        m_window->DestroyWindow();
    delete m_window;
    m_window = nullptr;
}

long CDummyVideoSurface::GetOwner(HWND* owner) const
{
    *owner = m_owner;
    return 0;
}

long CDummyVideoSurface::SetOwner(HWND owner)
{
    // A new owner gets a freshly created child window; the old one is not moved across.
    DestroySurfaceWindow();
    m_owner = owner;
    if (m_owner != nullptr)
        CreateSurfaceWindow();
    return 0;
}

long CDummyVideoSurface::GetNotifyWnd(HWND* notify) const
{
    *notify = m_notify;
    return 0;
}

long CDummyVideoSurface::SetNotifyWnd(HWND notify)
{
    m_notify = notify;
    return 0;
}

long CDummyVideoSurface::GetSurfaceRect(RECT* rect) const
{
    *rect = m_rect;
    return 0;
}

long CDummyVideoSurface::SetSurfaceRect(const RECT* rect)
{
    // Stored even when there is no window, because CreateSurfaceWindow uses it later as the
    // starting position.
    m_rect = *rect;
    if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr)
        m_window->SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

long CDummyVideoSurface::SetSurfaceRect(long left, long top, long right, long bottom)
{
    const RECT rect { static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                      static_cast<LONG>(bottom) };
    return SetSurfaceRect(&rect);
}

long CDummyVideoSurface::SetSurfaceSize(long width, long height)
{
    // Keeps the top left corner: at (10, 10), a size of 320 x 240 gives (10, 10, 330, 250).
    return SetSurfaceRect(m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height);
}

long CDummyVideoSurface::IsVisible(bool* visible) const
{
    if (visible == nullptr)
        return E_INVALIDARG;
    *visible = m_visible;
    return 0;
}

long CDummyVideoSurface::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr)
        m_window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    return 0;
}

long CDummyVideoSurface::GetVideoSize(SIZE* size) const
{
    *size = CSize(320, 240);
    return 0;
}

// --- CVideoWnd ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CVideoWnd, CWnd)

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVideoWnd::~CVideoWnd()
{
    // The surface uses this window as owner and notify target, so both links are cut before the
    // reference is dropped and the window is destroyed.
    if (m_surface != nullptr) {
        m_surface->SetVisible(false);
        m_surface->SetNotifyWnd(nullptr);
        m_surface->SetOwner(nullptr);
        m_surface->Release();
        m_surface = nullptr;
    }
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CVideoWnd::Create(DWORD style, UINT id, CWnd* parent, CRect* rect, DWORD exStyle)
{
    if (parent == nullptr)
        return FALSE;
    const CRect place = rect != nullptr ? *rect : DestroyStaticAndGetRect(parent, id);
    return CreateEx(exStyle, AfxRegisterWndClass(0), nullptr, style | WS_CLIPSIBLINGS, place, parent, id);
}

int CVideoWnd::OnCreate(LPCREATESTRUCT create)
{
    return CWnd::OnCreate(create) == -1 ? -1 : 0;
}

void CVideoWnd::SetVideoSurface(CVideoSurface* surface, double pixelAspectRatio)
{
    // A null surface keeps the current one and changes only the aspect ratio; ReleaseVideoSurface
    // is the way to remove it. AddRef comes before Release so that passing the surface already
    // held cannot destroy it.
    if (surface != nullptr) {
        surface->AddRef();
        if (m_surface != nullptr)
            m_surface->Release();
        m_surface = surface;
        m_surface->SetOwner(m_hWnd);
        m_surface->SetNotifyWnd(m_hWnd);
        m_surface->SetVisible(true);
    }
    m_pixelAR = pixelAspectRatio;
    if (GetSafeHwnd() != nullptr) {
        DoSize();
        Invalidate();
    }
}

void CVideoWnd::ReleaseVideoSurface()
{
    if (m_surface != nullptr) {
        m_surface->SetVisible(false);
        m_surface->SetNotifyWnd(nullptr);
        m_surface->SetOwner(nullptr);
        m_surface->Release();
        m_surface = nullptr;
    }
    if (GetSafeHwnd() != nullptr) {
        DoSize();
        Invalidate();
    }
}

CSize CVideoWnd::GetVideoSize() const
{
    // 320 x 240 serves while there is no window, then the client size, and a surface's own answer
    // replaces either.
    CSize size(320, 240);
    if (GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(client);
        size = client.Size();
    }
    if (m_surface != nullptr)
        m_surface->GetVideoSize(&size);
    return size;
}

bool CVideoWnd::IsPixelARSquare() const
{
    return std::fabs(m_pixelAR - 1.0) <= 0.000001;
}

bool CVideoWnd::GetMovieRect(const CRect& client, CRect& out) const
{
    if (m_surface == nullptr) {
        out = client;
        return false;
    }
    const CSize video = GetVideoSize();
    int w = video.cx, h = video.cy;
    // Stretches the width so that non-square pixels look right. A width of 720 with a ratio of
    // 16/15 becomes 768; a product of 2.5 gives (2 + 4) / 2 = 3.
    if (!m_squarePixels) {
        // Halves upward: the mean of the two nearest-even roundings.
        const double x = m_pixelAR * w;
        w = (static_cast<int>(std::rint(x)) + static_cast<int>(std::rint(x + 1))) / 2;
    }
    const int cw = client.Width(), ch = client.Height();
    switch (m_zoom) {
    // Quarter and Half round up, so 321 becomes 81 or 161 and a small picture never shrinks to
    // nothing.
    case Quarter:
        w = (w + 3) / 4;
        h = (h + 3) / 4;
        break;
    case Half:
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        break;
    case Normal:
        break;
    case Double:
        w *= 2;
        h *= 2;
        break;
    case Fit:
        if (w != 0 && h != 0) {
            // The height needed at full client width. For 640 x 480 in an 800 x 500 client it is
            // 600, which is too tall, so the height becomes 500 and the width MulDiv(500, 640,
            // 480) = 667. The width is worked out first because it needs the old h.
            const int a = ::MulDiv(cw, h, w);
            if (ch < a) {
                w = ::MulDiv(ch, w, h);
                h = ch;
            } else {
                w = cw;
                h = a;
            }
        }
        break;
    }
    // An odd spare pixel goes to the left or top: 800 - 667 leaves 133, giving a left margin of
    // 67. A picture larger than the client gets a negative offset and overhangs on both sides.
    const int left = client.left + ((cw - w + 1) >> 1);
    const int top = client.top + ((ch - h + 1) >> 1);
    out = CRect(left, top, left + w, top + h);
    return true;
}

void CVideoWnd::SetPixelAR(double ratio)
{
    m_pixelAR = ratio;
    DoSize();
}

void CVideoWnd::SetSquarePixels(bool square)
{
    m_squarePixels = square;
    DoSize();
}

void CVideoWnd::SetColour(COLORREF colour)
{
    m_colour = colour;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CVideoWnd::DoSize()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_surface != nullptr) {
        CRect client, movie;
        GetClientRect(client);
        GetMovieRect(client, movie);
        m_surface->SetSurfaceRect(&movie);
    }
    Invalidate(TRUE);
}

void CVideoWnd::DrawVideo(CDC& dc, const CRect& client)
{
    if (m_surface == nullptr) {
        dc.FillSolidRect(client, m_colour);
        return;
    }
    CRect r;
    m_surface->GetSurfaceRect(&r);
    // Four bands cover everything around the picture without touching it, so repainting does not
    // wipe the video. The side bands span only the picture's height.
    dc.FillSolidRect(CRect(client.left, client.top, client.right, r.top), m_colour);
    dc.FillSolidRect(CRect(client.left, r.top, r.left, r.bottom), m_colour);
    dc.FillSolidRect(CRect(r.right, r.top, client.right, r.bottom), m_colour);
    dc.FillSolidRect(CRect(client.left, r.bottom, client.right, client.bottom), m_colour);
    int hue = 0, saturation = 0, lightness = 0;
    Kernel::RGBToHSL(m_colour, hue, saturation, lightness);
    const double H = hue / 360.0, S = saturation / 255.0, L = lightness / 255.0;
    const auto shade = [&](double l) { return Kernel::HSLToRGB(H, S, std::min(l, 1.0)); };
    // Three one-pixel rings are drawn outwards over the bands, darker at top and left and lighter
    // at bottom and right, which makes the picture look sunken. The contrast fades with distance.
    // Lightness is capped at 1, so 0.8 * 1.5 = 1.2 becomes 1.
    const double dark[3] = { 0.25, 0.5, 0.75 }, light[3] = { 1.5, 1.25, 1.125 };
    for (int i = 0; i < 3; ++i) {
        r.InflateRect(1, 1);
        dc.Draw3dRect(r, shade(L * dark[i]), shade(L * light[i]));
    }
}

void CVideoWnd::Draw(CDC& dc, const CRect& client)
{
    DrawVideo(dc, client);
}

void CVideoWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    Draw(dc, client);
}

BOOL CVideoWnd::OnEraseBkgnd(CDC*)
{
    // Skips the default erase to avoid flicker; Draw therefore has to fill the area around the
    // picture itself.
    return TRUE;
}

void CVideoWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    DoSize();
}

LRESULT CVideoWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Saved first because the base class clears m_hWnd while handling WM_NCDESTROY. The surface is
    // tested afterwards, since a handler may have released it.
    const HWND self = m_hWnd;
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (m_surface != nullptr)
        m_surface->WindowProc(self, message, wParam, lParam);
    return result;
}

// --- Information ---------------------------------------------------------------

CTextVideoWndInfoHandler::CTextVideoWndInfoHandler() : m_logFont(DefaultVideoTextFont())
{
    m_font.CreateFontIndirect(&m_logFont);
}

void CTextVideoWndInfoHandler::SetTextFont(const LOGFONTW& font)
{
    m_logFont = font;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
}

void CTextVideoWndInfoHandler::SetTextFontSize(int height)
{
    m_logFont.lfHeight = height;
    SetTextFont(m_logFont);
}

void CTextVideoWndInfoHandler::Draw(CDC* dc, const CRect& client)
{
    DrawCentredText(*dc, client, m_text, m_font, m_textColour, m_background);
}

IMPLEMENT_DYNAMIC(CVideoWndWithInfo, CVideoWnd)

CVideoWndWithInfo::~CVideoWndWithInfo()
{
    if (m_info != nullptr)
        m_info->Release();
    m_info = nullptr;
}

void CVideoWndWithInfo::SetInfoHandler(CVideoWndInfoHandler* handler)
{
    // Taking the new reference first keeps the handler alive when the same one is set again.
    if (handler != nullptr)
        handler->AddRef();
    if (m_info != nullptr)
        m_info->Release();
    m_info = handler;
}

void CVideoWndWithInfo::SetVideoSurface(CVideoSurface* surface, double pixelAspectRatio)
{
    CVideoWnd::SetVideoSurface(surface, pixelAspectRatio);
    SIZE size {};
    // Information is shown unless a surface exists and can report its size. The base call only
    // schedules a repaint through Invalidate, so the flag is settled before the window is next
    // painted.
    m_showInfo = !(GetVideoSurface() != nullptr && GetVideoSurface()->GetVideoSize(&size) >= 0);
}

void CVideoWndWithInfo::ReleaseVideoSurface()
{
    m_showInfo = true;
    CVideoWnd::ReleaseVideoSurface();
}

void CVideoWndWithInfo::Draw(CDC& dc, const CRect& client)
{
    if (m_showInfo && m_info != nullptr)
        m_info->Draw(&dc, client);
    else
        DrawVideo(dc, client);
}

} // namespace QuarnAV::UI

namespace QuarnAV::UI {

CEngineVideoSurface::CEngineVideoSurface(QuarnAV::CVideoSurface* surface) : m_surface(surface)
{
    // Holds a reference for the wrapper's lifetime, released in the destructor. The pointer is
    // used without a test, so it must not be null.
    m_surface->AddRef();
}

CEngineVideoSurface::~CEngineVideoSurface()
{
    m_surface->Release();
}

long CEngineVideoSurface::GetOwner(HWND* owner) const
{
    // This and the calls below pass arguments and results through unchanged, so failures reach the
    // caller as the engine reported them.
    return m_surface->GetOwner(owner);
}

long CEngineVideoSurface::SetOwner(HWND owner)
{
    return m_surface->SetOwner(owner);
}

long CEngineVideoSurface::GetNotifyWnd(HWND* notify) const
{
    return m_surface->GetNotifyWnd(notify);
}

long CEngineVideoSurface::SetNotifyWnd(HWND notify)
{
    return m_surface->SetNotifyWnd(notify);
}

long CEngineVideoSurface::GetSurfaceRect(RECT* rect) const
{
    return m_surface->GetSurfaceRect(rect);
}

long CEngineVideoSurface::SetSurfaceRect(long left, long top, long right, long bottom)
{
    return m_surface->SetSurfaceRect(left, top, right, bottom);
}

long CEngineVideoSurface::SetSurfaceRect(const RECT* rect)
{
    return m_surface->SetSurfaceRect(rect);
}

long CEngineVideoSurface::SetSurfaceSize(long width, long height)
{
    return m_surface->SetSurfaceSize(width, height);
}

long CEngineVideoSurface::IsVisible(bool* visible) const
{
    return m_surface->IsVisible(visible);
}

long CEngineVideoSurface::SetVisible(bool visible)
{
    return m_surface->SetVisible(visible);
}

LRESULT CEngineVideoSurface::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_surface->WindowProc(window, message, wParam, lParam);
}

long CEngineVideoSurface::GetVideoSize(SIZE* size) const
{
    return m_surface->GetVideoSize(size);
}

} // namespace QuarnAV::UI
