// Audio level meters: LED bars over a non-linear dB scale, one per channel
// of the engine's levels sampler, and the control that lays several meters
// and their calibration strips out in the order of a short area string ("L"
// a meter, "C" a calibration strip), upright or lying as its shape suits.
// Levels pass to the gauges as dB x 10000.
#pragma once

#include <QuarnUiGdi/Gauge.h>

#include <vector>

namespace QuarnAV {
class CLevelsSampler;
}

namespace QuarnAV::UI {

// Ranges of equal steps and single marks, in dB, in ascending order. Each
// step takes the same share of a meter however many dB it spans.
class CLevelsScale
{
public:
    struct Entry
    {
        int from;
        int to;
        int step;
        bool singleton;
    };

    // -90 to -42, -42 to -18, -18 to -6, -6 to 0 in one step each, then 0.
    CLevelsScale();

    void AddRange(int from, int to, int step);
    void AddSingleton(int value);

    int GetStepCount() const;
    int GetSingletonCount() const;
    int GetMarkCount(int perStep) const { return perStep * GetStepCount() + GetSingletonCount(); }
    // The dB value of mark j (0 past the last mark).
    double MarkToValue(int mark, int perStep) const;
    // The mark a value reaches (the mark count past the last entry).
    int ValueToMark(double value, int perStep) const;

    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    int MarksOf(const Entry& entry, int perStep) const;

    std::vector<Entry> m_entries;
};

class CLevelMeterPainter : public QuarnUiGdi::CBarLEDPainter
{
public:
    explicit CLevelMeterPainter(QuarnUiGdi::CGauge* gauge);

    void SetLevelsScale(const CLevelsScale& scale) { m_scale = scale; }
    const CLevelsScale& GetLevelsScale() const { return m_scale; }
    int GetBarsPerStep() const;

    // LEDs of the bar size along the longer side, a multiple of 3 per step.
    void OnSize(int cx, int cy) override;
    int ValueToBar(int level) override;

private:
    CLevelsScale m_scale;
};

class CLevelMeter : public QuarnUiGdi::CGauge, public QuarnUiGdi::CGaugeSampler
{
    DECLARE_DYNAMIC(CLevelMeter)
public:
    CLevelMeter();
    ~CLevelMeter() override;

    // The meter is enabled while the sampler has the channel. A null sampler
    // leaves the old one as it was.
    void SetLevelsSampler(CLevelsSampler* sampler, unsigned long id, unsigned short channel);
    void SetLevelsScale(const CLevelsScale& scale);
    // 1 upright, 2 lying (the LED painter's orientation).
    void SetOrientation(int orientation);
    CLevelMeterPainter* GetLevelMeterPainter() const;
    // -1 samples for good; n > 0 takes n more samples, then the floor; 0 the floor.
    void SetRefreshCount(int count) { m_refreshCount = count; }
    void Refresh();

    bool SampleValue(int& level) override;

protected:
    QuarnUiGdi::CGaugeSampler* CreateSampler() override { return this; }
    void DestroySampler(QuarnUiGdi::CGaugeSampler*) override {}
    QuarnUiGdi::CGaugePainter* CreatePainter(UINT style) override;

    afx_msg int OnCreate(LPCREATESTRUCT create);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabled();

    CLevelsSampler* m_sampler { nullptr };
    unsigned long m_id { 0 };
    unsigned short m_channel { 0 };
    double m_floor { -90.0 };
    int m_refreshCount { -1 };
    CLevelsScale m_scale;
    int m_orientation { QuarnUiGdi::CBarLEDPainter::Vertical };
};

class CLevelsCtrl : public CWnd
{
    DECLARE_DYNAMIC(CLevelsCtrl)
public:
    enum Area { LevelMeter = 0, Calibration = 1 };

    explicit CLevelsCtrl(const wchar_t* areas = L"LCL");
    ~CLevelsCtrl() override;
    CLevelsCtrl(const CLevelsCtrl&) = delete;
    CLevelsCtrl& operator=(const CLevelsCtrl&) = delete;

    bool Create(DWORD style, const CRect& rect, CWnd* parent, UINT id, DWORD exStyle = 0);

    int InterpretAreaString(const wchar_t* areas);
    void AppendArea(Area area);
    void RemoveAreas();
    void AddScaleRange(int from, int to, int step);
    void AddScaleSingleton(int value);
    void SetLevelsSampler(CLevelsSampler* sampler, unsigned long id);
    void SetRefreshRate(int milliseconds);
    void SetRefreshCount(int count);
    void Refresh();

    int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
    Area GetAreaType(int index) const { return m_areas[index]; }
    CLevelMeter* GetMeter(int n) const;

    bool IsVertical() const;
    CRect GetAreaRect(int index) const;
    CRect GetLevelsRect(int n) const { return GetAreaRect(TypeToAreaIndex(LevelMeter, n)); }
    CRect GetCalibrationRect(int n) const { return GetAreaRect(TypeToAreaIndex(Calibration, n)); }

    // Labels per step of the scale for room labels along a calibration strip
    // beside meters of barsPerStep LEDs a step: 1, 2, 3, 6 or 12, each a
    // divisor of barsPerStep, or 0 for none.
    static int LabelsPerStep(double room, const CLevelsScale& scale, int barsPerStep);

    // Draws the control as it stands (calibration and background; the meters
    // are windows of their own) into dc.
    void Draw(CDC& dc, const CRect& update);

protected:
    int GetAreaCount(Area type) const;
    int GetLevelsCount() const { return GetAreaCount(LevelMeter); }
    int GetCalibrationCount() const { return GetAreaCount(Calibration); }
    int TypeToAreaIndex(Area type, int n) const;
    static CSize GetCalibrationSize() { return CSize(15, 10); }
    static CSize GetMinLevelSize() { return CSize(5, 5); }
    void DrawCalibration(CDC& dc, const CRect& update, const CRect& area);

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void LayOut(bool create);
    void ShareScale();

    std::vector<CLevelMeter*> m_meters;
    std::vector<Area> m_areas;
    CLevelsSampler* m_sampler { nullptr };
    unsigned long m_id { 0 };
    CLevelsScale m_scale;
};

} // namespace QuarnAV::UI
