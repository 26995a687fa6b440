/*
 * Shows audio levels as LED bars with a dB scale drawn beside them. The control parses a string
 * into calibration and meter areas, lays them out side by side or stacked, and gives each meter
 * one channel of a shared sampler. A meter samples its level as an integer in ten-thousandths of a
 * dB, and its painter turns that into a bar through the scale. The scale maps dB to marks and
 * back, and the painter and the calibration labels must use the same one for labels to line up
 * with bars. The control therefore passes its scale on to the meters after a change.
 */
#include "AVUI/LevelMeter.h"

#include "export/capture/LevelsSampler.h"

#include <QUI/MemoryDC.h>
#include <afxdc.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV::UI {

namespace {

// Halves go upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A plain cast would cut
// towards zero instead.
int RoundToInt(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

// --- CLevelsScale -------------------------------------------------------------

CLevelsScale::CLevelsScale()
{
    // Each range holds exactly one step, so all four get the same number of bars while the dB span
    // halves towards zero. With 6 marks per step a mark is worth 8, 4, 2 and 1 dB in turn. The
    // ranges ascend without gaps, as the lookups below require.
    AddRange(-90, -42, 48);
    AddRange(-42, -18, 24);
    AddRange(-18, -6, 12);
    AddRange(-6, 0, 6);
    AddSingleton(0);
}

// Entries stay in the order of the calls and are not sorted. MarkToValue and ValueToMark walk them
// from the front, so add ranges from low to high, each starting where the last one ended.
void CLevelsScale::AddRange(int from, int to, int step)
{
    m_entries.push_back({ from, to, step, false });
}

// A singleton takes one mark however many marks a step has. Its end is value + 1 so that the test
// in ValueToMark also catches the value itself and fractions just above it.
void CLevelsScale::AddSingleton(int value)
{
    m_entries.push_back({ value, value + 1, 0, true });
}

// Integer division drops an incomplete last step: a range from -90 to -40 with step 48 counts as
// one. MarksOf divides the same way, which keeps the two totals in agreement.
int CLevelsScale::GetStepCount() const
{
    int steps = 0;
    for (const Entry& entry : m_entries)
        if (!entry.singleton && entry.step != 0)
            steps += (entry.to - entry.from) / entry.step;
    return steps;
}

int CLevelsScale::GetSingletonCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.singleton; }));
}

int CLevelsScale::MarksOf(const Entry& entry, int perStep) const
{
    if (entry.singleton)
        return 1;
    return entry.step != 0 ? perStep * ((entry.to - entry.from) / entry.step) : 0;
}

// Subtracts the marks of earlier entries, then interpolates within the entry that holds the mark.
// On the default scale with 6 marks per step, mark 8 skips the 6 marks of the first range and
// gives -42 + 24 * 2 / 6 = -34. A mark past the end gives 0.
double CLevelsScale::MarkToValue(int mark, int perStep) const
{
    int before = 0;
    for (const Entry& entry : m_entries) {
        const int marks = MarksOf(entry, perStep);
        if (mark < before + marks) {
            if (entry.singleton)
                return entry.from;
            return entry.from + double(entry.step) * (mark - before) / perStep;
        }
        before += marks;
    }
    return 0;
}

// Inverse of MarkToValue: -34 with 6 marks per step passes the first range and gives 6 + 8 * 6 /
// 24 = 8. A value below the first range gives a negative mark, and one at or above the last
// entry's end gives the total, one past the last index.
int CLevelsScale::ValueToMark(double value, int perStep) const
{
    int before = 0;
    for (const Entry& entry : m_entries) {
        if (entry.to > value) {
            if (entry.singleton || entry.step == 0)
                return before;
            return before + static_cast<int>(std::rint((value - entry.from) * perStep / entry.step));
        }
        before += MarksOf(entry, perStep);
    }
    return before;
}

// --- CLevelMeterPainter -------------------------------------------------------

CLevelMeterPainter::CLevelMeterPainter(QuarnUiGdi::CGauge* gauge) : CBarLEDPainter(gauge)
{
    SetBarSize(8);
}

// Fits whole bars to the longer side. On the default scale a length of 400 with bar size 8 has
// room for 50 bars; less the singleton and split over 4 steps that is 12.25, so 12 per step and 49
// bars in all. Rounding down to a multiple of three lets LabelsPerStep place three labels per step
// on whole bars. Very short meters still get one bar per step.
void CLevelMeterPainter::OnSize(int cx, int cy)
{
    CBarLEDPainter::OnSize(cx, cy);
    const int steps = std::max(m_scale.GetStepCount(), 1);
    const int length = std::max(cx, cy);
    int perStep = RoundToInt((double(length) / GetBarSize() - m_scale.GetSingletonCount()) / steps);
    perStep -= perStep % 3;
    if (perStep <= 1)
        perStep = 1;
    SetBarCount(perStep * m_scale.GetStepCount() + m_scale.GetSingletonCount());
}

// Recovers the figure that OnSize chose from the bar count: 49 bars on the default scale give (49
// - 1) / 4 = 12.
int CLevelMeterPainter::GetBarsPerStep() const
{
    const int steps = std::max(m_scale.GetStepCount(), 1);
    return RoundToInt(double(GetBarCount() - m_scale.GetSingletonCount()) / steps);
}

// The gauge works in ten-thousandths of a dB and the scale in dB. With 12 bars per step, -340000
// becomes -34 dB and lands on bar 12 + 4 = 16.
int CLevelMeterPainter::ValueToBar(int level)
{
    return m_scale.ValueToMark(level / 10000.0, GetBarsPerStep());
}

// --- CLevelMeter --------------------------------------------------------------

using QuarnUiGdi::CGauge;

IMPLEMENT_DYNAMIC(CLevelMeter, CGauge)

BEGIN_MESSAGE_MAP(CLevelMeter, CGauge)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CLevelMeter::CLevelMeter()
{
    // Limits use the units of SampleValue, so these ranges run from -90 to -6 dB, from there to 0
    // dB, and on to 0.1 dB.
    AddRange(-900000, -60000, 0);
    AddRange(-60000, 0, 1);
    AddRange(0, 1000, 2);
}

CLevelMeter::~CLevelMeter()
{
    // Destroyed here because the base destructor would run after this class is gone, when messages
    // no longer reach its handlers.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

QuarnUiGdi::CGaugePainter* CLevelMeter::CreatePainter(UINT style)
{
    // Style 0 selects the LED painter and other styles go to the base class. Scale and orientation
    // are handed over because they may have been set before a painter existed.
    if (style != 0)
        return CGauge::CreatePainter(style);
    auto* painter = new CLevelMeterPainter(this);
    painter->SetLevelsScale(m_scale);
    painter->SetOrientation(m_orientation);
    return painter;
}

CLevelMeterPainter* CLevelMeter::GetLevelMeterPainter() const
{
    // Null when there is no painter or when a non-zero style put another kind in place, so callers
    // test the result.
    return dynamic_cast<CLevelMeterPainter*>(GetPainter());
}

void CLevelMeter::SetLevelsScale(const CLevelsScale& scale)
{
    m_scale = scale;
    if (CLevelMeterPainter* painter = GetLevelMeterPainter())
        painter->SetLevelsScale(scale);
}

void CLevelMeter::SetOrientation(int orientation)
{
    m_orientation = orientation;
    if (CLevelMeterPainter* painter = GetLevelMeterPainter())
        painter->SetOrientation(orientation);
}

// A meter is enabled just when its sampler has the channel it shows. Repainting is limited to real
// changes of state.
void CLevelMeter::UpdateEnabled()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const bool enable = m_sampler != nullptr && m_channel < m_sampler->GetChannelCount(m_id);
    if (enable != (IsWindowEnabled() != FALSE)) {
        EnableWindow(enable);
        Invalidate();
    }
}

// The previous sampler is not switched off, since the control hands one sampler to all its meters.
// Before the window exists UpdateEnabled does nothing, and OnCreate makes the same test later.
void CLevelMeter::SetLevelsSampler(CLevelsSampler* sampler, unsigned long id, unsigned short channel)
{
    m_sampler = sampler;
    m_id = id;
    m_channel = channel;
    if (m_sampler != nullptr)
        m_sampler->Enable(true);
    UpdateEnabled();
}

void CLevelMeter::Refresh()
{
    SetRefreshRate(GetRefreshRate());
    Sample();
    if (GetSafeHwnd() != nullptr)
        UpdateWindow();
}

// The refresh count sets how long sampling goes on: a positive count drops by one per sample, zero
// shows the floor without asking the sampler, and a negative count never runs out.
bool CLevelMeter::SampleValue(int& level)
{
    if (m_refreshCount == 0) {
        level = RoundToInt(m_floor * 10000);
        return true;
    }
    // The product needs 64 bits: a rate of 1000 already gives 8,820,000,000.
    CTPos window(static_cast<LONGLONG>(GetRefreshRate()) * 8820000LL);
    double dB = m_sampler != nullptr ? m_sampler->GetLevel(m_id, m_channel, &window) : m_floor;
    // Written as a negated comparison so that a NaN ends at the floor too, as does minus infinity
    // for silence.
    if (!(dB > m_floor))
        dB = m_floor;
    level = RoundToInt(dB * 10000);
    if (m_refreshCount > 0)
        --m_refreshCount;
    return true;
}

int CLevelMeter::OnCreate(LPCREATESTRUCT create)
{
    if (CGauge::OnCreate(create) == -1)
        return -1;
    EnableWindow(m_sampler != nullptr && m_channel < m_sampler->GetChannelCount(m_id));
    return 0;
}

// --- CLevelsCtrl --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CLevelsCtrl, CWnd)

BEGIN_MESSAGE_MAP(CLevelsCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CLevelsCtrl::CLevelsCtrl(const wchar_t* areas)
{
    InterpretAreaString(areas);
}

// Deleting a meter destroys its child window, so the meters go first. The list is emptied before
// DestroyWindow so that a message handled during it finds no dead pointers.
CLevelsCtrl::~CLevelsCtrl()
{
    for (CLevelMeter* meter : m_meters)
        delete meter;
    m_meters.clear();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The window class has no background brush, so Windows erases nothing and Draw has to fill the
// whole update area.
bool CLevelsCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id, DWORD exStyle)
{
    const LPCTSTR windowClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return CreateEx(exStyle, windowClass, nullptr, style, rect, parent, id) != FALSE;
}

// Reads one area per letter, in either case, and skips other characters. "CLLC" gives a scale, two
// meters and a second scale. A null string leaves the control without areas.
int CLevelsCtrl::InterpretAreaString(const wchar_t* areas)
{
    RemoveAreas();
    for (const wchar_t* c = areas; c != nullptr && *c != 0; ++c) {
        if (*c == L'C' || *c == L'c')
            AppendArea(Calibration);
        else if (*c == L'L' || *c == L'l')
            AppendArea(LevelMeter);
    }
    return GetAreaCount();
}

void CLevelsCtrl::AppendArea(Area area)
{
    m_areas.push_back(area);
    if (area == LevelMeter) {
        auto* meter = new CLevelMeter;
        // The channel is the number of meters already present, so calibration areas use none up:
        // the meters of "CLLC" get channels 0 and 1.
        meter->SetLevelsSampler(m_sampler, m_id, static_cast<unsigned short>(m_meters.size()));
        meter->SetLevelsScale(m_scale);
        meter->SetOrientation(IsVertical() ? 1 : 2);
        m_meters.push_back(meter);
    }
    if (GetSafeHwnd() != nullptr) {
        LayOut(true);
        Invalidate();
    }
}

void CLevelsCtrl::RemoveAreas()
{
    m_areas.clear();
    for (CLevelMeter* meter : m_meters)
        delete meter;
    m_meters.clear();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CLevelsCtrl::ShareScale()
{
    for (CLevelMeter* meter : m_meters)
        meter->SetLevelsScale(m_scale);
}

void CLevelsCtrl::AddScaleRange(int from, int to, int step)
{
    m_scale.AddRange(from, to, step);
    ShareScale();
}

void CLevelsCtrl::AddScaleSingleton(int value)
{
    m_scale.AddSingleton(value);
    ShareScale();
}

void CLevelsCtrl::SetLevelsSampler(CLevelsSampler* sampler, unsigned long id)
{
    m_sampler = sampler;
    m_id = id;
    for (size_t i = 0; i < m_meters.size(); ++i)
        m_meters[i]->SetLevelsSampler(sampler, id, static_cast<unsigned short>(i));
}

// Reaches the meters that exist now. The value is not kept, so an area appended later starts with
// its own rate. Negative input becomes 0 before the unsigned conversion.
void CLevelsCtrl::SetRefreshRate(int milliseconds)
{
    for (CLevelMeter* meter : m_meters)
        meter->SetRefreshRate(static_cast<UINT>(std::max(milliseconds, 0)));
}

void CLevelsCtrl::SetRefreshCount(int count)
{
    for (CLevelMeter* meter : m_meters)
        meter->SetRefreshCount(count);
}

void CLevelsCtrl::Refresh()
{
    for (CLevelMeter* meter : m_meters)
        meter->Refresh();
}

CLevelMeter* CLevelsCtrl::GetMeter(int n) const
{
    return n >= 0 && n < static_cast<int>(m_meters.size()) ? m_meters[n] : nullptr;
}

int CLevelsCtrl::GetAreaCount(Area type) const
{
    return static_cast<int>(std::count(m_areas.begin(), m_areas.end(), type));
}

// Turns the n-th area of a type into its position among all areas: in "CLLC", meter 1 is at index
// 2. The count drops on matches alone, and -1 means there is no such area.
int CLevelsCtrl::TypeToAreaIndex(Area type, int n) const
{
    for (int i = 0; i < GetAreaCount(); ++i)
        if (m_areas[i] == type && n-- == 0)
            return i;
    return -1;
}

// Compares a meter's thickness side by side (e) with its thickness stacked (f). After the minimum
// sizes, the layout with the longer shape for its thickness wins: two meters alone in 200 by 100
// give 100 / 100 against 200 / 50, so they are stacked. Without a window or meters the answer is
// vertical.
bool CLevelsCtrl::IsVertical() const
{
    const int levels = GetLevelsCount();
    if (GetSafeHwnd() == nullptr || levels == 0)
        return true;
    CRect client;
    GetClientRect(client);
    const double W = client.Width(), H = client.Height();
    const int C = GetCalibrationCount();
    const double e = (W - GetCalibrationSize().cx * C) / levels;
    const double f = (H - GetCalibrationSize().cy * C) / levels;
    const double minimum = GetMinLevelSize().cx;
    if (e < minimum && f > e)
        return false;
    if (f < GetMinLevelSize().cy && e > f)
        return true;
    return H / e >= W / f;
}

// Calibration areas have a fixed size and the meters share the rest. Each far edge is the rounded
// start plus the rounded size, so meters stay equally thick, at the price of a stray pixel between
// some: at 33.33 each, the second ends at 66 and the third starts at 67.
CRect CLevelsCtrl::GetAreaRect(int index) const
{
    CRect client;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(client);
    if (index < 0 || index >= GetAreaCount())
        return CRect();
    const int levels = std::max(GetLevelsCount(), 1);
    const int C = GetCalibrationCount();
    const double e = (client.Width() - GetCalibrationSize().cx * C) / double(levels);
    const double f = (client.Height() - GetCalibrationSize().cy * C) / double(levels);
    double x = 0, y = 0;
    for (int i = 0; i < index; ++i) {
        x += m_areas[i] == Calibration ? GetCalibrationSize().cx : e;
        y += m_areas[i] == Calibration ? GetCalibrationSize().cy : f;
    }
    const double width = m_areas[index] == Calibration ? GetCalibrationSize().cx : e;
    const double height = m_areas[index] == Calibration ? GetCalibrationSize().cy : f;
    if (IsVertical())
        return CRect(RoundToInt(x), client.top, RoundToInt(x) + RoundToInt(width), client.bottom);
    return CRect(client.left, RoundToInt(y), client.right, RoundToInt(y) + RoundToInt(height));
}

// Orientation is worked out anew each time, since a resize can flip it. Windows that exist are
// moved; missing ones are made if create is set, as for a meter appended later.
void CLevelsCtrl::LayOut(bool create)
{
    const int orientation = IsVertical() ? 1 : 2;
    for (size_t i = 0; i < m_meters.size(); ++i) {
        CLevelMeter* meter = m_meters[i];
        meter->SetOrientation(orientation);
        const CRect rect = GetLevelsRect(static_cast<int>(i));
        if (meter->GetSafeHwnd() != nullptr)
            meter->MoveWindow(rect, TRUE);
        else if (create && meter->Create(WS_CHILD | WS_VISIBLE, rect, this, 101 + static_cast<UINT>(i)))
            meter->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    }
}

// The meters made by the constructor get their windows here, as they need this one as parent. If
// one fails, -1 makes Windows abandon the control.
int CLevelsCtrl::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    for (size_t i = 0; i < m_meters.size(); ++i) {
        CLevelMeter* meter = m_meters[i];
        meter->SetOrientation(IsVertical() ? 1 : 2);
        if (!meter->Create(WS_CHILD | WS_VISIBLE, GetLevelsRect(static_cast<int>(i)), this, 101 + static_cast<UINT>(i)))
            return -1;
        meter->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    }
    return 0;
}

void CLevelsCtrl::OnSize(UINT, int, int)
{
    LayOut(true);
    Invalidate();
}

void CLevelsCtrl::Draw(CDC& dc, const CRect& update)
{
    dc.FillSolidRect(update, ::GetSysColor(COLOR_BTNFACE));
    for (int n = 0; n < GetCalibrationCount(); ++n)
        DrawCalibration(dc, update, GetCalibrationRect(n));
}

void CLevelsCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect update(paint.m_ps.rcPaint);
    if (update.IsRectEmpty())
        return;
    QUIMemoryDC dc(&paint, update);
    Draw(dc, update);
}

// Finds how many labels per step fit and still fall on whole bars. With 9 bars per step and room
// for 40 on the default scale, 39 / 4 allows 9, the list of candidates lowers that to 6, and the
// second divisor search gives 3, because 6 does not divide 9. Zero means no labels.
int CLevelsCtrl::LabelsPerStep(double room, const CLevelsScale& scale, int barsPerStep)
{
    const int steps = std::max(scale.GetStepCount(), 1);
    const int N = barsPerStep;
    const auto largestDivisor = [N](int limit) {
        for (int d = limit; d > 0; --d)
            if (N % d == 0)
                return d;
        return 0;
    };
    int C = static_cast<int>(std::floor((room - scale.GetSingletonCount()) / steps));
    C = C > 0 ? largestDivisor(C) : 0;
    int n = 0;
    for (int candidate : { 1, 2, 3, 6, 12 })
        if (candidate <= C)
            n = candidate;
    return n > 0 ? largestDivisor(n) : 0;
}

// Labels take their positions from the bars of the first meter, so nothing is drawn without one
// that uses the LED painter.
void CLevelsCtrl::DrawCalibration(CDC& dc, const CRect&, const CRect& area)
{
    CLevelMeter* first = GetMeter(0);
    CLevelMeterPainter* painter = first != nullptr ? first->GetLevelMeterPainter() : nullptr;
    if (painter == nullptr)
        return;
    CFont font;
    font.CreatePointFont(70, L"Arial", &dc);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const CSize sample = dc.GetTextExtent(CString(L"8.8"));
    const int labelWidth = sample.cx + 5, labelHeight = sample.cy + 5;
    const bool vertical = IsVertical();
    const double room = vertical ? double(area.Height()) / labelHeight : double(area.Width()) / labelWidth;
    const int n = LabelsPerStep(room, m_scale, painter->GetBarsPerStep());
    if (n > 0) {
        const CLevelsScale& scale = painter->GetLevelsScale();
        for (int j = 0; j < scale.GetMarkCount(n); ++j) {
            const double v = scale.MarkToValue(j, n);
            // The first mark shows the unit in place of a number. The sign is dropped, and a
            // decimal appears just for fractions under 10 dB: -7.5 reads "7.5" and -34 reads "34".
            const int V = static_cast<int>(std::lround(v * 10000));
            CString text;
            if (j == 0)
                text = L"-dB";
            else if (std::abs(V) < 100000 && v != std::floor(v))
                text.Format(L"%.*f", 1, std::fabs(v));
            else
                text.Format(L"%.*f", 0, std::fabs(v));
            // The bar's rectangle is relative to the meter's window and must be mapped before it
            // can be used in this one.
            CRect led = painter->GetBarRect(painter->ValueToBar(V));
            first->MapWindowPoints(this, led);
            const CPoint anchor((led.left + led.right + 1) >> 1, (led.top + led.bottom + 1) >> 1);
            const CSize size = dc.GetTextExtent(text);
            if (vertical)
                dc.TextOut(area.CenterPoint().x - size.cx / 2, anchor.y - size.cy / 2, text);
            else
                dc.TextOut(anchor.x - size.cx / 2, area.CenterPoint().y - size.cy / 2, text);
        }
    }
    // The font must leave the device context before its destructor deletes it.
    dc.SelectObject(old);
}

} // namespace QuarnAV::UI
