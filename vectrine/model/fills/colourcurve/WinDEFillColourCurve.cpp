/*
 * Variant of the graded fill in which each stop carries a curve instead of a percent position. The
 * curves lie in m_curves parallel to m_colours, and m_positions is left empty, so a stop's
 * position is read from the end of its curve. Stops from a plain gradient are turned into straight
 * curves on copying, and Render passes colours and curves together to RenderCurves.
 */
#include "model/fills/colourcurve/WinDEFillColourCurve.h"

#include "model/colour/RefColour.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/GradientRamps.h"

#include <Kernel/BaseBitmap.h>
#include <afxarchive.h>

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurve, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

namespace {
constexpr DWORD_PTR kMaxCurves = 1024;
} // namespace

WinDEFillColourCurve::WinDEFillColourCurve(LONG kind, int pointCount) : WinDEFillGradient(kind, pointCount)
{
    // A straight ramp from white to black until curves are given.
    WinDEFillGradient::RemoveAllStops();
    // The base constructor's stops have positions but no curves, so they were cleared before these
    // two are added.
    AddStraightStops(CRefColour(1), CRefColour(0));
}

// The first curve covers only position 0 with the value 0; the last covers 0 to 100 and rises
// evenly, so at 30 its value is 30.
void WinDEFillColourCurve::AddStraightStops(const CRefColour& first, const CRefColour& last)
{
    CColourCurve start, end;
    start.SetSamples(0, 0, [](int) { return 0; });
    end.SetSamples(0, 100, [](int x) { return x; });
    AddStop(first, start);
    AddStop(last, end);
}

WinDEFillColourCurve::~WinDEFillColourCurve()
{
    // By the time the base destructor runs, its virtual call no longer reaches this class, so the
    // curves have to be freed here.
    RemoveAllStops();
}

const CColourCurve& WinDEFillColourCurve::GetCurve(int index) const
{
    return *static_cast<const CColourCurve*>(m_curves[index]);
}

// The caller's array must have room for one curve per stop.
int WinDEFillColourCurve::CopyCurvesTo(CColourCurve* curves) const
{
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i)
        curves[i] = GetCurve(int(i));
    return int(m_curves.GetSize());
}

void WinDEFillColourCurve::AddStop(const CRefColour& colour, const CColourCurve& curve)
{
    m_colours.Add(new CRefColour(colour));
    // Colour and curve are added together, which keeps their indices matched.
    m_curves.Add(new CColourCurve(curve));
}

int WinDEFillColourCurve::GetPosition(int index) const
{
    return GetCurve(index).GetEndPosition();
}

void WinDEFillColourCurve::RemoveAllStops()
{
    WinDEFillGradient::RemoveAllStops();
    for (INT_PTR i = 0; i < m_curves.GetSize(); ++i)
        delete m_curves[i];
    m_curves.RemoveAll();
}

void WinDEFillColourCurve::ResetStops()
{
    RemoveAllStops();
    AddStraightStops(CRefColour(0), CRefColour(1));
}

void WinDEFillColourCurve::CopyStops(const WinDEFillGradient& from)
{
    const WinDEFillColourCurve* curved = dynamic_cast<const WinDEFillColourCurve*>(&from);
    // A plain gradient has no curves to copy. It also cannot be this fill, so clearing the stops
    // in the conversion leaves the source intact.
    if (!curved) {
        CopyStopsAsCurves(from);
        return;
    }
    if (curved == this)
        return;
    RemoveAllStops();
    for (int i = 0; i < curved->GetStopCount(); ++i)
        AddStop(curved->GetStopColour(i), curved->GetCurve(i));
}

// Each curve rises from 0 at the previous stop's position to 100 at its own. For positions 0, 40
// and 100 the third curve covers 40 to 100, and at 70 its value is 30 * 100 / 60 = 50.
void WinDEFillColourCurve::CopyStopsAsCurves(const WinDEFillGradient& from)
{
    std::vector<int> positions;
    from.GetPositions(positions);
    RemoveAllStops();
    for (int i = 0; i < from.GetStopCount() && i < int(positions.size()); ++i) {
        const int end = std::clamp(positions[i], 0, 100);
        // Limiting the start to the end keeps the range valid even when positions do not ascend.
        // The first stop, or one sharing its position with the stop before, gets a single sample
        // of 100, which also avoids dividing by zero.
        const int start = i == 0 ? end : std::clamp(positions[i - 1], 0, end);
        CColourCurve curve;
        curve.SetSamples(start, end, [&](int x) { return end > start ? (x - start) * 100 / (end - start) : 100; });
        AddStop(from.GetStopColour(i), curve);
    }
}

void WinDEFillColourCurve::Serialize(CArchive& ar)
{
    // The gradient's Serialize is bypassed because it demands one position per colour on loading,
    // and this fill keeps none.
    WinDEFill::Serialize(ar);
    SerializeStops(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_curves.GetSize());
        for (INT_PTR i = 0; i < m_curves.GetSize(); ++i)
            ar.WriteObject(m_curves[i]);
    } else {
        for (INT_PTR i = 0; i < m_curves.GetSize(); ++i)
            delete m_curves[i];
        m_curves.RemoveAll();
        const DWORD_PTR count = ar.ReadCount();
        if (count > kMaxCurves)
            AfxThrowArchiveException(CArchiveException::badIndex);
        for (DWORD_PTR i = 0; i < count; ++i) {
            CColourCurve* curve = static_cast<CColourCurve*>(ar.ReadObject(RUNTIME_CLASS(CColourCurve)));
            if (!curve)
                AfxThrowArchiveException(CArchiveException::badClass);
            // As with the colours, each curve is deleted separately, so one that cannot be adopted
            // is copied.
            m_curves.Add(curve->AdoptFromArchive() ? curve : new CColourCurve(*curve));
        }
        // One curve per stop, and painting needs a stop.
        if (m_curves.GetSize() == 0 || m_curves.GetSize() != m_colours.GetSize())
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Any positions read along with the stops are dropped, since the curve ends take their
        // place.
        m_positions.RemoveAll();
    }
    SerializeGeometry(ar);
}

void WinDEFillColourCurve::Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool)
{
    if (!bitmap || GetStopCount() == 0 || m_curves.GetSize() != m_colours.GetSize())
        return;
    std::vector<COLORREF> colours;
    GetShadedColours(colours);
    // The curves are gathered into one contiguous array, as the rasterisers take a pointer and a
    // count.
    std::vector<CColourCurve> curves(m_curves.GetSize());
    CopyCurvesTo(curves.data());
    if (asStrip) {
        RenderLinearRamp(bitmap, CPoint(0, 0), CPoint(bitmap->Width(), 0), colours.data(), curves.data(),
                         int(colours.size()));
        return;
    }
    CPoint points[MaxPoints];
    GetRenderPoints(*bitmap, useGeometry, points);
    RenderCurves(bitmap, points, colours.data(), curves.data(), int(colours.size()));
}

void WinDEFillColourCurve::CopyFrom(const WinDEFill& other)
{
    // The copy starts from WinDEFill, not from the gradient class, and CopyStops below brings both
    // colours and curves.
    WinDEFill::CopyFrom(other);
    const WinDEFillColourCurve* curved = dynamic_cast<const WinDEFillColourCurve*>(&other);
    if (!curved || curved == this || curved->GetRuntimeClass() != GetRuntimeClass())
        return;
    CopyStops(*curved);
    std::copy(curved->m_points, curved->m_points + MaxPoints, m_points);
}

// Stops match when their colours and the end positions of their curves match; the samples in
// between are not compared.
bool WinDEFillColourCurve::IsEqualStops(const WinDEFillGradient& other) const
{
    const WinDEFillColourCurve* curved = dynamic_cast<const WinDEFillColourCurve*>(&other);
    if (!curved || m_kind != curved->m_kind || GetStopCount() != curved->GetStopCount() ||
        m_curves.GetSize() != curved->m_curves.GetSize())
        return false;
    for (int i = 0; i < GetStopCount(); ++i)
        if (!GetStopColour(i).IsEqual(curved->GetStopColour(i)) ||
            GetCurve(i).GetEndPosition() != curved->GetCurve(i).GetEndPosition())
            return false;
    return true;
}
