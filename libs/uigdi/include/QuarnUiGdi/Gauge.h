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
    int GetRangeCount() const { return static_cast<int>(m_ranges.size()); }
    // The range's values and area; false past the last range.
    bool GetRange(int index, int& low, int& high, int& area) const;

    // Milliseconds between samples (100 unless set); 0 stops sampling.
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
    // A CBarLEDPainter unless a derived gauge makes another.
    virtual CGaugePainter* CreatePainter(UINT style);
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
    UINT m_refresh { 100 };
    UINT m_paintStyle { 0 };
    CGaugeSampler* m_sampler { nullptr };
    CGaugePainter* m_painter { nullptr };
    int m_area { -1 };
    bool m_sampled { false };
};

// Draws the value as a row or column of LEDs: those below ValueToBar (value)
// are lit, each in the colour of the area of the first value that lights
// it; the others dim. Vertical bars light from the bottom, horizontal from the left.
class CBarLEDPainter : public CGaugePainter
{
public:
    enum Orientation { ByShape = 0, Vertical = 1, Horizontal = 2 };

    explicit CBarLEDPainter(CGauge* gauge) : CGaugePainter(gauge) {}

    void SetBarCount(int count) { m_count = count < 0 ? 0 : count; }
    int GetBarCount() const { return m_count; }
    // The LED size along the bar that a painter may lay its count out by.
    void SetBarSize(int pixels) { m_barSize = pixels; }
    int GetBarSize() const { return m_barSize; }
    void SetOrientation(int orientation) { m_orientation = orientation; }
    int GetOrientation() const { return m_orientation; }
    bool IsVertical() const;
    // Lit and dim colours of areas 0, 1 and 2.
    void SetAreaColours(int area, COLORREF lit, COLORREF dim);

    // The number of LEDs the value lights (0 to the count): by default in
    // proportion over the gauge's ranges.
    virtual int ValueToBar(int value);
    // The LED's rectangle in the gauge's client coordinates.
    CRect GetBarRect(int index) const;
    // The area of the first value that lights the LED.
    int GetBarArea(int index);

    void OnSize(int cx, int cy) override;
    void OnPaint(CDC* dc, CRect rect) override;

protected:
    int m_count { 10 };
    int m_barSize { 4 };
    int m_orientation { ByShape };
    int m_width { 0 };
    int m_height { 0 };
    COLORREF m_lit[3] { RGB(0, 230, 0), RGB(255, 230, 0), RGB(255, 0, 0) };
    COLORREF m_dim[3] { RGB(0, 70, 0), RGB(80, 70, 0), RGB(80, 0, 0) };
};

// The share of processor time the whole machine was busy between two
// samples, in per cent, as ten LEDs: green to 59, yellow to 84, red above.
class CCPUGauge : public CGauge, public CGaugeSampler
{
    DECLARE_DYNAMIC(CCPUGauge)
public:
    CCPUGauge();
    ~CCPUGauge() override;

    bool SampleValue(int& value) override;

protected:
    // Idle and total (kernel plus user) processor time so far.
    virtual bool QueryTimes(ULONGLONG& idle, ULONGLONG& total);

    CGaugeSampler* CreateSampler() override { return this; }
    void DestroySampler(CGaugeSampler*) override {}
    CGaugePainter* CreatePainter(UINT style) override;

private:
    ULONGLONG m_idle { 0 };
    ULONGLONG m_total { 0 };
    bool m_started { false };
};

// The free space on the disk of a folder, in megabytes, as ten LEDs: red
// (area 2, critical) below the critical limit, yellow below the low limit,
// green from there; full at four times the low limit.
class CDiskSpaceGauge : public CGauge, public CGaugeSampler
{
    DECLARE_DYNAMIC(CDiskSpaceGauge)
public:
    CDiskSpaceGauge();
    ~CDiskSpaceGauge() override;

    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }
    // Megabytes; critical below low.
    void SetLimits(int criticalMB, int lowMB);

    bool SampleValue(int& value) override;

protected:
    CGaugeSampler* CreateSampler() override { return this; }
    void DestroySampler(CGaugeSampler*) override {}
    CGaugePainter* CreatePainter(UINT style) override;

private:
    CString m_folder;
    int m_lowMB { 0 };
};

} // namespace QuarnUiGdi
