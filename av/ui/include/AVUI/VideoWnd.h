// Video windows of the capture and DV dialogs. The picture is drawn by a
// video surface, a child window that the video window places over its
// client area (zoom, pixel aspect ratio, centring) and frames; every message
// of the video window is passed on to the surface. Without a picture a video
// window can show what an information handler draws instead (a text on a
// coloured field). A dummy surface shows a text the same way.
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <afxgdiobj.h>
#include <afxwin.h>

namespace QuarnAV {
class CVideoSurface;
}

namespace QuarnAV::UI {

class CVideoSurface : public Kernel::CRefCount
{
public:
    virtual long GetOwner(HWND* owner) const = 0;
    virtual long SetOwner(HWND owner) = 0;
    virtual long GetNotifyWnd(HWND* notify) const = 0;
    virtual long SetNotifyWnd(HWND notify) = 0;
    virtual long GetSurfaceRect(RECT* rect) const = 0;
    virtual long SetSurfaceRect(long left, long top, long right, long bottom) = 0;
    virtual long SetSurfaceRect(const RECT* rect) = 0;
    virtual long SetSurfaceSize(long width, long height) = 0;
    virtual long IsVisible(bool* visible) const = 0;
    virtual long SetVisible(bool visible) = 0;
    // Every message of the owner window, after the owner has handled it.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual long GetVideoSize(SIZE* size) const = 0;
};

// The font of texts on a video field: 20 pixels high, normal weight.
LOGFONTW DefaultVideoTextFont();
// Fills rect with back and draws text centred in it in colour over back.
void DrawCentredText(CDC& dc, const CRect& rect, const CString& text, CFont& font, COLORREF colour, COLORREF back);

// An engine's surface (a capture preview, a DV preview) shown in a video
// window: every call passes on to it.
class CEngineVideoSurface : public CVideoSurface
{
public:
    explicit CEngineVideoSurface(QuarnAV::CVideoSurface* surface);
    ~CEngineVideoSurface() override;
    CEngineVideoSurface(const CEngineVideoSurface&) = delete;
    CEngineVideoSurface& operator=(const CEngineVideoSurface&) = delete;

    long GetOwner(HWND* owner) const override;
    long SetOwner(HWND owner) override;
    long GetNotifyWnd(HWND* notify) const override;
    long SetNotifyWnd(HWND notify) override;
    long GetSurfaceRect(RECT* rect) const override;
    long SetSurfaceRect(long left, long top, long right, long bottom) override;
    long SetSurfaceRect(const RECT* rect) override;
    long SetSurfaceSize(long width, long height) override;
    long IsVisible(bool* visible) const override;
    long SetVisible(bool visible) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    long GetVideoSize(SIZE* size) const override;

private:
    QuarnAV::CVideoSurface* m_surface;
};

class CDummyVideoSurface;

class CDummySurfaceWnd : public CWnd
{
    DECLARE_DYNAMIC(CDummySurfaceWnd)
public:
    explicit CDummySurfaceWnd(CDummyVideoSurface* surface) : m_surface(surface) {}
    void Draw(CDC& dc, const CRect& rect);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CDummyVideoSurface* m_surface;
};

class CDummyVideoSurface : public CObject, public CVideoSurface
{
    DECLARE_DYNAMIC(CDummyVideoSurface)
public:
    CDummyVideoSurface();
    ~CDummyVideoSurface() override;

    long GetOwner(HWND* owner) const override;
    long SetOwner(HWND owner) override;
    long GetNotifyWnd(HWND* notify) const override;
    long SetNotifyWnd(HWND notify) override;
    long GetSurfaceRect(RECT* rect) const override;
    long SetSurfaceRect(long left, long top, long right, long bottom) override;
    long SetSurfaceRect(const RECT* rect) override;
    long SetSurfaceSize(long width, long height) override;
    long IsVisible(bool* visible) const override;
    long SetVisible(bool visible) override;
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    long GetVideoSize(SIZE* size) const override;

    virtual void GetTextFont(LOGFONTW* font) const { *font = m_logFont; }
    virtual void SetTextFont(const LOGFONTW& font);
    virtual int GetTextFontSize() const { return m_logFont.lfHeight; }
    virtual void SetTextFontSize(int height);
    virtual CString GetText() const { return m_text; }
    virtual void SetText(const wchar_t* text) { m_text = text; }
    virtual void RemoveText() { m_text.Empty(); }
    virtual COLORREF GetTextColour() const { return m_textColour; }
    virtual void SetTextColour(COLORREF colour) { m_textColour = colour; }
    virtual COLORREF GetBackgroundColour() const { return m_background; }
    virtual void SetBackgroundColour(COLORREF colour) { m_background = colour; }
    virtual CFont* GetFont() { return &m_font; }
    CWnd* GetSurfaceWnd() const { return m_window; }

protected:
    virtual CWnd* CreateSurfaceCWnd();

private:
    void CreateSurfaceWindow();
    void DestroySurfaceWindow();
    void RebuildFont();

    CWnd* m_window { nullptr };
    LOGFONTW m_logFont;
    CFont m_font;
    CString m_text;
    COLORREF m_textColour { RGB(255, 255, 255) };
    COLORREF m_background { RGB(0, 0, 198) };
    HWND m_owner { nullptr };
    HWND m_notify { nullptr };
    CRect m_rect;
    bool m_visible { true };
};

class CVideoWnd : public CWnd
{
    DECLARE_DYNAMIC(CVideoWnd)
public:
    enum ZoomStyle { Quarter = 0, Half = 1, Normal = 2, Double = 3, Fit = 4 };

    CVideoWnd() = default;
    ~CVideoWnd() override;

    // rect null: the parent's placeholder control id gives the place.
    BOOL Create(DWORD style, UINT id, CWnd* parent, CRect* rect, DWORD exStyle = 0);

    virtual bool IsImageAvailable() const { return m_surface != nullptr; }
    // A null surface keeps the one set and only changes the ratio.
    virtual void SetVideoSurface(CVideoSurface* surface, double pixelAspectRatio);
    virtual void ReleaseVideoSurface();
    CVideoSurface* GetVideoSurface() const { return m_surface; }

    // The picture's place in client (false and the client without a surface).
    bool GetMovieRect(const CRect& client, CRect& out) const;

    void SetPixelAR(double ratio);
    void SetSquarePixels(bool square);
    double GetPixelAR() const { return m_pixelAR; }
    bool IsSquarePixels() const { return m_squarePixels; }
    bool IsPixelARSquare() const;
    ZoomStyle GetZoomStyle() const { return m_zoom; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    void Refresh() { DoSize(); }

    // Draws the window as it stands into dc (its paint uses it).
    virtual void Draw(CDC& dc, const CRect& client);

    friend class CVideoWndRefresh;

protected:
    virtual CSize GetVideoSize() const;
    virtual void AppendRClickMenuItems(CMenu*) const {}
    void DoSize();
    void DrawVideo(CDC& dc, const CRect& client);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    // Tests and derived windows may choose another zoom.
    ZoomStyle m_zoom { Fit };

private:
    CVideoSurface* m_surface { nullptr };
    double m_pixelAR { 1.0 };
    bool m_squarePixels { false };
    COLORREF m_colour { RGB(128, 128, 128) };
};

class CVideoWndInfoHandler : public Kernel::CRefCount
{
public:
    virtual void Draw(CDC*, const CRect&) {}
};

class CTextVideoWndInfoHandler : public CVideoWndInfoHandler
{
public:
    CTextVideoWndInfoHandler();

    void SetText(const wchar_t* text) { m_text = text; }
    CString GetText() const { return m_text; }
    void GetTextFont(LOGFONTW* font) const { *font = m_logFont; }
    void SetTextFont(const LOGFONTW& font);
    int GetTextFontSize() const { return m_logFont.lfHeight; }
    void SetTextFontSize(int height);

    void Draw(CDC* dc, const CRect& client) override;

private:
    COLORREF m_background { RGB(0, 0, 198) };
    COLORREF m_textColour { RGB(255, 255, 255) };
    CString m_text;
    LOGFONTW m_logFont;
    CFont m_font;
};

class CVideoWndWithInfo : public CVideoWnd
{
    DECLARE_DYNAMIC(CVideoWndWithInfo)
public:
    ~CVideoWndWithInfo() override;

    void SetInfoHandler(CVideoWndInfoHandler* handler);
    CVideoWndInfoHandler* GetInfoHandler() const { return m_info; }
    bool IsShowingInfo() const { return m_showInfo; }

    void SetVideoSurface(CVideoSurface* surface, double pixelAspectRatio) override;
    void ReleaseVideoSurface() override;
    void Draw(CDC& dc, const CRect& client) override;

private:
    CVideoWndInfoHandler* m_info { nullptr };
    bool m_showInfo { true };
};

// A layout of a video window asked for now and run once at the next paint.
class CVideoWndRefresh
{
public:
    virtual ~CVideoWndRefresh() = default;
    virtual void SetVideoWnd(CVideoWnd* window)
    {
        m_window = window;
        m_needsLayout = true;
    }
    virtual void UpdateVideoWnd() { m_needsLayout = true; }
    virtual void OnPaint()
    {
        if (m_window != nullptr && m_needsLayout) {
            m_window->DoSize();
            m_needsLayout = false;
        }
    }
    bool NeedsLayout() const { return m_needsLayout; }

private:
    bool m_needsLayout { true };
    CVideoWnd* m_window { nullptr };
};

} // namespace QuarnAV::UI
