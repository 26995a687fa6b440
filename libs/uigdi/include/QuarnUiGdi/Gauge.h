// Gauges: a child window that samples a value at a fixed rate through a
// sampler, maps it to an area by value ranges (areas pick colours, such as
// "fine" and "alarm") and draws it through a painter made for its style. The
// parent hears of each change of area as a WM_NOTIFY of code GN_AREACHANGED.
#pragma once

#include <afxwin.h>

#include <vector>

namespace QuarnUiGdi {

class CGauge;

constexpr UINT GN_AREACHANGED = 0x0F01;

struct NMGAUGEAREA
{
    NMHDR hdr;
    int newArea;
    int oldArea;
};

class CGaugeSampler
{
public:
    virtual ~CGaugeSampler() = default;
    // False when there is no sample this time (the gauge keeps its value).
    virtual bool SampleValue(int& value) = 0;
};

class CGaugePainter
{
public:
    explicit CGaugePainter(CGauge* gauge) : m_gauge(gauge) {}
    virtual ~CGaugePainter() = default;
    CGaugePainter(const CGaugePainter&) = default;
    CGaugePainter& operator=(const CGaugePainter&) = default;

    CGauge* GetGauge() const { return m_gauge; }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

    virtual void OnSize(int /*cx*/, int /*cy*/) {}
    virtual void OnPaint(CDC* dc, CRect rect) = 0;

protected:
    CGauge* m_gauge;
    int m_value { 0 };
};

// A derived gauge destroys its window in its own destructor, so that its
// DestroySampler and the painter's end run while it is whole.
class CGauge : public CWnd
{
    DECLARE_DYNAMIC(CGauge)
public:
    CGauge() = default;
    ~CGauge() override;
    CGauge(const CGauge&) = delete;
    CGauge& operator=(const CGauge&) = delete;

    // paintStyle chooses the painter (CreatePainter).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT paintStyle = 0);

    // Values low..high (both included) belong to area; the first range that
    // holds a value wins, and a value in none is in area -1.
    void AddRange(int low, int high, int area);
    void ClearRanges() { m_ranges.clear(); }
    int GetArea(int value) const;

    // Milliseconds between samples; 0 stops sampling.
    void SetRefreshRate(UINT milliseconds);
    UINT GetRefreshRate() const { return m_refresh; }

    // Takes a sample now: the value and area change, the parent is told of a
    // new area and the window repainted when the value changed.
    void Sample();

    int GetValue() const { return m_painter != nullptr ? m_painter->GetValue() : 0; }
    int GetCurrentArea() const { return m_area; }
    CGaugePainter* GetPainter() const { return m_painter; }

    // Draws the gauge as it stands into dc over rect (the window's paint uses it).
    void Draw(CDC& dc, const CRect& rect);

protected:
    virtual CGaugeSampler* CreateSampler() = 0;
    virtual void DestroySampler(CGaugeSampler* sampler) { delete sampler; }
    virtual CGaugePainter* CreatePainter(UINT style) = 0;
    virtual void OnAreaChanged(int newArea, int oldArea) { SendParentNotifyAreaChanged(newArea, oldArea); }
    void SendParentNotifyAreaChanged(int newArea, int oldArea);

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    struct Range
    {
        int low;
        int high;
        int area;
    };
    void Release();

    std::vector<Range> m_ranges;
    UINT m_refresh { 0 };
    UINT m_paintStyle { 0 };
    CGaugeSampler* m_sampler { nullptr };
    CGaugePainter* m_painter { nullptr };
    int m_area { -1 };
    bool m_sampled { false };
};

} // namespace QuarnUiGdi
