// CColourPicker: samples the colour under a screen point while the user
// drags, and shows the screen around the point magnified in a small popup
// beside the cursor. Over a drawing view the colour is what the drawing
// itself lays there over white (tool feedback and windows on top do not
// count); elsewhere the screen's pixel. Where the screen cannot be read
// (no desktop device context) the magnifier hides.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <afxwin.h>

#include <memory>

class CVectrineView;

class CColourPickerZoomWnd : public CWnd
{
public:
    static constexpr int kSize = 90;
    // Pixels either side of the sampled one that the window magnifies.
    static constexpr int kReach = 5;

    BOOL Create();
    void MoveTo(int x, int y);
    const CRect& GetSource() const { return m_source; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CRect m_source { 0, 0, 0, 0 };
};

class CColourPicker
{
public:
    CColourPicker();
    ~CColourPicker();
    CColourPicker(const CColourPicker&) = delete;
    CColourPicker& operator=(const CColourPicker&) = delete;

    void Start();
    // Picks the colour at a screen point and moves the magnifier there.
    void PickAt(int x, int y);
    void Stop();

    // The colour last picked, or null.
    const QuarnGDI::CColour* GetPicked() const { return m_pPicked.get(); }
    CColourPickerZoomWnd* GetMagnifier() const { return m_pZoom.get(); }
    // The colour the view's drawing lays at a client point, over white; a
    // new colour the caller owns, null outside the client area.
    QuarnGDI::CColour* PickFromView(CVectrineView& view, const CPoint& client);

private:
    std::unique_ptr<QuarnGDI::CColourRC> m_pContext;
    std::unique_ptr<CColourPickerZoomWnd> m_pZoom;
    std::unique_ptr<QuarnGDI::CColour> m_pPicked;
};
